// kvastra-cli: runs Kvastra's code without windows, for scripts, tests and benchmarks.
#include "CliFailure.h"
#include "CliOptions.h"
#include "Commands.h"

#include "Dirdelf/SystemLocale.h"

#include <array>
#include <iostream>

namespace {

// The help lists the commands in this order, and main looks names up in the same array, so a
// command must stand here to be run.
const std::array Commands{&InfoCommand,   &TagCommand,    &TreeCommand, &TreemapCommand,
                          &RenameCommand, &ReportCommand, &DiffCommand, &MergeCommand};

// The overview: every command in a few words.
std::string Overview()
{
    std::string text = "Usage: kvastra-cli COMMAND [OPTIONS] ARGUMENTS\n"
                       "       kvastra-cli --help | --version\n\nCommands:\n";
    for (const TCommand* command : Commands) {
        std::string line = std::string("  ") + command->Usage.Name;
        // Pads the name to a column of 12: "  tag" gets seven blanks, "  treemap" three. A name of
        // ten letters would touch its description, and a longer one would be cut.
        line.resize(12, ' ');
        text += line + command->Usage.Brief + "\n";
    }
    return text + "\n'kvastra-cli COMMAND --help' shows a command's usage and options.\n"
                  "Exit status: 0 success, 1 a file or folder could not be handled, 2 usage error.\n";
}

} // namespace

int main(int argc, char** argv)
{
    // Number and date texts follow the user's locale, read once before any work.
    LoadSystemLocaleSettings();
    // Tested before argv[1] is read: without arguments it is null, from which no string may be
    // made.
    if (argc < 2)
        return UsageError("no command given");
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        std::cout << Overview();
        return 0;
    }
    if (name == "--version") {
        std::cout << "kvastra-cli " KVASTRA_VERSION "\n";
        return 0;
    }
    for (const TCommand* command : Commands) {
        if (name != command->Usage.Name)
            continue;
        const TParsedCommand parsed = ParseCliOptions(command->Usage, CliArgs(argv + 2, argv + argc));
        // No options means that the parse has settled the outcome, and its status ends the
        // program.
        if (!parsed.Options)
            return parsed.Status;
        // Code below Run may give up by throwing TCliFailure, as treemap does when the encoding
        // fails; it is reported under the command's name.
        try {
            return command->Run(*parsed.Options);
        } catch (const TCliFailure& failure) {
            return ReportFailure(command->Usage.Name, failure.What, failure.Why);
        }
    }
    return UsageError("unknown command '" + name + "'");
}
