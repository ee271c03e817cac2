/*
 * Tests batch renaming of MP3 files in a temporary folder. PlanBatch gives each file a new name or
 * a refusal without changing the disk. ApplyBatch then takes that plan, with the same request, and
 * reports each result to a listener. A plan can grow stale between the two calls, so ApplyBatch
 * has to notice a file that changed meanwhile. When a log is passed, the renames that gave a file
 * another name can be read back from it with ReadRenameLog and reversed with UndoRename.
 */
#include "Mp3Fix/BatchRename.h"
#include "Mp3Fix/RenameLog.h"
#include "Mp3Fix/RenameUndo.h"

#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

// The files of a folder tree and their bytes, to show what a batch did and did not touch.
std::map<std::string, std::string> Contents(const fs::path& root)
{
    std::map<std::string, std::string> files;
    // Folders are walked into but get no entry of their own: "sub/a-b.mp3" counts, "sub" does not.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = ReadBytes(entry.path().string());
    return files;
}

// Keeps what ApplyBatch reports, in order of arrival, so a test can compare both the results and
// their sequence. A done entry holds the full old path but only the bare new name.
class TRecorded final : public TBatchListener {
public:
    std::vector<std::string> Done;
    std::vector<std::string> Failures;
    void Renamed(const TBatchItem& item) override { Done.push_back(item.Path + " -> " + item.NewName); }
    void Failed(const std::string& file, const std::string& why) override { Failures.push_back(file + ": " + why); }
};

// Maps each refused file to its reason and leaves out the items that may go ahead. The key is the
// bare file name, so two refused files of the same name in different folders would share one
// entry.
std::map<std::string, std::string> Refusals(const std::vector<TBatchItem>& plan)
{
    std::map<std::string, std::string> refused;
    for (const TBatchItem& item : plan)
        if (!item.Refusal.empty())
            refused[fs::path(item.Path).filename().string()] = item.Refusal;
    return refused;
}

// Gives each test its own temporary folder with a subfolder "sub", which serves both as a second
// place for equal names and as a path that is no regular file.
class BatchRename : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(Dir.Path / "sub"); }
    // Writes two MPEG frames, followed by the tag if one is given, and returns the full path.
    // Without a tag the planned name comes from the file name ("a_b.mp3" gives "a b.mp3"); with
    // one it comes from artist and title.
    std::string Mp3(const std::string& name, const std::string& tag = "")
    {
        WriteBytes(Dir.File(name), Frames(2) + tag);
        return Dir.File(name);
    }
    TTempFolder Dir;
};

TEST_F(BatchRename, OneNameForTwoFilesOrANameThatExistsIsRefusedAndTheOthersGoAhead)
{
    WriteBytes(Dir.File("c - d.mp3"), "not in the batch");
    const std::vector<std::string> files = {
        Mp3("a-b.mp3"),     Mp3("a_-_b.mp3"),      // both would be "a - b.mp3"
        Mp3("c-d.mp3"),                            // "c - d.mp3" exists
        Mp3("e - f.mp3"),   Mp3("e-f.mp3"),        // the first keeps "e - f.mp3", so the second cannot have it
        Mp3("g_h.mp3"),     Dir.File("./g_h.mp3"), // one file given twice is renamed once
        Mp3("sub/a-b.mp3"),                        // "a - b.mp3" in another folder
        Dir.File("sub"),    Dir.File("gone.mp3"),
    };
    const std::string before = ReadBytes(Dir.File("c - d.mp3"));
    const std::vector<TBatchItem> plan = PlanBatch(files, {});
    // Ten paths give nine items: "./g_h.mp3" is the same file as "g_h.mp3", while refused paths
    // stay in the plan.
    EXPECT_EQ(plan.size(), files.size() - 1);
    // When two files want one name, both are refused and each reason names the other file, so
    // neither wins by its place in the list.
    const std::map<std::string, std::string> expected = {
        {"a-b.mp3", "would get the name \"a - b.mp3\", as would " + Dir.File("a_-_b.mp3")},
        {"a_-_b.mp3", "would get the name \"a - b.mp3\", as would " + Dir.File("a-b.mp3")},
        {"c-d.mp3", "a file named \"c - d.mp3\" exists already"},
        {"e-f.mp3", "a file named \"e - f.mp3\" exists already"},
        {"sub", "not a regular file"},
        {"gone.mp3", "No such file or directory"},
    };
    EXPECT_EQ(Refusals(plan), expected);
    EXPECT_EQ(Contents(Dir.Path).size(), 8u); // planning changes nothing

    TRecorded recorded;
    // Refused items are skipped without being reported as failures, so the batch still counts as
    // successful.
    EXPECT_TRUE(ApplyBatch(plan, {}, nullptr, "", recorded));
    EXPECT_TRUE(recorded.Failures.empty());
    // A file that already has its planned name is reported as renamed too, as "e - f.mp3" is here.
    EXPECT_EQ(recorded.Done,
              (std::vector<std::string>{Dir.File("e - f.mp3") + " -> e - f.mp3", Dir.File("g_h.mp3") + " -> g h.mp3",
                                        Dir.File("sub/a-b.mp3") + " -> a - b.mp3"}));
    for (const char* name : {"a-b.mp3", "a_-_b.mp3", "c-d.mp3", "e-f.mp3", "g h.mp3", "sub/a - b.mp3"})
        EXPECT_TRUE(fs::exists(Dir.File(name))) << name;
    EXPECT_EQ(ReadBytes(Dir.File("c - d.mp3")), before);
}

