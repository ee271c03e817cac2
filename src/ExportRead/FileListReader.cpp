#include "ExportRead/FileListReader.h"

#include "ExportRead/CsvListReader.h"
#include "ExportRead/GpfsListReader.h"
#include "ExportRead/HdfsOivListReader.h"
#include "ExportRead/TExportInput.h"
#include "ExportRead/TListTree.h"

const char* const ListFormatNames = "csv|hdfs-oiv|gpfs-list";

std::optional<TListFormat> ListFormatNamed(std::string_view name)
{
    if (name == "csv")
        return TListFormat::Csv;
    if (name == "hdfs-oiv")
        return TListFormat::HdfsOiv;
    if (name == "gpfs-list")
        return TListFormat::GpfsList;
    return std::nullopt;
}

void ReadFileList(TExportInput& input, TListFormat format, TScanSink& sink, const TScanOptions& options,
                  const std::function<void()>& step)
{
    TListTree tree;
    switch (format) {
    case TListFormat::Csv:
        ReadCsvList(input, tree);
        break;
    case TListFormat::HdfsOiv:
        ReadHdfsOivList(input, tree);
        break;
    case TListFormat::GpfsList:
        ReadGpfsList(input, tree);
        break;
    }
    if (tree.Empty())
        throw TExportError(input.Name(), "the list names no path");
    tree.Replay(sink, options, step);
}
