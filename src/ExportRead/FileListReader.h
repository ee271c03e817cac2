#pragma once
// A file list made by another engine replayed as the changes of a scan of the tree it
// names, so that every receiver of a scan works from it unchanged: the list is read into
// a list tree (TListTree.h: paths, the root, the same path twice, what the replay gives),
// then replayed depth first. The formats: CsvListReader.h, HdfsOivListReader.h,
// GpfsListReader.h. A list that cannot be read, has a malformed line or names no path
// throws TExportError "LIST: line N: what" (or "LIST: why"), before the sink has had any
// change: the tree is whole or not given at all. `step` (if set) is called before each
// chunk of the list is read and every few thousand changes of the replay (the scan thread
// posts the changes waiting then, and ends a stopped reading).

#include "Scan/TScanOptions.h"

#include <functional>
#include <optional>
#include <string_view>

class TExportInput;
class TScanSink;

enum class TListFormat { Csv, HdfsOiv, GpfsList };

// The formats' names, as --list-format takes them: "csv|hdfs-oiv|gpfs-list".
extern const char* const ListFormatNames;
std::optional<TListFormat> ListFormatNamed(std::string_view name);

void ReadFileList(TExportInput& input, TListFormat format, TScanSink& sink, const TScanOptions& options = {},
                  const std::function<void()>& step = {});
