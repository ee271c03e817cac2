#include "ScanRun.h"

#include "ScanProgress.h"

#include "SpinThread/TSpinThread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cerrno>
#include <cstring>
#include <iostream>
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

bool CheckScanFolder(const char* command, const std::string& dir)
{
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) {
        std::cerr << "kvastra-cli: " << command << ": " << dir << ": " << std::strerror(errno) << '\n';
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        std::cerr << "kvastra-cli: " << command << ": " << dir << ": not a folder\n";
        return false;
    }
    return true;
}
