/*
 * Turns an analysed file into one line of JSON by appending members to a string in a fixed order.
 * InfoJson writes the analysis and its record, then embeds the object that Id3v2Json builds with a
 * second TJsonLine. Texts go through AppendJsonString, and the modification time through
 * IsoLocalTime, whose empty result stands for a time that could not be converted.
 */
#include "InfoJson.h"
#include "JsonText.h"

#include "FileTags/FileTags.h"
#include "MpegInfo/TMPEGAudio.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

// Builds one object from its opening brace on. Members appear in the order of the calls, and
// Finish adds the closing brace to a copy, so the text held stays open.
class TJsonLine {
public:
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
    // The value goes in unescaped and unchecked, so it must be complete JSON already, such as a
    // nested object or null.
    void Raw(const char* key, const std::string& json)
    {
        Key(key);
        Out += json;
    }
    std::string Finish() { return Out + "}"; }

private:
    void Key(const char* key)
    {
        // Only the opening brace is there before the first key, so a length of 1 means no comma.
        // Keys are not escaped and must be plain literals.
        Out += Out.size() > 1 ? ",\"" : "\"";
        Out += key;
        Out += "\":";
    }
    std::string Out = "{";
};

} // namespace

std::string InfoJson(const TMPEGAudio& audio, int32_t result, const TFileTags& tags)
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
    const std::optional<int64_t> modified = audio.FileModified();
    line.Text("Modified", modified ? IsoLocalTime(*modified) : "");
    line.Text("VolumeLabel", info.VolumeLabel);
    line.Raw("ID3v2", Id3v2Json(tags));
    return line.Finish();
}

std::string Id3v2Json(const TFileTags& tags)
{
    // Version 0 gives null, so a reader can tell a missing tag from one whose fields are empty.
    if (tags.Id3v2Version == 0)
        return "null";
    TJsonLine object;
    object.Number("Version", tags.Id3v2Version);
    object.Number("Revision", tags.Id3v2Revision);
    const TTagValues& v = tags.Id3v2;
    object.Text("Artist", v.Artist);
    object.Text("Title", v.Title);
    object.Text("Album", v.Album);
    object.Text("Year", v.Year);
    object.Number("Track", v.Track);
    object.Text("Genre", v.Genre);
    object.Text("Comment", v.Comment);
    return object.Finish();
}

std::string IsoLocalTime(int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    // The comparison catches a time_t too narrow for the value, and localtime_r returns null when
    // the year does not fit.
    if (static_cast<int64_t>(time) != seconds || !::localtime_r(&time, &local))
        return "";
    const long offset = local.tm_gmtoff / 60; // minutes east of UTC
    char text[128];
    // The sign is written apart from the digits because an offset of -30 minutes has 0 hours and
    // would lose it. For -12600 seconds the offset is -210 minutes, written as "-03:30". The year
    // is widened before 1900 is added, so the sum cannot overflow an int.
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  static_cast<long long>(local.tm_year) + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
    return text;
}
