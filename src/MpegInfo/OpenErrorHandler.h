#pragma once
#include "MpegInfo/TMPEGFileInfo.h"

#include <cstdint>
#include <functional>

// Receives the record of the file that could not be read and answers 2 (cancel),
// 4 (retry) or 5 (ignore); the answer becomes the result of TMPEGAudio::ReadData.
using TOpenErrorHandler = std::function<uint16_t(const TMPEGFileInfo& info)>;

// Asks through the installed open-error prompt with "Error openning file: " + FileName;
// answers 2 (cancel) when no prompt is installed.
uint16_t DefaultOpenErrorHandler(const TMPEGFileInfo& info);
