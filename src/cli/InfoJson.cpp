#include "InfoJson.h"

#include "MpegInfo/TMPEGAudio.h"

#include <cstdio>

namespace {

// Length of the well-formed UTF-8 sequence at text[i], or 0 when it is malformed.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    return length;
}

void AppendString(std::string& out, const std::string& text)
{
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            ++i;
        } else if (const std::size_t length = Utf8SequenceLength(text, i); length > 0) {
            out.append(text, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    out += '"';
}

class TJsonLine {
public:
    void Text(const char* key, const std::string& value)
    {
        Key(key);
        AppendString(Out, value);
    }
    void Number(const char* key, long long value)
    {
        Key(key);
        Out += std::to_string(value);
    }
    void Flag(const char* key, bool value)
    {
        Key(key);
        Out += value ? "true" : "false";
    }
    std::string Finish() { return Out + "}"; }

private:
    void Key(const char* key)
    {
        Out += Out.size() > 1 ? ",\"" : "\"";
        Out += key;
        Out += "\":";
    }
    std::string Out = "{";
};

} // namespace

std::string InfoJson(const TMPEGAudio& audio, int32_t result)
{
    const TMPEGFileInfo& info = audio.Info();
    TJsonLine line;
    line.Number("Result", result);
    line.Number("FirstFramePos", audio.FirstFramePos());
    line.Flag("IsValid", audio.IsValid());
    line.Flag("IsTagged", audio.IsTagged());
    line.Text("TagId", info.TagId);
    line.Text("Title", info.Title);
    line.Text("Artist", info.Artist);
    line.Text("Album", info.Album);
    line.Text("Year", info.Year);
    line.Text("Comment", info.Comment);
    line.Number("Genre", info.Genre);
    line.Number("Track", info.Track);
    line.Number("Duration", info.Duration);
    line.Number("FileLength", info.FileLength);
    line.Number("Version", info.Version);
    line.Number("Layer", info.Layer);
    line.Number("SampleRate", info.SampleRate);
    line.Number("BitRate", info.BitRate);
    line.Number("Mode", info.Mode);
    line.Flag("Copyright", info.Copyright);
    line.Flag("Original", info.Original);
    line.Flag("ErrorProt", info.ErrorProt);
    line.Flag("Padding", info.Padding);
    line.Number("FrameLength", info.FrameLength);
    line.Text("FileName", info.FileName);
    line.Number("FileDate", info.FileDate);
    line.Text("VolumeLabel", info.VolumeLabel);
    return line.Finish();
}
