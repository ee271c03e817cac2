/*
 * Turns the words after a command's name into options and operands, and prints help and usage
 * errors from the same option table. ParseCliOptions matches words against the command's list and
 * stores options in the order given; Has, Value, ScanOptionsOf and BestTagsOf then query that
 * result by primary name. A parse ends either with options or with an exit status, after the help
 * or an error has been printed. ScanOptionsOf relies on the parser having checked the thread count
 * first.
 */
#include "CliOptions.h"

#include "CliFailure.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// Kept out of the commands' own lists, so both CommandHelp and ParseCliOptions deal with it
// separately.
const TOptionUsage HelpOption{"--help", nullptr, "show this help and exit", "-h"};

// "-x, --one-file-system", "-o FILE": an option as the help shows it.
std::string OptionWords(const TOptionUsage& option)
{
    std::string words = option.Alias ? std::string(option.Alias) + ", " + option.Name : std::string(option.Name);
    if (option.Value)
        words += std::string(" ") + option.Value;
    return words;
}

void AppendOptionLine(std::string& help, const TOptionUsage& option)
{
    constexpr std::size_t column = 26;
    std::string line = "  " + OptionWords(option);
    // At least two spaces must separate the words from the help. "  -x, --one-file-system" is 23
    // characters, and 23 + 2 fits in 26, so it is padded; words that bring the line to 25 or more
    // push the help onto the next line, indented to the same column.
    if (line.size() + 2 > column)
        line += "\n" + std::string(column, ' ');
    else
        line.resize(column, ' ');
    help += line + option.Help + "\n";
}

bool Named(const TOptionUsage& option, const std::string& word)
{
    // Alias may be null, and comparing a std::string with a null pointer is undefined, hence the
    // test first.
    return word == option.Name || (option.Alias && word == option.Alias);
}

} // namespace

std::string CommandHelp(const TCommandUsage& usage)
{
    std::string help = std::string("Usage: kvastra-cli ") + usage.Name + " [OPTIONS] " + usage.Operands + "\n" +
                       usage.Summary + "\n\nOptions:\n";
    for (const TOptionUsage& option : usage.Options)
        AppendOptionLine(help, option);
    AppendOptionLine(help, HelpOption);
    return help;
}

int UsageError(const std::string& message)
{
    std::cerr << FailureText("", "", message) << "Try 'kvastra-cli --help'.\n";
    return 2;
}

int UsageError(const TCommandUsage& command, const std::string& message)
{
    std::cerr << FailureText(command.Name, "", message) << "Try 'kvastra-cli " << command.Name << " --help'.\n";
    return 2;
}

bool TCliOptions::Has(const std::string& name) const
{
    return std::any_of(Options.begin(), Options.end(), [&](const auto& o) { return o.first == name; });
}

std::optional<std::string> TCliOptions::Value(const std::string& name) const
{
    // Searched from the back so that a repeated option's last value wins. A flag that was given
    // yields an empty string, not nullopt.
    for (auto o = Options.rbegin(); o != Options.rend(); ++o)
        if (o->first == name)
            return o->second;
    return std::nullopt;
}

TParsedCommand ParseCliOptions(const TCommandUsage& command, const CliArgs& args)
{
    TCliOptions parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            parsed.Operands.insert(parsed.Operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                   args.end());
            break;
        }
        // A lone "-" stays an operand, as commands use it for standard input; so does an empty
        // word.
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.Operands.push_back(arg);
            continue;
        }
        if (Named(HelpOption, arg)) {
            std::cout << CommandHelp(command) << std::flush;
            return {std::nullopt, 0};
        }
        const auto option = std::find_if(command.Options.begin(), command.Options.end(),
                                         [&](const TOptionUsage& o) { return Named(o, arg); });
        if (option == command.Options.end())
            return {std::nullopt, UsageError(command, "unknown option '" + arg + "'")};
        // The primary name is stored even when the alias was typed, since lookups use only that
        // name. A value is the next word whatever it looks like, so "-o --help" names a file
        // "--help".
        if (!option->Value)
            parsed.Options.emplace_back(option->Name, std::string());
        else if (i + 1 < args.size())
            parsed.Options.emplace_back(option->Name, args[++i]);
        else
            return {std::nullopt, UsageError(command, arg + " needs a value")};
        unsigned threads;
        // Compared as text, because two const char* would compare addresses. Every occurrence is
        // checked, so a bad count is refused even if a good one follows; the number itself is
        // discarded here.
        if (option->Name == std::string_view(ThreadsOption.Name) &&
            !ReadScanThreads(parsed.Options.back().second, threads))
            return {std::nullopt,
                    UsageError(command, "--threads takes a whole number from 1 to " + std::to_string(MaxScanThreads) +
                                            ", not '" + parsed.Options.back().second + "'")};
    }
    return {std::move(parsed), 0};
}

// These options are built from literals alone, so they are initialized before any run-time
// initializer, such as DiffCommand's, copies them into a command's list.
const TOptionUsage OneFileSystemOption{"--one-file-system", nullptr, "do not enter folders on other file systems",
                                       "-x"};
const TOptionUsage DiskUsageOption{"--disk-usage", nullptr,
                                   "count allocated bytes as du does: each inode once, dot-folders too"};
const TOptionUsage ThreadsOption{"--threads", "N",
                                 "list folders on N threads (default: one per core; 1: a spinning disk)"};

const TOptionUsage FromExportOption{"--from", "FILE",
                                    "read the tree from an ncdu export (ncdu -o, gdu -o, gzip too; - for standard "
                                    "input) instead of scanning"};

const TOptionUsage FromListOption{"--from-list", "FILE",
                                  "build the tree from a file list (see --list-format; - for standard input) "
                                  "instead of scanning"};
const TOptionUsage ListFormatOption{"--list-format", "csv|hdfs-oiv|gpfs-list",
                                    "the list's format: csv (the default; path,size[,blocks,inode,links,type]), "
                                    "hdfs oiv -p Delimited, or a GPFS policy's LIST records"};

TScanOptions ScanOptionsOf(const TCliOptions& options)
{
    TScanOptions scan;
    scan.OneFileSystem = options.Has(OneFileSystemOption.Name);
    scan.DiskUsage = options.Has(DiskUsageOption.Name);
    if (const std::optional<std::string> threads = options.Value(ThreadsOption.Name))
        ReadScanThreads(*threads, scan.Threads);
    return scan;
}

// Test the result for presence before its value: an optional holding false ("v1") is itself true
// in a condition.
std::optional<bool> BestTagsOf(const TCliOptions& options, bool byDefault)
{
    const std::optional<std::string> value = options.Value("--tags");
    if (!value)
        return byDefault;
    if (*value == "best")
        return true;
    if (*value == "v1")
        return false;
    return std::nullopt;
}

int TagsUsageError(const TCommandUsage& command, const TCliOptions& options)
{
    return UsageError(command, "unknown --tags '" + options.Value("--tags").value_or("") + "' (v1 or best)");
}
