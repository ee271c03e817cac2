#pragma once
#include "Scan/TScanOptions.h"

#include <string>
#include <vector>

// The files that the PATHs of a command name, in order: a folder gives the regular files
// below it whose names end in ".mp3" (any letter case), found by the scan's walk (its rules:
// links are not followed, kernel file systems are not entered) and in byte order of their
// whole paths; anything else is taken as it is (the command says what is wrong with it). A
// folder that cannot be listed is named on standard error under `command`, and sets
// `failed`. A scan that ends early throws TCliFailure naming its folder. A QCoreApplication
// must exist.
std::vector<std::string> ListMp3Files(const char* command, const std::vector<std::string>& paths,
                                      const TScanOptions& options, bool& failed);