TEST_F(BatchRename, APortableNameIsPlannedAndTheTagKeepsTheRealTexts)
{
    const std::string file = Mp3("x.mp3", TagBlock("Why? / Because", "AC/DC"));
    // Without the portable option a "/" from the tag makes the name impossible, and the refusal
    // quotes the name in full.
    EXPECT_EQ(Refusals(PlanBatch({file}, {})).at("x.mp3"),
              "the new name \"AC/DC - Why? / Because.mp3\" cannot be a file name (empty, \".\", \"..\", or holding "
              "\"/\"); --portable replaces a \"/\"");
    TRenameRequest portable;
    portable.Portable = true;
    portable.Split = true;
    const std::vector<TBatchItem> plan = PlanBatch({file}, portable);
    ASSERT_EQ(plan.size(), 1u);
    // Each "/" and "?" turns into one underscore and the blanks stay, so "Why? / Because" becomes
    // "Why_ _ Because".
    EXPECT_EQ(plan[0].NewName, "AC_DC - Why_ _ Because.mp3");
    TRecorded recorded;
    ASSERT_TRUE(ApplyBatch(plan, portable, nullptr, "", recorded)) << recorded.Failures.front();
    // A fresh reader takes the texts from the renamed file itself, which shows that the
    // underscores went into the name only.
    TMPEGAudio check;
    check.SetOnOpenError(nullptr);
    check.SetFileName(Dir.File("AC_DC - Why_ _ Because.mp3"));
    EXPECT_EQ(check.Artist(), "AC/DC");
    EXPECT_EQ(check.Title(), "Why? / Because");
}

TEST_F(BatchRename, AFileWhoseTagChangedAfterThePlanIsLeftAlone)
{
    const std::string file = Mp3("x.mp3", TagBlock("Title", "Artist"));
    const std::vector<TBatchItem> plan = PlanBatch({file, Mp3("a_b.mp3")}, {});
    // The tag changes after planning, so the planned "Artist - Title.mp3" no longer matches what
    // the file would be called now.
    WriteBytes(file, Frames(2) + TagBlock("Other", "Artist"));
    TRecorded recorded;
    EXPECT_FALSE(ApplyBatch(plan, {}, nullptr, "", recorded));
    EXPECT_EQ(recorded.Failures, std::vector<std::string>{file + ": changed since it was read (its new name would "
                                                                 "now be \"Artist - Other.mp3\"); left as it is"});
    EXPECT_EQ(ReadBytes(file), Frames(2) + TagBlock("Other", "Artist"));
    // A stale file fails alone: the batch returns false, yet the file after it is still renamed.
    EXPECT_TRUE(fs::exists(Dir.File("a b.mp3")));
}

