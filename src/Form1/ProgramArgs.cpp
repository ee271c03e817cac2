/*
 * Turns the command line into a TProgramArgs and supplies the texts for help and version.
 * ParseProgramArgs walks the words once, from left to right, and prints nothing itself: a usage
 * error is left in Error for the caller to report. An error does not end the walk, so a --help or
 * --version further on is still noticed, and Error keeps the first problem found.
 */
#include "Form1/ProgramArgs.h"

#include <optional>
#include <string>
#include <string_view>

// Reads argv from index 1, as argv[0] is the program's name. An option with a value moves i onto
// that value, so the loop does not see it as a word of its own.
TProgramArgs ParseProgramArgs(int argc, char** argv)
{
    TProgramArgs args;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // The empty test must come before word[0]. A lone "-" counts as a folder here; it means
        // standard input only as the value of --open or --open-list.
        if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
            args.Folders.emplace_back(word);
        } else if (word == "--") {
            // From here on even words starting with "-" are folders: "-- -x" gives the folder
            // "-x".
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
            // The next word is taken whatever it looks like: "--open --help" asks for a file
            // called "--help".
            if (i + 1 < argc)
                args.Exports.emplace_back(argv[++i]);
            else if (args.Error.empty())
                args.Error = "--open needs a file (an ncdu export, or - for standard input)";
        } else if (word == "--open-list") {
            if (i + 1 < argc)
                args.Lists.emplace_back(argv[++i]);
            else if (args.Error.empty())
                args.Error = "--open-list needs a file (a file list, or - for standard input)";
        } else if (word == "--list-format") {
            // The value is only looked at here; i moves on below, and only if there is a value. A
            // missing value and an unknown name both give nullopt and share one message.
            const std::optional<TListFormat> format = i + 1 < argc ? ListFormatNamed(argv[i + 1]) : std::nullopt;
            // There is one format for all lists, so the last valid --list-format holds, even for
            // an --open-list before it.
            if (format)
                args.ListFormat = *format;
            else if (args.Error.empty())
                args.Error = std::string("--list-format takes ") + ListFormatNames;
            i += i + 1 < argc ? 1 : 0;
        } else if (args.Error.empty()) {
            args.Error = "unknown option '" + std::string(word) + "'";
        }
    }
    return args;
}

std::string ProgramUsage()
{
    return "Usage: kvastra [--disk-usage] [-x] [--threads N] [--open FILE]... [--open-list FILE]...\n"
           "               [--list-format F] [FOLDER...]\n"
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
           "      --open-list FILE    open a tree window built from the file list of a\n"
           "                          cluster file system's scanner (- for standard input)\n"
           "      --list-format F     the lists' format: csv (the default), hdfs-oiv or\n"
           "                          gpfs-list, as kvastra-cli reads them\n"
           "  -h, --help              show this help and exit\n"
           "      --version           show the version and exit\n";
}

std::string ProgramVersionLine()
{
    // The std::string comes first because two character arrays cannot be added with +.
    return std::string("kvastra ") + KVASTRA_VERSION + "\n";
}
