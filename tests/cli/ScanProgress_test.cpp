// The progress line of a long scan: its text, cut to the terminal; none off a terminal.
#include "CliRun.h"
#include "Mp3Fixture.h"
#include "ScanProgress.h"

#include <gtest/gtest.h>

TEST(ScanProgress, LineShowsEntriesBytesAndTheFolderCutToTheWidth)
{
    EXPECT_EQ(TScanProgress::Line(12, 5242880, "/music/Kväll/", 80), "12 entries, 5.0 MB: /music/Kväll/");
    EXPECT_EQ(TScanProgress::Line(3, 3LL << 30, "/", 80), "3 entries, 3.00 GB: /");
    // Cut by characters, never inside one, with the last column left free.
    EXPECT_EQ(TScanProgress::Line(1, 0, "/ääää/", 25), "1 entries, 0.0 MB: /ääää");
    EXPECT_EQ(TScanProgress::Line(1, 0, "/x/", 1), "");

    // Standard error is no terminal here: nothing is drawn.
    TTempFolder dir, scratch;
    WriteBytes(dir.File("a"), "abc");
    const TCliRun run = RunCli({"tree", dir.Path.string(), "-o", scratch.File("out")}, scratch.File("err"));
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
}
