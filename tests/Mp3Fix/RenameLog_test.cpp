/*
 * Takes a rename record to text and back at three levels: single fields through the escaping,
 * whole lines, and a log file that one object starts and another adds to. The same awkward name
 * goes through each level, so a byte lost in escaping shows in all of them. The last test tries
 * paths that hold no log, where opening an MP3 must leave its bytes alone.
 */
#include "Mp3Fix/RenameLog.h"

#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Every byte but NUL in a path, with the awkward ones side by side.
std::string AwkwardName()
{
    // \xc3 before "(" is a lead byte without its continuation, and \xe2\x82 are the first two of
    // the three bytes of "€": neither is a whole character.
    std::string name = "new\nline\ttab\\back\rcr \xff\xfe\xc3(\xe2\x82 Öst €.mp3";
    for (int byte = 1; byte < 256; ++byte)
        name += static_cast<char>(byte);
    return name;
}

TEST(RenameLog, FieldsKeepEveryByte)
{
    const std::string name = AwkwardName();
    const std::string field = EscapeLogField(name);
    // The length 4 is given because a plain C string would end at the NUL and leave it out of the
    // set.
    EXPECT_EQ(field.find_first_of(std::string("\t\n\r\0", 4)), std::string::npos) << field;
    EXPECT_EQ(UnescapeLogField(field), name);
    // Readable where it can be: well-formed UTF-8 and printable ASCII stay as they are.
    EXPECT_EQ(EscapeLogField("Öst €\\\t\n\x7f\xff"), "Öst €\\\\\\t\\n\\x7f\\xff");
}

TEST(RenameLog, FieldsOfAnotherFormAreRefused)
{
    for (const std::string bad : {"a\\", "a\\q", "\\x4", "\\x4g", "\\xg4", "a\tb", "a\nb"})
        EXPECT_FALSE(UnescapeLogField(bad)) << bad;
    EXPECT_EQ(UnescapeLogField("\\x41\\X"), std::nullopt);
    // An escape takes exactly two hex digits, so the B after \x41 is a letter of its own.
    EXPECT_EQ(UnescapeLogField("\\x41B"), "AB");
}

TEST(RenameLog, LinesReadBackExactly)
{
    const TLoggedRename rename{"/m/" + AwkwardName(), "/m/a - b.mp3", 4096, 1767225600, 5, 2049, 18446744073709551615u};
    const std::string line = RenameLogLine(rename);
    ASSERT_TRUE(line.ends_with('\n'));
    // The name holds newlines of its own; only the ending one may stay raw, or the log could not
    // be split into lines.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    // The inner find gives the first tab and the outer one the second, so the text compared starts
    // after both paths. 5 nanoseconds are padded to nine digits, as ".5" would read as half a
    // second.
    EXPECT_EQ(line.substr(line.find('\t', line.find('\t') + 1)),
              "\t4096\t1767225600.000000005\t2049\t18446744073709551615\n");
    EXPECT_EQ(ParseRenameLogLine(std::string_view(line).substr(0, line.size() - 1)), rename);

    for (const std::string bad :
         {"", "/a\t/b\t1\t2.000000000\t3", "/a\t/b\t1\t2.000000000\t3\t4\t5", "/a\t/b\t-1\t2.000000000\t3\t4",
          "/a\t/b\t1\t2.5\t3\t4", "/a\t/b\t1\t2\t3\t4", "/a\t/b\tx\t2.000000000\t3\t4", "\t/b\t1\t2.000000000\t3\t4",
          "/a\\q\t/b\t1\t2.000000000\t3\t4"})
        EXPECT_FALSE(ParseRenameLogLine(bad)) << bad;
}

TEST(RenameLog, AFileOfLinesAddedToAndReadBack)
{
    TTempFolder dir;
    const std::string path = dir.File("renames.log");
    const TLoggedRename first{"/m/" + AwkwardName(), "/m/x.mp3", 1, 2, 3, 4, 5};
    const TLoggedRename second{"/m/a_b.mp3", "/m/a b.mp3", 6, 7, 8, 9, 10};
    {
        TRenameLog log;
        ASSERT_EQ(log.Open(path), "");
        EXPECT_EQ(ReadBytes(path), std::string(RenameLogHeader) + "\n"); // on the disk before any rename
        ASSERT_EQ(log.Append(first), "");
    }
    {
        TRenameLog log; // a second batch adds to the log
        ASSERT_EQ(log.Open(path), "");
        ASSERT_EQ(log.Append(second), "");
    }
    TRenameLogRead read = ReadRenameLog(path);
    EXPECT_EQ(read.Renames, (std::vector<TLoggedRename>{first, second}));
    EXPECT_TRUE(read.Errors.empty());

    // A line cut short by a crash and a line of another form are named and left out.
    WriteBytes(path, ReadBytes(path) + "garbage\n" + RenameLogLine(second).substr(0, 12));
    read = ReadRenameLog(path);
    EXPECT_EQ(read.Renames, (std::vector<TLoggedRename>{first, second}));
    EXPECT_EQ(read.Errors, (std::vector<std::string>{"line 4 is no logged rename; left out",
                                                     "line 5 is no logged rename; left out"}));
}

TEST(RenameLog, WhatIsNoLogIsNeitherWrittenNorRead)
{
    TTempFolder dir;
    WriteBytes(dir.File("song.mp3"), Frames(2));
    TRenameLog log;
    EXPECT_NE(log.Open(dir.File("song.mp3")).find("not a rename log"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir.File("song.mp3")), Frames(2));
    EXPECT_TRUE(ReadRenameLog(dir.File("song.mp3")).Unreadable);

    // A FIFO neither blocks the open nor is taken for a log.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    TRenameLog fifo;
    EXPECT_EQ(fifo.Open(dir.File("fifo")), "not a regular file");
    EXPECT_TRUE(ReadRenameLog(dir.File("fifo")).Unreadable);

    const TRenameLogRead missing = ReadRenameLog(dir.File("missing.log"));
    EXPECT_TRUE(missing.Unreadable);
    EXPECT_EQ(missing.Errors, std::vector<std::string>{"No such file or directory"});
}

} // namespace
