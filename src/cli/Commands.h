#pragma once
#include "CliOptions.h"

// The commands of kvastra-cli, one file each; each file holds its command's options and
// help beside the function that runs it.
extern const TCommand InfoCommand;
extern const TCommand TagCommand;
extern const TCommand TreeCommand;
extern const TCommand TreemapCommand;
extern const TCommand RenameCommand;
extern const TCommand ReportCommand;
extern const TCommand DiffCommand;
extern const TCommand MergeCommand;
