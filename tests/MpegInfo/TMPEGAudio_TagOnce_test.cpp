// A held file (HoldFile) is the one read and the one tagged, even when another file is renamed
// over its name between the read and the write: the tag then lands in the file that was read,
// with that file's album, comment and genre, and the file now under the name is not touched.
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

std::string WithAlbum(std::string block, const std::string& album)
{
    block.replace(63, album.size(), album);
    return block;
}

class TagOnceTest : public TQuietReadTest {};

TEST_F(TagOnceTest, AFileRenamedOverTheNameDuringTheReadIsNeitherReadNorChanged)
{
    // The garbage in front makes the frame search pump messages: the rename happens there,
    // while the file is being read.
    const std::string read =
        std::string(1000, '\0') + Frames(10) + WithAlbum(TagBlock("Old", "Someone", 17), "First Album");
    const std::string replacement = Frames(10) + WithAlbum(TagBlock("Other", "Else", 80), "Second Album");
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "RemoveTag" : "WriteTag");
        const std::string path = Folder.File("song.mp3");
        const std::string kept = Folder.File(remove ? "kept-remove.mp3" : "kept-write.mp3");
        const std::string incoming = Folder.File("incoming.mp3");
        WriteBytes(path, read);
        WriteBytes(incoming, replacement);
        std::filesystem::create_hard_link(path, kept); // the file read, after the rename
        bool renamed = false;
        SetMessagePump([&] {
            if (!renamed)
                renamed = std::rename(incoming.c_str(), path.c_str()) == 0;
        });

        Audio.SetOnOpenError(nullptr);
        Audio.SetAutoRead(false);
        ASSERT_EQ(Audio.HoldFile(path), 0);
        Audio.SetFileName(path); // the same name keeps the file held
        ASSERT_EQ(Audio.ReadData(), 0);
        SetMessagePump(nullptr);
        ASSERT_TRUE(renamed);
        EXPECT_EQ(Audio.Info().Album, "First Album") << "the analysis of the file read";
        EXPECT_EQ(Audio.Info().Genre, 17);

        Audio.SetArtist("New Artist");
        ASSERT_EQ(remove ? Audio.RemoveTag() : Audio.WriteTag(), 0);
        EXPECT_TRUE(Audio.CloseHeldFile());
        EXPECT_TRUE(ReadBytes(path) == replacement) << "the file renamed over the name is not touched";
        const std::string after = ReadBytes(kept);
        if (remove) {
            EXPECT_TRUE(after == read.substr(0, read.size() - 128)) << "the tag cut off the file read";
        } else {
            ASSERT_EQ(after.size(), read.size());
            EXPECT_TRUE(after.substr(0, read.size() - 128) == read.substr(0, read.size() - 128));
            const std::string tag = after.substr(after.size() - 128);
            EXPECT_EQ(tag.substr(33, 10), "New Artist");
            EXPECT_EQ(tag.substr(63, 11), "First Album") << "the album of the file read";
            EXPECT_EQ(static_cast<uint8_t>(tag[127]), 17) << "its genre";
        }
        std::filesystem::remove(path);
    }
}

// Without a file to hold nothing is held, and the operations go by name as before.
TEST_F(TagOnceTest, AFileThatCannotBeHeldIsNotHeld)
{
    EXPECT_EQ(Audio.HoldFile(Folder.File("missing.mp3")), -1);
    EXPECT_FALSE(Audio.HoldsFile());
    EXPECT_EQ(Audio.HoldFile(Folder.Path.string()), -1) << "a folder";
    EXPECT_FALSE(Audio.HoldsFile());
    WriteBytes(Folder.File("song.mp3"), Frames(4));
    EXPECT_EQ(Audio.HoldFile(Folder.File("song.mp3")), 0);
    EXPECT_TRUE(Audio.HoldsFile());
    Audio.SetAutoRead(false);
    Audio.SetFileName(Folder.File("other.mp3"));
    EXPECT_FALSE(Audio.HoldsFile()) << "another name lets go";
    EXPECT_TRUE(Audio.CloseHeldFile());
}

} // namespace
