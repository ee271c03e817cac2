#include "ScanRun.h"

#include "SpinThread/TSpinThread.h"

#include <QCoreApplication>
#include <QEventLoop>

void RunScan(const std::string& path, TScanSink& sink)
{
    TSpinThread scan(path, sink);
    QEventLoop loop;
    QObject::connect(&scan, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    scan.start();
    loop.exec();
    if (const std::exception_ptr error = scan.Error())
        std::rethrow_exception(error);
}
