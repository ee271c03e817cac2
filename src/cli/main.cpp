// kvastra-cli: runs Kvastra's code without windows, for scripts, tests and benchmarks.
#include "CliOptions.h"
#include "Commands.h"

#include "Dirdelf/SystemLocale.h"

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

const char* const Usage =
    "Usage: kvastra-cli COMMAND [OPTIONS] ARGUMENTS\n"
    "\n"
    "Commands:\n"
    "  info [--json | --template TEXT] FILE...\n"
    "        analyse MPEG audio files and print one line per file\n"
    "  tag [--artist TEXT] [--title TEXT] [--remove] FILE\n"
    "        write (or remove) the ID3v1 tag of one file and print its analysis as JSON\n"
    "  tree DIR [-x] [--disk-usage] [--alphabetize] [--drop-mp3] [--id3] [-o FILE]\n"
    "        scan a folder into a sized tree, apply the tree commands in the order given,\n"
    "        and write the tree as text to FILE or to standard output\n"
    "  tree DIR --format ncdu [-x] [--disk-usage] [-o FILE]\n"
    "        write the tree as scanned in ncdu's export format (ncdu -f FILE, gdu -f FILE)\n"
    "  rename [--name NEW] [--split] [--dry-run] FILE\n"
    "        propose an \"artist - title.mp3\" name, write the tag and rename the file\n"
    "  report --template FILE [-o OUTPUT] [--group-by ITEM] [--sort-by ITEM] [-x] PATH...\n"
    "        render a template over MPEG audio files (a folder gives every *.mp3 below it):\n"
    "        sections [header], [group-header], [item], [group-footer], [footer]; files\n"
    "        ordered by the rendered group key, sort key and path, grouped by the group key\n"
    "\n"
    "Scans never follow symbolic links and do not enter kernel file systems (proc, sysfs, ...).\n"
    "  -x, --one-file-system   do not enter folders on other file systems\n"
    "  --disk-usage            count allocated bytes as du does: each inode once, dot-folders\n"
    "                          too, folders' own blocks counted\n"
    "\n"
    "Exit status: 0 success, 1 a file or folder could not be handled, 2 usage error.\n";

} // namespace

int main(int argc, char** argv)
{
    // Number and date texts follow the user's locale, read once before any work.
    LoadSystemLocaleSettings();
    if (argc < 2)
        return UsageError("no command given");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << Usage;
        return 0;
    }
    const CliArgs args(argv + 2, argv + argc);
    if (command == "info")
        return RunInfo(args);
    if (command == "tag")
        return RunTag(args);
    if (command == "tree")
        return RunTree(args);
    if (command == "rename")
        return RunRename(args);
    if (command == "report")
        return RunReport(args);
    return UsageError("unknown command '" + command + "'");
}
