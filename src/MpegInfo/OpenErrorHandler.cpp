/*
 * Turns a failed file read into a question for the installed prompt and returns its answer
 * unchanged.
 */
#include "MpegInfo/OpenErrorHandler.h"

#include "MpegInfo/Hooks.h"

uint16_t DefaultOpenErrorHandler(const TMPEGFileInfo& info)
{
    const TOpenErrorPrompt& prompt = OpenErrorPrompt();
    if (!prompt)
        return 2;
    return prompt("Error openning file: " + info.FileName);
}
