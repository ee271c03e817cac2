#include "Commands.h"

int RunTag(const CliArgs&)
{
    return UsageError("the command 'tag' is not available yet");
}
