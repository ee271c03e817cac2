#include "InfoTemplate.h"

#include "MpegInfo/TMPEGAudio.h"

#include <cstring>
#include <filesystem>
#include <ostream>

const char* const DefaultInfoTemplate =
    "%FN,T% | %GAT,T% | %DF,T% | MPEG %V,T% layer %LY,T% | %BR,T% kbit/s | %SRK,T% kHz | %M,T% | %LC,T% bytes";

namespace {

// What went wrong, for a non-zero result of ReadData without an open-error handler.
std::string ReadFailure(const std::string& file, int32_t result)
{
    if (result > 0)
        return std::strerror(result);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return "no such file";
    return "no MPEG audio frame found, or the file could not be read";
}

} // namespace

int PrintInfoTexts(const std::string& textTemplate, const std::vector<std::string>& files, std::ostream& out,
                   std::ostream& err)
{
    int status = 0;
    for (const std::string& file : files) {
        TMPEGAudio audio;
        audio.SetOnOpenError(nullptr);
        audio.SetAutoRead(false);
        try {
            audio.SetTextTemplate(textTemplate);
            audio.SetFileName(file);
            const int32_t result = audio.ReadData();
            out << audio.Text() << '\n';
            if (result != 0) {
                err << "kvastra-cli: info: " << file << ": " << ReadFailure(file, result) << '\n';
                status = 1;
            } else if (!audio.IsValid()) {
                // ReadData accepts a file of 5 bytes or fewer without reading it.
                err << "kvastra-cli: info: " << file << ": too small to hold MPEG audio\n";
                status = 1;
            }
        } catch (const std::exception& error) {
            out << '\n';
            err << "kvastra-cli: info: " << file << ": the template could not be expanded: " << error.what()
                << '\n';
            status = 1;
        }
    }
    out.flush();
    return status;
}
