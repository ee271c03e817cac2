#pragma once
#include "ExportRead/FileListReader.h"
#include "Scan/TScanOptions.h"

#include <string>
#include <vector>

// The program's command line: kvastra [--disk-usage] [-x | --one-file-system] [--threads N]
// [--open FILE]... [--open-list FILE]... [--list-format F] [FOLDER...], or --help, or --version. Parsed twice: once before anything else, for help and the
// version, which need no display; then after the application object has taken Qt's own
// options (-platform, -style, ...) off, for the rest.
struct TProgramArgs {
    bool Help = false;
    bool Version = false;
    TScanOptions ScanOptions;                  // for every scan of this run
    std::vector<std::string> Folders;          // as given; each opens a tree window at start
    std::vector<std::string> Exports;          // --open: ncdu exports ("-": standard input), each a tree window
    std::vector<std::string> Lists;            // --open-list: file lists of other engines, each a tree window
    TListFormat ListFormat = TListFormat::Csv; // --list-format: the lists' format
    std::string Error;                         // a usage error, or empty
};

TProgramArgs ParseProgramArgs(int argc, char** argv);

// The texts printed for --help and --version.
std::string ProgramUsage();
std::string ProgramVersionLine();
