/*
 * Reads a tree from a folder, an export or a file list on a thread of its own, while the calling
 * thread runs an event loop until that thread has finished. A command gets its source from
 * ScanSourceOf, gives it to RunScan and turns what that throws into a message with SourceFailure.
 * The RunScan overloads only choose the producer; RunProducer holds the threading, the progress
 * line and the passing on of errors for them.
 */
#include "ScanRun.h"

#include "CliFailure.h"
#include "CliOptions.h"
#include "ScanProgress.h"

#include "ExportRead/TExportInput.h"
#include "MpegInfo/FileSystem.h"
#include "SpinThread/TSpinThread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {

void RunProducer(TSpinThread::TProducer producer, TScanSink& sink, bool progress)
{
    // Declared before `scan`, which refers to it, so that it is destroyed after the thread object.
    // Without a progress line it stays empty and the changes go straight to `sink`.
    std::optional<TScanProgress> line;
    if (progress && TScanProgress::Wanted())
        line.emplace(sink, stderr);
    TSpinThread scan(std::move(producer), line ? static_cast<TScanSink&>(*line) : sink);
    // Connected before the start, so that even a thread that ends at once is noticed. The queued
    // connection matters as well: quit() has no effect on a loop that is not yet running, but a
    // queued call waits until exec() handles it.
    QEventLoop loop;
    QObject::connect(&scan, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    scan.start();
    loop.exec();
    // Thrown again only after the loop has ended, on the calling thread, where the command can
    // catch it like any other error.
    if (const std::exception_ptr error = scan.Error())
        std::rethrow_exception(error);
}

} // namespace

void RunScan(const std::string& path, TScanSink& sink, const TScanOptions& options, bool progress)
{
    RunProducer(TSpinThread::FolderWalk(path, options), sink, progress);
}

void RunScan(const TScanSource& source, TScanSink& sink, bool progress)
{
    RunProducer(source.FromList     ? TSpinThread::ListReading(source.Path, *source.FromList, source.Options)
                : source.FromExport ? TSpinThread::ExportReading(source.Path, source.Options)
                                    : TSpinThread::FolderWalk(source.Path, source.Options),
                sink, progress);
}

// An error of the reader brings its own file and reason and is used as it is. Anything else is put
// under the source's name, worded as a reading or as a scan according to where the tree came from.
TCliFailure SourceFailure(const TScanSource& source, const std::exception& error)
{
    if (const auto* bad = dynamic_cast<const TExportError*>(&error))
        return TCliFailure(bad->File, bad->Why);
    if (source.FromExport || source.FromList)
        return TCliFailure(source.Name, std::string("the reading ended early: ") + error.what());
    return TCliFailure(source.Name, ScanEndedEarly(error));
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

// `status` is set to 2 at the start, so each usage error can just return; only a folder that
// cannot be scanned changes it to 1. It is 2 on success too, so a caller must look at the result
// first.
std::optional<TScanSource> ScanSourceOf(const TCommandUsage& command, const TCliOptions& options, int& status)
{
    status = 2;
    TScanSource source;
    source.Options = ScanOptionsOf(options);
    const std::optional<std::string> list = options.Value(FromListOption.Name);
    const std::optional<std::string> format = options.Value(ListFormatOption.Name);
    if (format && !list) {
        UsageError(command, "--list-format names the format of --from-list's list: give --from-list FILE");
        return std::nullopt;
    }
    if (list) {
        if (options.Has(FromExportOption.Name)) {
            UsageError(command, "--from and --from-list both name where the tree comes from: give one");
            return std::nullopt;
        }
        if (!options.Operands.empty()) {
            UsageError(command, "--from-list reads the tree from a file list: no folder is given with it");
            return std::nullopt;
        }
        if (source.Options.OneFileSystem) {
            UsageError(command, "--one-file-system applies to a scan, not to a file list");
            return std::nullopt;
        }
        // Without --list-format the list is read as "csv". ListFormatNamed has to know that name,
        // because the message below dereferences `format` and so counts on a format having been
        // given.
        source.FromList = ListFormatNamed(format.value_or("csv"));
        if (!source.FromList) {
            UsageError(command, "unknown list format '" + *format + "' (" + ListFormatNames + ")");
            return std::nullopt;
        }
        source.Path = *list;
        source.Name = ExportName(*list);
        return source;
    }
    if (const std::optional<std::string> from = options.Value(FromExportOption.Name)) {
        if (!options.Operands.empty()) {
            UsageError(command, "--from reads the tree from an export: no folder is given with it");
            return std::nullopt;
        }
        if (source.Options.OneFileSystem) {
            UsageError(command, "--one-file-system applies to a scan, not to an export read back");
            return std::nullopt;
        }
        source.Path = *from;
        source.Name = ExportName(*from);
        source.FromExport = true;
        return source;
    }
    if (options.Operands.empty()) {
        UsageError(command, "no folder given (or --from FILE, --from-list FILE)");
        return std::nullopt;
    }
    if (options.Operands.size() > 1) {
        UsageError(command, "more than one folder given");
        return std::nullopt;
    }
    // The name stays as typed for messages, and the check reports it in that form. Only `Path`
    // gets the absolute form that the folder walk requires.
    source.Name = options.Operands.front();
    if (!CheckScanFolder(command.Name, source.Name)) {
        status = 1;
        return std::nullopt;
    }
    source.Path = AbsoluteFolder(source.Name);
    return source;
}
