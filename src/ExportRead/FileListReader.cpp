/*
 * Picks the reader for a list's format and replays what it read as the changes of a scan.
 * ReadFileList wraps the input in a TSteppedInput, has one reader fill a TListTree to the list's
 * end, and calls Replay only then, so a malformed line is reported before the sink is touched.
 */
#include "ExportRead/FileListReader.h"

#include "ExportRead/CsvListReader.h"
#include "ExportRead/GpfsListReader.h"
#include "ExportRead/HdfsOivListReader.h"
#include "ExportRead/TExportInput.h"
#include "ExportRead/TListTree.h"

namespace {

// The input, with `step` called before each chunk is read: a long list that is read whole
// before the first change can still be stopped.
class TSteppedInput final : public TExportInput {
public:
    TSteppedInput(TExportInput& input, const std::function<void()>& step)
        : FInput(input)
        , FStep(step)
    {
    }
    // The step runs first and may throw to end the reading; the exception then passes out through
    // the reader and ReadFileList.
    size_t Read(char* buffer, size_t size, size_t offset) override
    {
        if (FStep)
            FStep();
        return FInput.Read(buffer, size, offset);
    }
    const std::string& Name() const override { return FInput.Name(); }

private:
    // Both members are references, so the input and the step must outlive this object, which
    // ReadFileList keeps as a local.
    TExportInput& FInput;
    const std::function<void()>& FStep;
};

} // namespace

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
    TSteppedInput stepped(input, step);
    switch (format) {
    case TListFormat::Csv:
        ReadCsvList(stepped, tree);
        break;
    case TListFormat::HdfsOiv:
        ReadHdfsOivList(stepped, tree);
        break;
    case TListFormat::GpfsList:
        ReadGpfsList(stepped, tree);
        break;
    }
    if (tree.Empty())
        throw TExportError(input.Name(), "the list names no path");
    tree.Replay(sink, options, step);
}
