// Kvastra: shows how disk space is spread over a folder tree.
#include "Dirdelf/TApplication.h"
#include "Form1/TMainForm.h"
#include "MpegInfo/MacroCatalogue.h"
#include "SpinThread/SystemLocale.h"

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    LoadSystemLocaleSettings();
    // The macro catalogue is built before any window exists.
    MacroDefinitions();
    // MpegInfo's hooks (the open-error prompt and the message pump) are installed here,
    // by the MP3 commands' start-up, before any window exists.

    TMainForm mainForm;
    mainForm.show();
    return app.exec();
}
