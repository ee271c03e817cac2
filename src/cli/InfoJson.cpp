/*
 * Turns an analysed audio object and its result code into one JSON object, held in a string.
 * InfoJson passes the fields one by one to a small builder, which appends them in call order, so
 * the order of the calls is the order in the output. The line break is left to the caller.
 */
#include "InfoJson.h"
#include "JsonText.h"

#include "MpegInfo/TMPEGAudio.h"

namespace {

class TJsonLine {
public:
    // The quotes around the value come from AppendJsonString, not from here.
    void Text(const char* key, const std::string& value)
    {
        Key(key);
        AppendJsonString(Out, value);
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
    // Works on a copy: Out itself stays without its closing brace.
    std::string Finish() { return Out + "}"; }

private:
    // The key is written without escaping, so it must hold no quote, backslash or control
    // character.
    void Key(const char* key)
    {
        // A size of 1 means that only the opening brace is there, so no comma is due: Result 0
        // gives {"Result":0 and a true IsValid then adds ,"IsValid":true to it.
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
