// Kvastra: shows how disk space is spread over a folder tree.
#include "Dirdelf/SystemLocale.h"
#include "Form1/ProgramArgs.h"
#include "Form1/TMainForm.h"
#include "MpegInfo/FileSystem.h"
#include "MpegInfo/MacroCatalogue.h"
#include "MpegInfo/RuntimeFolder.h"
#include "WindowKit/OpenErrorBox.h"
#include "WindowKit/QtTranslations.h"
#include "WindowKit/TApplication.h"

#include <QIcon>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every FOLDER names a folder; the first that does not is named on standard error.
bool FoldersExist(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        struct stat st {};
        if (stat(folder.c_str(), &st) != 0) {
            std::cerr << "kvastra: " << folder << ": " << std::strerror(errno) << '\n';
            return false;
        }
        if (!S_ISDIR(st.st_mode)) {
            std::cerr << "kvastra: " << folder << ": not a folder\n";
            return false;
        }
    }
    return true;
}

// Every export of --open can be read (standard input always is); the first that cannot is
// named on standard error.
bool ExportsReadable(const std::vector<std::string>& files)
{
    for (const std::string& file : files) {
        if (file != "-" && access(file.c_str(), R_OK) != 0) {
            std::cerr << "kvastra: " << file << ": " << std::strerror(errno) << '\n';
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Help and version need no display: answered before Qt loads its platform plugin.
    if (const TProgramArgs early = ParseProgramArgs(argc, argv); early.Help || early.Version) {
        std::cout << (early.Help ? ProgramUsage() : ProgramVersionLine());
        return 0;
    }
    // Started without XDG_RUNTIME_DIR (a root shell, ssh), Qt would warn as it falls back to a
    // runtime folder of its own: it is given that folder first.
    ProvideRuntimeFolder();
    TApplication app(argc, argv);
    // Qt has taken its own options off the command line; the rest is the program's.
    const TProgramArgs args = ParseProgramArgs(argc, argv);
    if (!args.Error.empty()) {
        std::cerr << "kvastra: " << args.Error << "\n"
                  << "Try 'kvastra --help'.\n";
        return 2;
    }
    if (!FoldersExist(args.Folders) || !ExportsReadable(args.Exports) || !ExportsReadable(args.Lists))
        return 1;
    // The desktop entry that started the program, and its icon on every window.
    QGuiApplication::setDesktopFileName(QStringLiteral("kvastra"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kvastra-256.png")));
    // Qt's own dialogs speak the user's language; the program's texts are its own.
    InstallQtTranslations(QLocale::system());
    LoadSystemLocaleSettings();
    // The macro catalogue is built before any window exists.
    MacroDefinitions();
    // MpegInfo asks the user about files it cannot read, and keeps the windows alive
    // during long reads, through these hooks.
    InstallMpegInfoHooks();

    TMainForm mainForm;
    mainForm.SetScanOptions(args.ScanOptions);
    mainForm.show();
    for (const std::string& folder : args.Folders)
        mainForm.OpenTreeWindow(AbsoluteFolder(folder));
    for (const std::string& file : args.Exports)
        mainForm.OpenExportWindow(file);
    for (const std::string& file : args.Lists)
        mainForm.OpenListWindow(file, args.ListFormat);
    return app.exec();
}
