#pragma once
// ID3v2 and APE tags built byte by byte, as the taggers in use write them, for MP3 files
// made by the tests (Mp3Fixture.h gives the frames and the ID3v1 block).
#include "Mp3Fixture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tagfixture {

inline std::string BigEndian(uint32_t value, int bytes = 4)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

inline std::string Syncsafe(uint32_t value)
{
    std::string out;
    for (int i = 3; i >= 0; --i)
        out += static_cast<char>((value >> (7 * i)) & 0x7F);
    return out;
}

// UTF-16 with a byte order mark (little endian), from UTF-8 text of the Basic Multilingual Plane.
inline std::string Utf16(const std::string& utf8)
{
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = b;
        int n = 1;
        if (b >= 0xE0)
            cp = b & 0x0F, n = 3;
        else if (b >= 0xC0)
            cp = b & 0x1F, n = 2;
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        out += static_cast<char>(cp & 0xFF);
        out += static_cast<char>(cp >> 8);
    }
    return out;
}

// A text frame: encoding byte 1 (UTF-16) for v2.2 and v2.3, 3 (UTF-8) for v2.4.
inline std::string TextFrame(int version, const std::string& id, const std::string& utf8)
{
    const std::string body = version == 4 ? std::string("\x03", 1) + utf8 : std::string("\x01", 1) + Utf16(utf8);
    if (version == 2)
        return id + BigEndian(static_cast<uint32_t>(body.size()), 3) + body;
    const std::string size =
        version == 4 ? Syncsafe(static_cast<uint32_t>(body.size())) : BigEndian(static_cast<uint32_t>(body.size()));
    return id + size + std::string(2, '\0') + body;
}

// A frame of any other kind, its body as given (v2.3 and v2.4 only).
inline std::string RawFrame(int version, const std::string& id, const std::string& body)
{
    const std::string size =
        version == 4 ? Syncsafe(static_cast<uint32_t>(body.size())) : BigEndian(static_cast<uint32_t>(body.size()));
    return id + size + std::string(2, '\0') + body;
}

// A picture frame (APIC), a PNG's first bytes standing for the image.
inline std::string PictureFrame(int version)
{
    const std::string image = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(300, '\x5A');
    const std::string nul(1, '\0');
    return RawFrame(version, "APIC", nul + "image/png" + nul + '\x03' + "cover" + nul + image);
}

struct TFields {
    std::string Artist, Title, Album, Year, Track, Genre;
};

// The text frames of `fields` in `version`'s frame ids.
inline std::string Frames(int version, const TFields& f)
{
    const bool v22 = version == 2;
    std::string out;
    const std::pair<const char*, const char*> ids[] = {
        {"TP1", "TPE1"}, {"TT2", "TIT2"}, {"TAL", "TALB"}, {v22 ? "TYE" : "", version == 4 ? "TDRC" : "TYER"},
        {"TRK", "TRCK"}, {"TCO", "TCON"}};
    const std::string* values[] = {&f.Artist, &f.Title, &f.Album, &f.Year, &f.Track, &f.Genre};
    for (int i = 0; i < 6; ++i)
        if (!values[i]->empty())
            out += TextFrame(version, v22 ? ids[i].first : ids[i].second, *values[i]);
    return out;
}

// A whole tag: header, `extended` (the extended header's bytes, flag 0x40 when given), the
// frames, then `padding` zeros.
inline std::string Tag(int version, const std::string& frames, std::size_t padding = 64,
                       const std::string& extended = "")
{
    const std::string body = extended + frames + std::string(padding, '\0');
    const char flags = extended.empty() ? '\0' : '\x40';
    return std::string("ID3") + static_cast<char>(version) + '\0' + flags +
           Syncsafe(static_cast<uint32_t>(body.size())) + body;
}

// A v2.3 extended header of 10 bytes: its size (6, the size field left out), no flags, no
// padding.
inline std::string ExtendedHeaderV23()
{
    return BigEndian(6) + std::string(6, '\0');
}

// An APE v2 tag with a header and a footer, items in the given order.
inline std::string ApeTag(const std::vector<std::pair<std::string, std::string>>& items)
{
    const auto little = [](uint32_t v) {
        std::string out;
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    std::string body;
    for (const auto& [key, value] : items)
        body += little(static_cast<uint32_t>(value.size())) + little(0) + key + '\0' + value;
    const auto block = [&](uint32_t flags) {
        return std::string("APETAGEX") + little(2000) + little(static_cast<uint32_t>(body.size() + 32)) +
               little(static_cast<uint32_t>(items.size())) + little(flags) + std::string(8, '\0');
    };
    return block(0xA0000000u) + body + block(0x80000000u);
}

} // namespace tagfixture

namespace tagfixture {

// One MP3 file of the table every user of the tags is tested over, with the values to use
// as mutagen reads them (tests/FileTags/read_with_mutagen.py; checked again where it is
// installed): `Source` "v1", "v2", "ape" or "" for none.
struct TTagCase {
    const char* Name;
    std::string Bytes;
    const char* Source;
    const char* Artist;
    const char* Title;
    const char* Album;
};

inline std::vector<TTagCase> TagCases()
{
    const std::string audio = ::Frames(12);
    const TFields v23{"Åsa Jönsson", "Sång för €", "Vägen hem", "2003", "4", "Rock"};
    const TFields v24{"Ólafur Arnalds", "Þú ert jörðin", "Living Room Songs", "2011", "2/7", "Ambient"};
    const TFields v22{"Kraftwerk", "Radioaktivität", "Radio-Aktivität", "1975", "3", ""};
    const std::string bigTag = "ID3\x03" + std::string(2, '\0') + Syncsafe(1 << 20);
    return {
        {"v1 only", audio + TagBlock("Nordljus", "Alfa"), "v1", "Alfa", "Nordljus", ""},
        {"v2.3 UTF-16", Tag(3, Frames(3, v23)) + audio, "v2", "Åsa Jönsson", "Sång för €", "Vägen hem"},
        {"v2.4 UTF-8", Tag(4, Frames(4, v24)) + audio, "v2", "Ólafur Arnalds", "Þú ert jörðin", "Living Room Songs"},
        {"v2.2", Tag(2, Frames(2, v22)) + audio, "v2", "Kraftwerk", "Radioaktivität", "Radio-Aktivität"},
        {"v1 and v2 disagree", Tag(3, Frames(3, v23)) + audio + TagBlock("Old Title", "Old Artist"), "v1", "Old Artist",
         "Old Title", ""},
        {"APE only", audio + ApeTag({{"Artist", "Beta"}, {"Title", "Natt"}, {"Album", "Mörker"}}), "ape", "Beta",
         "Natt", "Mörker"},
        {"damaged v2 header", bigTag + TextFrame(3, "TPE1", "Ghost") + audio, "", "", "", ""},
        {"v2.3 extended header", Tag(3, Frames(3, v23), 64, ExtendedHeaderV23()) + audio, "v2", "Åsa Jönsson",
         "Sång för €", "Vägen hem"},
        {"no tag", audio, "", "", "", ""},
    };
}

} // namespace tagfixture
