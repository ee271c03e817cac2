// The conventions of a Linux program: --version, each command's --help, the man pages and
// the bash completion, the last two checked against the options the program has.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string Cli = ShellQuote(KVASTRA_CLI);
const std::string ManPages = std::string(KVASTRA_DATA) + "/man/";
const std::string Completion = std::string(KVASTRA_DATA) + "/completion/kvastra-cli";

// The commands the overview lists.
std::vector<std::string> Commands()
{
    std::istringstream help(RunShell(Cli + " --help").Out);
    std::vector<std::string> commands;
    bool listing = false;
    for (std::string line; std::getline(help, line);) {
        if (line == "Commands:")
            listing = true;
        else if (line.empty())
            listing = false;
        else if (listing)
            commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    return commands;
}

// Every option name a help text lists ("-x", "--one-file-system", "-o" ...): the words that
// begin with "-" in the first column of its indented option lines.
std::set<std::string> OptionsIn(const std::string& helpText)
{
    std::istringstream help(helpText);
    std::set<std::string> options;
    for (std::string line; std::getline(help, line);) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == 0 || start == std::string::npos || line[start] != '-')
            continue;
        std::istringstream words(line.substr(start, line.find("  ", start) - start));
        for (std::string word; words >> word;)
            if (word.starts_with("-"))
                options.insert(word.ends_with(",") ? word.substr(0, word.size() - 1) : word);
    }
    return options;
}

std::set<std::string> OptionsOf(const std::string& command)
{
    return OptionsIn(RunShell(Cli + " " + command + " --help").Out);
}

// The man page's text, its "\-" as "-".
std::string ManPage(const std::string& page)
{
    std::string text = ReadBytes(ManPages + page);
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;)
        text.replace(at, 2, "-");
    return text;
}

// What the completion offers for the words typed so far (the last one being completed),
// with the built kvastra-cli first on the PATH.
std::vector<std::string> Complete(const std::vector<std::string>& words, const std::string& folder = ".")
{
    std::string typed;
    for (const std::string& word : words)
        typed += " " + ShellQuote(word);
    const std::string script = "cd " + ShellQuote(folder) +
                               " && PATH=" + ShellQuote(fs::path(KVASTRA_CLI).parent_path().string()) +
                               ":$PATH && source " + ShellQuote(Completion) + " && COMP_WORDS=(kvastra-cli" + typed +
                               ") && COMP_CWORD=" + std::to_string(words.size()) +
                               " && _kvastra_cli && printf '%s\\n' \"${COMPREPLY[@]}\" | sort";
    std::istringstream out(RunShell("bash -c " + ShellQuote(script)).Out);
    std::vector<std::string> offered;
    for (std::string line; std::getline(out, line);)
        if (!line.empty())
            offered.push_back(line);
    return offered;
}

TEST(CliHelp, VersionAndEveryCommandsHelp)
{
    const TCliRun version = RunShell(Cli + " --version");
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, "kvastra-cli " KVASTRA_VERSION "\n");

    const std::vector<std::string> commands = Commands();
    EXPECT_GE(commands.size(), 5u);
    for (const std::string& command : commands) {
        for (const char* help : {"--help", "-h"}) {
            const TCliRun run = RunShell(Cli + " " + command + " " + help + " 2>&1");
            EXPECT_EQ(run.Status, 0) << command;
            EXPECT_TRUE(run.Out.starts_with("Usage: kvastra-cli " + command + " [OPTIONS] ")) << run.Out;
        }
        EXPECT_TRUE(OptionsOf(command).contains("--help")) << command;
        // A usage error points to the command's help.
        const TCliRun wrong = RunShell(Cli + " " + command + " --no-such-option 2>&1");
        EXPECT_EQ(wrong.Status, 2) << command;
        EXPECT_NE(wrong.Out.find("Try 'kvastra-cli " + command + " --help'."), std::string::npos) << wrong.Out;
    }
}

TEST(ManPages, GroffFindsNothingToWarnAbout)
{
    for (const char* page : {"kvastra.1", "kvastra-cli.1"}) {
        const TCliRun run = RunShell("LC_ALL=C.UTF-8 groff -man -ww -z " + ShellQuote(ManPages + page) + " 2>&1");
        EXPECT_EQ(run.Status, 0) << page;
        EXPECT_EQ(run.Out, "") << page;
    }
}

// The man page describes every command and every option the program has.
TEST(ManPages, DocumentEveryCommandAndOption)
{
    const std::string page = ManPage("kvastra-cli.1");
    for (const std::string& command : Commands()) {
        EXPECT_NE(page.find(".BI \"" + command + " "), std::string::npos) << command << " has no entry";
        for (const std::string& option : OptionsOf(command))
            EXPECT_NE(page.find(option), std::string::npos) << command << " " << option;
    }
}

TEST(Completion, CommandsOptionsValuesAndOperands)
{
    TTempFolder dir;
    fs::create_directory(dir.Path / "Music");
    WriteBytes(dir.File("notes.txt"), "");
    using Words = std::vector<std::string>;
    EXPECT_EQ(Complete({"rep"}), Words{"report"});
    EXPECT_EQ(Complete({"report", "--esc"}), Words{"--escape"});
    EXPECT_EQ(Complete({"report", "--escape", ""}), (Words{"csv", "html", "none", "spreadsheet"}));
    EXPECT_EQ(Complete({"tree", "--format", "n"}), Words{"ncdu"});
    EXPECT_EQ(Complete({"tree", ""}, dir.Path), Words{"Music"});               // a folder
    EXPECT_EQ(Complete({"tag", ""}, dir.Path), (Words{"Music", "notes.txt"})); // a file
    // Every option of every command.
    for (const std::string& command : Commands()) {
        const std::vector<std::string> offered = Complete({command, "-"});
        for (const std::string& option : OptionsOf(command))
            EXPECT_NE(std::find(offered.begin(), offered.end(), option), offered.end()) << command << " " << option;
    }
}

// Help and version come before any window, so they work with no display at all; the man page
// describes every option the help lists.
TEST(KvastraProgram, HelpAndVersionNeedNoDisplay)
{
    const std::string kvastra = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + ShellQuote(KVASTRA_GUI);
    const TCliRun version = RunShell(kvastra + " --version 2>&1");
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, "kvastra " KVASTRA_VERSION "\n");
    const TCliRun help = RunShell(kvastra + " --help 2>&1");
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.starts_with("Usage: kvastra ")) << help.Out;
    const std::string page = ManPage("kvastra.1");
    for (const std::string& option : OptionsIn(help.Out))
        EXPECT_NE(page.find(option), std::string::npos) << option;
}

} // namespace
