/*
 * Keeps both hooks in function-local statics, created on first use, so they can be set even during
 * static initialisation. Each starts empty, and a later call replaces the earlier hook.
 */
#include "MpegInfo/Hooks.h"

#include <utility>

namespace {
TOpenErrorPrompt& Prompt()
{
    static TOpenErrorPrompt prompt;
    return prompt;
}
std::function<void()>& Pump()
{
    static std::function<void()> pump;
    return pump;
}
} // namespace

void SetOpenErrorPrompt(TOpenErrorPrompt prompt)
{
    Prompt() = std::move(prompt);
}

const TOpenErrorPrompt& OpenErrorPrompt()
{
    return Prompt();
}

void SetMessagePump(std::function<void()> pump)
{
    Pump() = std::move(pump);
}

bool HasMessagePump()
{
    return static_cast<bool>(Pump());
}

void PumpMessages()
{
    if (Pump())
        Pump()();
}
