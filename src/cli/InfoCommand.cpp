#include "Commands.h"

int RunInfo(const CliArgs&)
{
    return UsageError("the command 'info' is not available yet");
}
