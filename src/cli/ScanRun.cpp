/*
 * Runs a scan thread to its end while an event loop on the calling thread keeps the changes
 * flowing to the sink.
 */
#include "ScanRun.h"

#include "ScanProgress.h"

#include "SpinThread/TSpinThread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <optional>

void RunScan(const std::string& path, TScanSink& sink, const TScanOptions& options, bool progress)
{
    std::optional<TScanProgress> line;
    if (progress && TScanProgress::Wanted())
        line.emplace(sink, stderr);
    TSpinThread scan(path, line ? static_cast<TScanSink&>(*line) : sink, options);
    QEventLoop loop;
    // Queued, so that a scan finishing before exec starts still ends the loop; a direct quit would
    // be lost.
    QObject::connect(&scan, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    scan.start();
    loop.exec();
    if (const std::exception_ptr error = scan.Error())
        std::rethrow_exception(error);
}
