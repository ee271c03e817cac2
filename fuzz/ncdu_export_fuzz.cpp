// The ncdu export reader. Input: a byte of options (bit 0 disk usage, bit 1 dot-folders),
// then the export's text, read in one go through the reader's chunked stream.
//
// The changes: Root once and first, File and Folder only while a folder is open, a
// FinishFolder for each open folder at most, nothing after the root's; every figure and
// total at least 0; a folder with a list error has no entries and, counted by apparent
// sizes, a total of 0; a listed folder's total is the sum (saturating) of its entries'
// figures, and with disk usage at least that. The end: either the root finished and the
// reading returned, or a TExportError naming "fuzz" and a byte within the input, and the
// root not finished; no other exception.
#include "FuzzCheck.h"

#include "ExportRead/NcduExportReader.h"
#include "ExportRead/TExportInput.h"
#include "Scan/TScanSink.h"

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
        FUZZ_CHECK(!FOpen.empty(), "a file outside every folder");
        FUZZ_CHECK(!name.empty(), "a file without a name");
        FUZZ_CHECK(bytes >= 0, "a negative figure %lld", static_cast<long long>(bytes));
        Add(bytes);
    }
    void Folder(std::string_view name, const TEntryFacts&) override
    {
        FUZZ_CHECK(!FOpen.empty(), "a folder outside every folder");
        FUZZ_CHECK(!name.empty(), "a folder without a name");
        FOpen.back().Entries = true;
        FOpen.push_back({});
    }
    void FinishFolder(int64_t total, int listError) override
    {
        FUZZ_CHECK(!FOpen.empty(), "a finish with no folder open");
        const TOpen folder = FOpen.back();
        FOpen.pop_back();
        FUZZ_CHECK(total >= 0, "a negative total");
        if (listError != 0) {
            FUZZ_CHECK(!folder.Entries, "a folder with entries and a list error %d", listError);
            FUZZ_CHECK(FDiskUsage || total == 0, "an unlisted folder of %lld bytes", static_cast<long long>(total));
        } else if (FDiskUsage) {
            FUZZ_CHECK(total >= folder.Sum, "a total below its entries' sum");
        } else {
            FUZZ_CHECK(total == folder.Sum, "a total %lld, its entries' sum %lld", static_cast<long long>(total),
                       static_cast<long long>(folder.Sum));
        }
        if (FOpen.empty())
            FRootFinished = true;
        else
            Add(total);
    }
    bool RootFinished() const { return FRootFinished; }
    bool AllClosed() const { return FOpen.empty(); }

private:
    struct TOpen {
        int64_t Sum = 0;
        bool Entries = false;
    };
    void Add(int64_t bytes)
    {
        FUZZ_CHECK(!FRootFinished, "a change after the root's end");
        FOpen.back().Entries = true;
        FOpen.back().Sum = AddSizes(FOpen.back().Sum, bytes);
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
    TScanOptions options;
    options.DiskUsage = (data[0] & 1) != 0;
    options.DotFolders = (data[0] & 2) != 0;
    TExportText input("fuzz", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    TCheckingSink sink(options.DiskUsage);
    try {
        ReadNcduExport(input, sink, options);
        FUZZ_CHECK(sink.RootFinished() && sink.AllClosed(), "a reading that returned before the tree's end");
    } catch (const TExportError& e) {
        FUZZ_CHECK(!sink.RootFinished(), "an error after the root was finished: %s", e.what());
        FUZZ_CHECK(e.File == "fuzz" && e.Why.starts_with("byte "), "an error without its byte: %s", e.what());
        const unsigned long long byte = std::stoull(e.Why.substr(5));
        FUZZ_CHECK(byte <= size - 1, "byte %llu of %zu", byte, size - 1);
    }
    return 0;
}
