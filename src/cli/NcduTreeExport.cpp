#include "NcduTreeExport.h"

#include "ScanRun.h"
#include "TNcduExport.h"

#include "SpinThread/TScanSink.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace {

// The scan's changes as they come, straight into the export. A stream that fails ends
// the scan.
class TNcduSink final : public TScanSink {
public:
    TNcduSink(TNcduExport& ncdu, std::ostream& out) : FExport(ncdu), FOut(out) {}

    void Root(std::string_view path) override
    {
        FExport.OpenFolder(path);
        Check();
    }
    void File(std::string_view name, int64_t bytes) override
    {
        FExport.AddFile(name, bytes);
        Check();
    }
    void Folder(std::string_view name) override
    {
        FExport.OpenFolder(name);
        Check();
    }
    void FinishFolder(int64_t /*total*/, bool unlistable) override
    {
        FExport.CloseFolder(unlistable);
        Check();
    }

private:
    void Check() const
    {
        if (!FOut)
            throw std::runtime_error("write failed");
    }

    TNcduExport& FExport;
    std::ostream& FOut;
};

} // namespace

int WriteNcduTree(const std::string& path, const std::optional<std::string>& output)
{
    std::ofstream file;
    if (output) {
        file.open(*output, std::ios::binary | std::ios::trunc);
        if (!file) {
            std::cerr << "kvastra-cli: tree: " << *output << ": " << std::strerror(errno) << '\n';
            return 1;
        }
    }
    std::ostream& out = output ? static_cast<std::ostream&>(file) : std::cout;
    TNcduExport ncdu(out, "kvastra-cli", KVASTRA_VERSION, static_cast<int64_t>(std::time(nullptr)));
    TNcduSink sink(ncdu, out);
    std::string scanError;
    try {
        RunScan(path, sink);
    } catch (const std::exception& e) {
        scanError = e.what();
    }
    ncdu.Finish();
    if (output)
        file.close();
    if (!out) {
        std::cerr << "kvastra-cli: tree: " << output.value_or("standard output") << ": cannot write the export\n";
        return 1;
    }
    if (!scanError.empty()) {
        std::cerr << "kvastra-cli: tree: the scan of " << path << " ended early: " << scanError << '\n';
        return 1;
    }
    return 0;
}
