#pragma once
#include <string>
#include <vector>

// One function per command of kvastra-cli. Each gets the words after the command name and
// returns the process exit status: 0 success, 1 a failure of the work, 2 a usage error.
using CliArgs = std::vector<std::string>;

int RunInfo(const CliArgs& args);
int RunTag(const CliArgs& args);
int RunTree(const CliArgs& args);
int RunTreemap(const CliArgs& args);
int RunRename(const CliArgs& args);
int RunReport(const CliArgs& args);
