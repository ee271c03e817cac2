#include "NcduTreeExport.h"

#include "CliFailure.h"
#include "CliOutput.h"
#include "ScanRun.h"
#include "TNcduExport.h"

#include "SpinThread/TScanSink.h"

#include <ctime>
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

std::string ScanEndedEarly(const std::exception& error)
{
    return std::string("the scan ended early: ") + error.what();
}

void WriteNcduTree(const std::string& path, TCliOutput& out)
{
    TNcduExport ncdu(out.Stream(), "kvastra-cli", KVASTRA_VERSION, static_cast<int64_t>(std::time(nullptr)));
    TNcduSink sink(ncdu, out.Stream());
    std::string scanError;
    try {
        RunScan(path, sink);
    } catch (const std::exception& e) {
        scanError = ScanEndedEarly(e);
    }
    ncdu.Finish();
    // A failed write ends the scan too: then the output is what failed, and Commit says why.
    if (!scanError.empty() && out.Stream())
        throw TCliFailure(path, scanError);
    out.Commit();
}
