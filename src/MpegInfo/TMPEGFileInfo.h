#pragma once
#include <cstdint>
#include <string>

// Everything known about one analysed MPEG audio file. Texts are UTF-8 and hold at most
// the number of characters (code points) given beside them; the code that fills them
// cuts longer values. The tag texts that TMPEGAudio::SetTagFields stores from an ID3v2 or
// APE tag are the exception: they are kept whole, and the ID3v1 block cuts them. A default-constructed record has every number 0, every text empty
// and every flag false.
struct TMPEGFileInfo {
    std::string TagId;        // 3: "TAG" when an ID3v1 tag was read, "BAD" after a reset
    std::string Title;        // 30
    std::string Artist;       // 30
    std::string Album;        // 30
    std::string Year;         // 4: the four stored tag bytes as they are, NULs included
    std::string Comment;      // 30
    uint8_t Genre = 0;        // ID3v1 genre code
    uint8_t Track = 0;        // byte 126 of the tag block
    uint16_t Duration = 0;    // playing time in whole seconds (low 16 bits)
    int32_t FileLength = 0;   // whole file in bytes; saturates at 2,147,483,647
    uint8_t Version = 0;      // 0 none/reserved, 1 = MPEG 1, 2 = MPEG 2, 3 = MPEG 2.5
    uint8_t Layer = 0;        // 1..3 for layers I..III, 0 none/reserved
    int32_t SampleRate = 0;   // Hz, 0 none/reserved
    int32_t BitRate = 0;      // kbit/s; 0 free/forbidden/none; -1 variable bit rate (Xing)
    uint8_t Mode = 0;         // channel mode 0..3
    bool Copyright = false;   // header bit 3
    bool Original = false;    // header bit 2
    bool ErrorProt = false;   // header bit 16 as stored (true: no CRC follows the header)
    bool Padding = false;     // header bit 9
    uint16_t FrameLength = 0; // bytes (low 16 bits)
    std::string FileName;     // the full path (see InfoCapacity::FileName)
    int32_t FileDate = 0;     // packed DOS date and time (local); 0 none, -1 unreadable
    std::string VolumeLabel;  // 20
};

// Capacities of the record's texts, in characters.
namespace InfoCapacity {
constexpr int TagId = 3;
constexpr int Title = 30;
constexpr int Artist = 30;
constexpr int Album = 30;
constexpr int Year = 4;
constexpr int Comment = 30;
// A full path on Linux may be up to PATH_MAX (4096) bytes; a shorter cut would leave a
// path that names another file, and a tag could then be written to the wrong file.
constexpr int FileName = 4095;
constexpr int VolumeLabel = 20;
} // namespace InfoCapacity
