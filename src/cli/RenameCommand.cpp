#include "Commands.h"

int RunRename(const CliArgs&)
{
    return UsageError("the command 'rename' is not available yet");
}
