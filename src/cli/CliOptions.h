#pragma once
#include "Scan/TScanOptions.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The words after a command's name.
using CliArgs = std::vector<std::string>;

// One option of a command, with its line of help. The help, the parser, the man page's
// check and the shell completion all read this one list, so an option is added here and
// nowhere else.
struct TOptionUsage {
    const char* Name;            // "--template", "-o"
    const char* Value = nullptr; // what the value is ("FILE", "DIR", "text|ncdu" for a choice); nullptr: a flag
    const char* Help = "";       // one line: what the option does
    const char* Alias = nullptr; // another name, such as "-x" for "--one-file-system"
};

// What a command takes and says of itself: `kvastra-cli NAME --help` prints it.
struct TCommandUsage {
    const char* Name;
    const char* Operands; // after the options in the usage line: "DIR", "FILE...", "PATH..."
    const char* Brief;    // what the command does in a few words, for the overview
    const char* Summary;  // what the command does, one or more lines without a final newline
    std::vector<TOptionUsage> Options;
};

// The words of one command split into options and operands. Options keep their order (the
// tree command applies them in the order given) under their Name, whichever name was
// written; "--" ends the options; any other word that begins with "-" and is not a known
// option is a usage error.
struct TCliOptions {
    std::vector<std::pair<std::string, std::string>> Options; // name and value ("" for a flag)
    std::vector<std::string> Operands;

    bool Has(const std::string& name) const;
    // The value of the last occurrence of an option that takes one.
    std::optional<std::string> Value(const std::string& name) const;
};

// A command of kvastra-cli: its description and the function that does its work, given the
// parsed words; it returns the exit status (0 success, 1 a failure of the work, 2 a usage
// error).
struct TCommand {
    TCommandUsage Usage;
    int (*Run)(const TCliOptions& options);
};

// The usage and options of one command, as `kvastra-cli COMMAND --help` prints them.
std::string CommandHelp(const TCommandUsage& usage);

// Prints "kvastra-cli: <message>" and the usage hint to standard error; returns 2. With a
// command, the message is about that command and the hint points to its help.
int UsageError(const std::string& message);
int UsageError(const TCommandUsage& command, const std::string& message);

// What ParseCliOptions found: the options, or an exit status when the command is done
// already (its help printed: 0; a usage error printed: 2).
struct TParsedCommand {
    std::optional<TCliOptions> Options;
    int Status = 0;
};

// Parses `args`, the words after the command's name. "-h" and "--help" print the command's
// help instead.
TParsedCommand ParseCliOptions(const TCommandUsage& command, const CliArgs& args);

// The options of a scan, which every command that scans takes alike: -x or
// --one-file-system, --disk-usage, --threads N; and what they ask of the scan.
extern const TOptionUsage OneFileSystemOption;
extern const TOptionUsage DiskUsageOption;
extern const TOptionUsage ThreadsOption; // its value is checked when the words are parsed
// --from FILE: the tree read from an ncdu export instead of a scan (ScanSourceOf).
extern const TOptionUsage FromExportOption;
// --from-list FILE, --list-format F: the tree built from another engine's file list
// (ScanSourceOf; the formats: ExportRead/FileListReader.h).
extern const TOptionUsage FromListOption;
extern const TOptionUsage ListFormatOption;
TScanOptions ScanOptionsOf(const TCliOptions& options);

// --tags v1|best, of the commands that render templates: whether a file without an ID3v1 tag
// renders its ID3v2 (else APE) tag's values ("best") or what TMPEGAudio read ("v1"). True for
// "best", false for "v1", byDefault when the option is not given, none for any other value.
std::optional<bool> BestTagsOf(const TCliOptions& options, bool byDefault);
// The usage error for a --tags value that is neither.
int TagsUsageError(const TCommandUsage& command, const TCliOptions& options);
