#pragma once
#include <string>

// A program with windows (or the PNG writer, which draws text) started without
// XDG_RUNTIME_DIR (from a root shell, cron or ssh) would have Qt fall back to a runtime
// folder of its own and say so on standard error. ProvideRuntimeFolder, called before the
// application object is made, gives Qt that same folder through the variable, so that Qt
// uses it without a word:
//
// When XDG_RUNTIME_DIR is unset, empty or relative (which Qt ignores), the folder is
// "runtime-USER" in the temporary folder ($TMPDIR, else /tmp, links resolved), USER the
// effective user's name: made with mode 0700 when missing, and set as XDG_RUNTIME_DIR for
// this process (and what it starts) when it passes Qt's own checks of a runtime folder: a
// folder, no link, owned by the effective user, mode 0700. Otherwise nothing changes, and
// Qt says what is wrong with the folder. Call it while the process has one thread.
// Returns the folder set, or the empty text when the variable was left as it was.
std::string ProvideRuntimeFolder();
