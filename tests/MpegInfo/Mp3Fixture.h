#pragma once
// Small MP3 files built from header words in a temporary folder, removed afterwards, and
// a test that reads them quietly.
#include "MpegInfo/Hooks.h"
#include "MpegInfo/TMPEGAudio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class TTempFolder {
public:
    TTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvastra-mpeg-XXXXXX").string();
        Path = ::mkdtemp(pattern.data());
    }
    ~TTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::string File(const std::string& name) const { return (Path / name).string(); }
    std::filesystem::path Path;
};

// A frame of `length` bytes: the header word (first byte most significant), then zeros.
inline std::string Frame(uint32_t word, std::size_t length)
{
    std::string frame(length, '\0');
    frame[0] = static_cast<char>(word >> 24);
    frame[1] = static_cast<char>(word >> 16);
    frame[2] = static_cast<char>(word >> 8);
    frame[3] = static_cast<char>(word);
    return frame;
}

// MPEG 1 layer III, 128 kbit/s, 44100 Hz, joint stereo: frames of 417 bytes.
constexpr uint32_t Word128k = 0xFFFB9064;
constexpr std::size_t Length128k = 417;

inline std::string Frames(int count, uint32_t word = Word128k, std::size_t length = Length128k)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += Frame(word, length);
    return out;
}

// A 128-byte ID3v1 block with the given texts (bytes as stored), genre and track.
inline std::string TagBlock(const std::string& title, const std::string& artist, uint8_t genre = 17, uint8_t track = 0,
                            const std::string& marker = "TAG")
{
    std::string block(128, '\0');
    block.replace(0, 3, marker);
    block.replace(3, title.size(), title);
    block.replace(33, artist.size(), artist);
    block.replace(93, 4, "1998");
    block[126] = static_cast<char>(track);
    block[127] = static_cast<char>(genre);
    return block;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads files of its own temporary folder with no open-error handler, so that a failed
// read gives its result code instead of asking. A test may install the message pump or
// the open-error prompt: both are removed when it ends.
class TQuietReadTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetOpenErrorPrompt(nullptr);
        SetMessagePump(nullptr);
    }

    // Writes `bytes` as file `name` and reads it; returns the result of ReadData.
    int32_t Read(const std::string& bytes, const std::string& name = "song.mp3")
    {
        WriteBytes(Folder.File(name), bytes);
        return ReadPath(Folder.File(name));
    }
    int32_t ReadPath(const std::string& path)
    {
        Audio.SetOnOpenError(nullptr);
        Audio.SetAutoRead(false);
        Audio.SetFileName(path);
        return Audio.ReadData();
    }

    TTempFolder Folder;
    TMPEGAudio Audio;
};
