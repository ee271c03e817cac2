#include "Form1/ProgramArgs.h"

#include <string>
#include <string_view>

TProgramArgs ParseProgramArgs(int argc, char** argv)
{
    TProgramArgs args;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
            args.Folders.emplace_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word == "--help" || word == "-h") {
            args.Help = true;
        } else if (word == "--version") {
            args.Version = true;
        } else if (word == "--disk-usage") {
            args.ScanOptions.DiskUsage = true;
        } else if (word == "-x" || word == "--one-file-system") {
            args.ScanOptions.OneFileSystem = true;
        } else if (word == "--threads") {
            if (i + 1 >= argc) {
                if (args.Error.empty())
                    args.Error = "--threads needs a value";
            } else if (!ReadScanThreads(argv[++i], args.ScanOptions.Threads) && args.Error.empty()) {
                args.Error = "--threads takes a whole number from 1 to " + std::to_string(MaxScanThreads) + ", not '" +
                             argv[i] + "'";
            }
        } else if (word == "--open") {
            if (i + 1 < argc)
                args.Exports.emplace_back(argv[++i]);
            else if (args.Error.empty())
                args.Error = "--open needs a file (an ncdu export, or - for standard input)";
        } else if (args.Error.empty()) {
            args.Error = "unknown option '" + std::string(word) + "'";
        }
    }
    return args;
}

std::string ProgramUsage()
{
    return "Usage: kvastra [--disk-usage] [-x] [--threads N] [--open FILE]... [FOLDER...]\n"
           "Shows how disk space is spread over a folder tree, with help for MP3 collections.\n"
           "Each FOLDER opens a tree window and is scanned at once, as \"GoForIt\" would.\n"
           "\n"
           "  --disk-usage            count allocated bytes as du does: each inode once,\n"
           "                          dot-folders too, folders' own blocks counted\n"
           "  -x, --one-file-system   do not enter folders on other file systems\n"
           "  --threads N             list folders on N threads (default: one per core;\n"
           "                          1 for a spinning disk)\n"
           "      --open FILE         open a tree window read from an ncdu export (ncdu -o,\n"
           "                          gdu -o, gzip too; - for standard input), as\n"
           "                          \"Öppna export…\" does\n"
           "  -h, --help              show this help and exit\n"
           "      --version           show the version and exit\n";
}

std::string ProgramVersionLine()
{
    return std::string("kvastra ") + KVASTRA_VERSION + "\n";
}
