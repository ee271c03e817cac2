// The file lists' readers (csv, hdfs oiv Delimited, GPFS LIST records) and the list tree's
// replay. Input: a byte (its value mod 3 the format; bit 2 disk usage, bit 3 dot-folders),
// then the list's text.
//
// The end: either a replay whose changes are well nested (Root once and first, entries
// only while a folder is open, nothing after the root's FinishFolder, which comes), whose
// names are names (not empty, no "/", no NUL, not "." or ".."), a folder's entries in
// strictly increasing byte order (one entry a name), every total the sum of its entries'
// figures (with disk usage at least that); or a TExportError naming "fuzz" and a line
// within the input (or "the list names no path"), with no change made before it. No
// other exception.
#include "FuzzCheck.h"

#include "ExportRead/FileListReader.h"
#include "ExportRead/TExportInput.h"
#include "Scan/TScanSink.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TCheckingSink final : public TScanSink {
public:
    explicit TCheckingSink(bool diskUsage)
        : FDiskUsage(diskUsage)
    {
    }
    void Root(std::string_view path, const TEntryFacts&) override
    {
        FUZZ_CHECK(!FRootSeen, "a second root");
        FUZZ_CHECK(!path.empty() && path.back() == '/', "a root path without its final /");
        FRootSeen = true;
        FOpen.push_back({});
    }
    void File(std::string_view name, int64_t bytes, const TEntryFacts&) override
    {
        Entry(name);
        FUZZ_CHECK(bytes >= 0, "a negative figure");
        FOpen.back().Sum = AddSizes(FOpen.back().Sum, bytes);
    }
    void Folder(std::string_view name, const TEntryFacts&) override
    {
        Entry(name);
        FOpen.push_back({});
    }
    void FinishFolder(int64_t total, int listError) override
    {
        FUZZ_CHECK(!FOpen.empty(), "a finish with no folder open");
        FUZZ_CHECK(listError == 0, "a list error %d", listError);
        const TOpen folder = FOpen.back();
        FOpen.pop_back();
        FUZZ_CHECK(FDiskUsage ? total >= folder.Sum : total == folder.Sum, "a total %lld, its entries' sum %lld",
                   static_cast<long long>(total), static_cast<long long>(folder.Sum));
        if (FOpen.empty())
            FRootFinished = true;
        else
            FOpen.back().Sum = AddSizes(FOpen.back().Sum, total);
    }
    bool Changed() const { return FRootSeen; }
    bool RootFinished() const { return FRootFinished; }

private:
    struct TOpen {
        int64_t Sum = 0;
        std::string Last; // the name of its last entry
        bool Entries = false;
    };
    void Entry(std::string_view name)
    {
        FUZZ_CHECK(!FOpen.empty() && !FRootFinished, "an entry outside every folder");
        FUZZ_CHECK(!name.empty() && name != "." && name != "..", "a name that names no entry");
        FUZZ_CHECK(name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos,
                   "a name with a / or a NUL");
        TOpen& folder = FOpen.back();
        FUZZ_CHECK(!folder.Entries || folder.Last < name, "entries out of order or twice");
        folder.Entries = true;
        folder.Last = name;
    }
    const bool FDiskUsage;
    std::vector<TOpen> FOpen;
    bool FRootSeen = false;
    bool FRootFinished = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const TListFormat formats[] = {TListFormat::Csv, TListFormat::HdfsOiv, TListFormat::GpfsList};
    TScanOptions options;
    options.DiskUsage = (data[0] & 4) != 0;
    options.DotFolders = (data[0] & 8) != 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    TExportText input("fuzz", text);
    TCheckingSink sink(options.DiskUsage);
    try {
        ReadFileList(input, formats[data[0] % 3], sink, options);
        FUZZ_CHECK(sink.RootFinished(), "a reading that returned before the tree's end");
    } catch (const TExportError& e) {
        FUZZ_CHECK(!sink.Changed(), "changes before an error: %s", e.what());
        FUZZ_CHECK(e.File == "fuzz", "an error without the list's name: %s", e.what());
        if (e.Why != "the list names no path") {
            FUZZ_CHECK(e.Why.starts_with("line "), "an error without its line: %s", e.what());
            const unsigned long long line = std::stoull(e.Why.substr(5));
            const auto lines = static_cast<unsigned long long>(std::count(text.begin(), text.end(), '\n'));
            FUZZ_CHECK(line >= 1 && line <= lines + 1, "line %llu of %llu", line, lines + 1);
        }
    }
    return 0;
}