TEST_F(BatchRename, EachDoneRenameIsLoggedAndUndone)
{
    const std::vector<std::string> files = {Mp3("a_b.mp3"), Mp3("c-d.mp3"), Mp3("e - f.mp3"), Mp3("sub/g_h.mp3")};
    const std::string logPath = Dir.File("renames.log");
    TRenameLog log;
    ASSERT_EQ(log.Open(logPath), "");
    TRecorded recorded;
    ASSERT_TRUE(ApplyBatch(PlanBatch(files, {}), {}, &log, logPath, recorded));
    const TRenameLogRead read = ReadRenameLog(logPath);
    ASSERT_EQ(read.Renames.size(), 3u); // "e - f.mp3" keeps its name: nothing to undo
    EXPECT_EQ(read.Renames[0].OldPath, Dir.File("a_b.mp3"));
    EXPECT_EQ(read.Renames[0].NewPath, Dir.File("a b.mp3"));
    EXPECT_EQ(read.Renames[2].NewPath, Dir.File("sub/g h.mp3"));
    // The logged size is that of the file as it stands after the batch, not a size taken at
    // planning.
    EXPECT_EQ(read.Renames[2].Size, static_cast<int64_t>(fs::file_size(Dir.File("sub/g h.mp3"))));

    // Undoing runs from the newest rename to the oldest, so that a name taken by a later rename is
    // free again before an earlier one needs it.
    for (auto rename = read.Renames.rbegin(); rename != read.Renames.rend(); ++rename)
        EXPECT_TRUE(UndoRename(*rename, false).Ok) << rename->NewPath;
    for (const char* name : {"a_b.mp3", "c-d.mp3", "e - f.mp3", "sub/g_h.mp3"})
        EXPECT_TRUE(fs::exists(Dir.File(name))) << name;
}

// A log that cannot take another line (here: the file size limit reached) stops the batch
// at the rename that could not be logged: it is named, the files after it are left alone,
// and the log holds whole lines of the renames before it, nothing of that one.
TEST_F(BatchRename, ALogThatCannotBeWrittenStopsTheBatch)
{
    // Small files, so that their tags fit below the limit.
    std::vector<std::string> files;
    for (const char* name : {"a_b.mp3", "c_d.mp3", "e_f.mp3"}) {
        WriteBytes(Dir.File(name), "x");
        files.push_back(Dir.File(name));
    }
    const std::vector<TBatchItem> plan = PlanBatch(files, {});
    const std::string logPath = Dir.File("renames.log");
    TRenameLog log;
    ASSERT_EQ(log.Open(logPath), "");

    // Room for what Open left in the log plus one line. "a_b.mp3" and "a b.mp3" are equally long,
    // so the line for the old name twice is a fair measure. The 30 spare bytes cover small
    // differences, such as more digits in the size, but not a second line. The facts are taken
    // now, while the file still has its old name.
    const std::size_t limit = fs::file_size(logPath) + RenameLogLine(*RenameFacts(files[0], files[0])).size() + 30;
    ASSERT_GT(limit, 1u + 128); // the tag writes stay below it
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered; with the hard limit kept, the process may raise it again
    // afterwards.
    const rlimit small{limit, old.rlim_max};
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, the "File
    // too large" expected below.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    TRecorded recorded;
    const bool ok = ApplyBatch(plan, {}, &log, logPath, recorded);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the signal handler belong to the whole process, so both are put back before
    // any check can leave the test.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    ASSERT_EQ(recorded.Failures.size(), 1u);
    EXPECT_EQ(recorded.Failures[0], logPath + ": File too large; the rename of " + Dir.File("c_d.mp3") + " to " +
                                        Dir.File("c d.mp3") + " is not logged; the files after it are left alone");
    EXPECT_TRUE(fs::exists(Dir.File("e_f.mp3")));
    const TRenameLogRead read = ReadRenameLog(logPath);
    EXPECT_TRUE(read.Errors.empty());
    ASSERT_EQ(read.Renames.size(), 1u);
    EXPECT_EQ(read.Renames[0].NewPath, Dir.File("a b.mp3"));
}

} // namespace
