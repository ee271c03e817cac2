#include "ScanRun.h"

#include "MpegInfo/FileSystem.h"
#include "SpinThread/TSpinThread.h"

#include <QCoreApplication>
#include <QEventLoop>

std::string ScanPath(const std::string& dir)
{
    std::string path = ExpandFileName(dir);
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

void RunScan(const std::string& path, TScanSink& sink)
{
    TSpinThread scan(path, sink);
    QEventLoop loop;
    QObject::connect(&scan, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    scan.start();
    loop.exec();
}
