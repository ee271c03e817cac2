// The kinds of file: libraries by their names, executables by their mode, and data that
// stays data on a file system that marks every file executable.
#include "Treemap/FileKind.h"
#include "Treemap/TreemapColours.h"

#include <gtest/gtest.h>

#include <set>

#include <sys/stat.h>

TEST(FileKind, ProgramsByModeAndByNameEnding)
{
    constexpr uint32_t File = S_IFREG | 0644, Executable = S_IFREG | 0755, OwnerOnly = S_IFREG | 0700;
    const struct {
        const char* Name;
        uint32_t Mode;
        TFileKind Kind;
    } cases[] = {
        {"libx.so", File, TFileKind::Program},
        {"libx.so.6", File, TFileKind::Program},
        {"libx.so.6.0.1", File, TFileKind::Program},
        {"LIBX.SO", File, TFileKind::Program},
        {"x.a", File, TFileKind::Program},
        {"x.o", File, TFileKind::Program},
        {"libx.so.6", 0, TFileKind::Program},          // no facts: the name alone
        {"configure", Executable, TFileKind::Program}, // a script without an ending
        {"install.sh", OwnerOnly, TFileKind::Program},
        {"install.sh", File, TFileKind::SourceCode},
        {"tool", S_IFREG | 0645, TFileKind::Program}, // others' bit alone
        {"x.so.txt", File, TFileKind::Document},
        {"x.so.6a", File, TFileKind::Other},
        {"libx.so.", File, TFileKind::Other},
        {"libx.so..6", File, TFileKind::Other},
        {".so.6", File, TFileKind::Other},
        {"README", File, TFileKind::Other},
        {"song.mp3", Executable, TFileKind::Audio}, // a FAT stick: every file has x bits
        {"photo.jpg", Executable, TFileKind::Image},
        {"bin", S_IFDIR | 0755, TFileKind::Other},     // a folder is no program
        {"python3", S_IFLNK | 0777, TFileKind::Other}, // nor a link, whatever it points to
        {"fifo", S_IFIFO | 0777, TFileKind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KindOfEntry(c.Name, c.Mode), c.Kind) << c.Name << " " << std::oct << c.Mode;
}

TEST(FileKind, EveryKindHasItsOwnNameAndColour)
{
    std::set<std::string_view> names;
    std::set<std::string> colours;
    for (int kind = 0; kind < FileKindCount; ++kind) {
        names.insert(FileKindName(TFileKind(kind)));
        colours.insert(KindColour(TFileKind(kind)).Hex());
    }
    EXPECT_EQ(names.size(), size_t(FileKindCount));
    EXPECT_EQ(colours.size(), size_t(FileKindCount));
    EXPECT_FALSE(colours.contains(FolderColour().Hex()));
    EXPECT_EQ(FileKindName(TFileKind::Program), "Program");
    EXPECT_EQ(FileKindName(TFileKind::Other), "Övrigt");
}
