/*
 * Holds the shared record in a function-local static, created with its defaults on first use.
 */
#include "MpegInfo/LocaleSettings.h"

namespace {
TLocaleSettings& Current()
{
    static TLocaleSettings settings;
    return settings;
}
} // namespace

const TLocaleSettings& LocaleSettings()
{
    return Current();
}

void SetLocaleSettings(const TLocaleSettings& settings)
{
    Current() = settings;
}
