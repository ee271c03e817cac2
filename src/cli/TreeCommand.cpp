#include "Commands.h"

int RunTree(const CliArgs&)
{
    return UsageError("the command 'tree' is not available yet");
}
