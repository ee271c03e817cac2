/*
 * Renders one text line per file through a template; a failure is reported on err and makes the
 * status 1, but the loop goes on to the next file.
 */
#include "InfoTemplate.h"

#include "CliFailure.h"
#include "FileAnalysis.h"

#include "FileTags/FileTags.h"
#include "MpegInfo/TMPEGAudio.h"

#include <ostream>

const char* const DefaultInfoTemplate =
    "%FN,T% | %GAT,T% | %DF,T% | MPEG %V,T% layer %LY,T% | %BR,T% kbit/s | %SRK,T% kHz | %M,T% | %LC,T% bytes";

int PrintInfoTexts(const std::string& textTemplate, const std::vector<std::string>& files, std::ostream& out,
                   std::ostream& err, bool bestTags)
{
    int status = 0;
    for (const std::string& file : files) {
        TMPEGAudio audio;
        try {
            audio.SetTextTemplate(textTemplate);
            const std::string failure = AnalyseFile(audio, file).Failure;
            // Must come after the analysis and before Text, which renders the values chosen here.
            if (bestTags && failure.empty())
                UseBestValues(audio);
            out << audio.Text() << '\n';
            if (!failure.empty()) {
                err << FailureText("info", file, failure);
                status = 1;
            }
        } catch (const std::exception& error) {
            // The empty line stands in for the text, so output lines still match the files in
            // number and order.
            out << '\n';
            err << FailureText("info", file, std::string("the template could not be expanded: ") + error.what());
            status = 1;
        }
    }
    return status;
}
