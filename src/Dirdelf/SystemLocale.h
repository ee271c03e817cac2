#pragma once
#include "MpegInfo/LocaleSettings.h"

// Reads the process locale as Qt's system locale sees it (LANG, LC_ALL, LC_NUMERIC,
// LC_TIME) into MpegInfo's locale settings record. Called once at program start, before
// any scan runs, by the program and by kvastra-cli.
TLocaleSettings SystemLocaleSettings();
void LoadSystemLocaleSettings();
