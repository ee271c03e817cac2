// The words "-" and "--" on the program's command line: "-" is a folder of that name (no
// option), "--" ends the options once, and a "--" after it is a folder too.
#include "Form1/ProgramArgs.h"

#include <gtest/gtest.h>

TEST(ProgramArgsDash, ADashIsAFolderAndADoubleDashEndsTheOptionsOnce)
{
    struct TCase {
        std::vector<const char*> Words;
        std::vector<std::string> Folders;
        bool OneFileSystem = false;
        bool Help = false;
    };
    const TCase cases[] = {
        {{"-"}, {"-"}},       {{"-x", "-", "/a"}, {"-", "/a"}, true}, {{"-", "--help"}, {"-"}, false, true},
        {{"--", "-"}, {"-"}}, {{"--", "--", "-x"}, {"--", "-x"}},     {{"/a", "--", "--help"}, {"/a", "--help"}},
    };
    for (const TCase& c : cases) {
        std::vector<char*> argv{const_cast<char*>("kvastra")};
        for (const char* word : c.Words)
            argv.push_back(const_cast<char*>(word));
        const TProgramArgs args = ParseProgramArgs(static_cast<int>(argv.size()), argv.data());
        const std::string words = ::testing::PrintToString(c.Words);
        EXPECT_EQ(args.Error, "") << words;
        EXPECT_EQ(args.Folders, c.Folders) << words;
        EXPECT_EQ(args.ScanOptions.OneFileSystem, c.OneFileSystem) << words;
        EXPECT_EQ(args.Help, c.Help) << words;
    }
}
