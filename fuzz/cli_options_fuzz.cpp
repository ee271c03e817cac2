// kvastra-cli's option parser (ParseCliOptions) on arbitrary words: the input's first byte
// picks a command's option table, the rest is split at NUL bytes into the words after the
// command's name (at most 64).
//
// The tables have the shapes of the program's own: flags, options with a value or a
// choice, "-x" as another name of --one-file-system (the program's shared scan options
// themselves), one-letter options beside long ones. The program's commands keep their
// tables beside the functions that run them, which need the scan, the tree model and Qt,
// so their tables are written again here; the parser reads any table alike.
//
// A parse either prints the help (for -h or --help) and nothing else, or an
// error on standard error that names a word of the input, in the one wording of a usage
// error, or gives options and operands that account for every word: each option is one
// of the table's, under its Name; a flag has no value; a value is the word after one that
// names its option; the operands are words of the input in order; and the words are the
// options' names and values, the operands and at most one "--".
#include "FuzzCheck.h"

#include "CliOptions.h"

#include <algorithm>
#include <iostream>
#include <sstream>

namespace {

// clang-format off
const TCommandUsage Commands[] = {
    {"tree", "DIR", "a folder's tree", "Scans a folder.",
     {
         {"--alphabetize", nullptr, "sort by name"},
         {"--format", "text|ncdu", "text or ncdu's export"},
         {"-o", "FILE", "write to FILE"},
         OneFileSystemOption,
         DiskUsageOption,
     }},
    {"report", "PATH...", "a report", "Renders a template.",
     {
         {"--template", "FILE", "the template"},
         {"-o", "FILE", "write to FILE"},
         {"--group-by", "ITEM", "group the files"},
         {"--escape", "none|csv|spreadsheet|html", "inserted values"},
         OneFileSystemOption,
     }},
    {"tag", "FILE", "write a tag", "Writes a tag.",
     {
         {"--artist", "TEXT", "the artist", "-a"},
         {"--title", "TEXT", "the title", "-t"},
         {"--remove", nullptr, "remove the tag", "-r"},
     }},
    {"info", "FILE...", "analyse files", "Analyses files.", {}},
};
// clang-format on

bool Names(const TOptionUsage& option, const std::string& word)
{
    return word == option.Name || (option.Alias && word == option.Alias);
}

const TOptionUsage* OptionNamed(const TCommandUsage& command, const std::string& name)
{
    for (const TOptionUsage& option : command.Options)
        if (name == option.Name)
            return &option;
    return nullptr;
}

std::string Shown(const CliArgs& words)
{
    std::string shown;
    for (const std::string& word : words)
        shown += " '" + fuzz::Escaped(word) + "'";
    return shown;
}

void CheckOptions(const TCommandUsage& command, const CliArgs& words, const TCliOptions& parsed)
{
    const std::string shown = Shown(words);
    std::size_t accounted = parsed.Operands.size();
    for (const auto& [name, value] : parsed.Options) {
        const TOptionUsage* option = OptionNamed(command, name);
        FUZZ_CHECK(option != nullptr, "%s gave the option '%s'", shown.c_str(), fuzz::Escaped(name).c_str());
        if (!option->Value) {
            FUZZ_CHECK(value.empty(), "%s gave the flag %s a value", shown.c_str(), name.c_str());
            ++accounted;
            continue;
        }
        bool follows = false;
        for (std::size_t i = 0; i + 1 < words.size() && !follows; ++i)
            follows = Names(*option, words[i]) && words[i + 1] == value;
        FUZZ_CHECK(follows, "%s gave %s the value '%s'", shown.c_str(), name.c_str(), fuzz::Escaped(value).c_str());
        accounted += 2;
    }
    // The operands, in order, among the words.
    auto at = words.begin();
    for (const std::string& operand : parsed.Operands) {
        at = std::find(at, words.end(), operand);
        FUZZ_CHECK(at != words.end(), "%s gave the operand '%s'", shown.c_str(), fuzz::Escaped(operand).c_str());
        ++at;
    }
    const bool endsOptions = std::find(words.begin(), words.end(), "--") != words.end();
    FUZZ_CHECK(accounted == words.size() || (endsOptions && accounted + 1 == words.size()),
               "%s: %zu words, %zu options and operands", shown.c_str(), words.size(), accounted);
    const TScanOptions scan = ScanOptionsOf(parsed);
    FUZZ_CHECK(scan.OneFileSystem == parsed.Has(OneFileSystemOption.Name), "%s", shown.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1024)
        return 0;
    const TCommandUsage& command = Commands[data[0] % std::size(Commands)];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    CliArgs words;
    for (std::size_t start = 0; start < rest.size() && words.size() < 64;) {
        const std::size_t end = std::min(rest.find('\0', start), rest.size());
        words.emplace_back(rest.substr(start, end - start));
        start = end + 1;
    }

    std::ostringstream out, err;
    std::streambuf* const oldOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* const oldErr = std::cerr.rdbuf(err.rdbuf());
    const TParsedCommand parsed = ParseCliOptions(command, words);
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);

    const std::string shown = Shown(words);
    if (parsed.Options) {
        FUZZ_CHECK(parsed.Status == 0 && out.str().empty() && err.str().empty(), "%s printed '%s' '%s'", shown.c_str(),
                   fuzz::Escaped(out.str()).c_str(), fuzz::Escaped(err.str()).c_str());
        CheckOptions(command, words, *parsed.Options);
    } else if (parsed.Status == 0) {
        // (A "--" may be a value, so the help may come after one.)
        const bool asked = std::find(words.begin(), words.end(), "--help") != words.end() ||
                           std::find(words.begin(), words.end(), "-h") != words.end();
        FUZZ_CHECK(asked && out.str() == CommandHelp(command) && err.str().empty(), "%s printed '%s'", shown.c_str(),
                   fuzz::Escaped(out.str()).c_str());
    } else {
        const std::string message = err.str();
        const std::string start = std::string("kvastra-cli: ") + command.Name + ": ";
        const std::string hint = std::string("Try 'kvastra-cli ") + command.Name + " --help'.\n";
        FUZZ_CHECK(parsed.Status == 2 && out.str().empty() && message.starts_with(start) && message.ends_with(hint),
                   "%s: status %d, '%s'", shown.c_str(), parsed.Status, fuzz::Escaped(message).c_str());
        const std::string_view why(message.data() + start.size(), message.size() - start.size() - hint.size());
        const bool namesWord = std::any_of(words.begin(), words.end(), [&](const std::string& word) {
            return why == "unknown option '" + word + "'\n" || why == word + " needs a value\n";
        });
        FUZZ_CHECK(namesWord, "%s: '%s'", shown.c_str(), fuzz::Escaped(message).c_str());
    }
    return 0;
}
