#pragma once
#include <cstdint>
#include <functional>
#include <string>

// What MpegInfo needs of the windowing platform, installed by the program at start.
// Without them nobody is prompted (the default open-error handler answers Cancel, 2)
// and no messages are pumped.

// Shows the open-error prompt with `message` and returns the answer: 2 Cancel, 4 Retry,
// 5 Ignore.
using TOpenErrorPrompt = std::function<uint16_t(const std::string& message)>;
void SetOpenErrorPrompt(TOpenErrorPrompt prompt);
const TOpenErrorPrompt& OpenErrorPrompt();

// Dispatches the calling thread's waiting window messages (the main thread's event queue).
void SetMessagePump(std::function<void()> pump);
// True when a pump is installed; lets long loops skip the bookkeeping when none is.
bool HasMessagePump();
// Runs the installed pump; does nothing without one.
void PumpMessages();
