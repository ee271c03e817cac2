#include "ScanRun.h"

#include "CliFailure.h"
#include "ScanProgress.h"

#include "SpinThread/TSpinThread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

void RunScan(const std::string& path, TScanSink& sink, const TScanOptions& options, bool progress)
{
    std::optional<TScanProgress> line;
    if (progress && TScanProgress::Wanted())
        line.emplace(sink, stderr);
    TSpinThread scan(path, line ? static_cast<TScanSink&>(*line) : sink, options);
    QEventLoop loop;
    QObject::connect(&scan, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    scan.start();
    loop.exec();
    if (const std::exception_ptr error = scan.Error())
        std::rethrow_exception(error);
}

std::string ScanEndedEarly(const std::exception& error)
{
    return std::string("the scan ended early: ") + error.what();
}

bool CheckScanFolder(const char* command, const std::string& dir)
{
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) {
        ReportFailure(command, dir, SystemReason(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        ReportFailure(command, dir, "not a folder");
        return false;
    }
    return true;
}
