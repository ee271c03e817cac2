/*
 * Holds the version text as one literal, returned by value.
 */
#include "MpegInfo/Version.h"

std::string MpegInfoVersion()
{
    return "MpegInfo 1.8";
}
