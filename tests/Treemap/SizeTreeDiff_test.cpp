// The changes between two size trees: matched by name, the largest change of each folder
// first, folders listed only for what changed in or below them, whole subtrees that
// appeared or went, a file that became a folder, and a tree of any depth.
#include "SizeTreeText.h"

#include "Treemap/SizeTreeDiff.h"

#include <gtest/gtest.h>

namespace {

// A change per word: TABs for its depth, the delta with its sign, the name, "+" for an
// entry that appeared and "-" for one that went: "\t+3 f", "-5 gone-".
std::vector<std::string> Words(const std::vector<TSizeChange>& changes)
{
    std::vector<std::string> words;
    for (const TSizeChange& c : changes) {
        const int64_t delta = c.Delta();
        words.push_back(std::string(static_cast<size_t>(c.Depth), '\t') + (delta > 0 ? "+" : "") +
                        std::to_string(delta) + " " + c.Name +
                        (c.State == TSizeChange::Appeared ? "+"
                         : c.State == TSizeChange::Gone   ? "-"
                                                          : ""));
    }
    return words;
}

std::vector<std::string> Diff(const std::string& before, const std::string& after)
{
    return Words(DiffSizeTrees(SizeTreeFromText(before), SizeTreeFromText(after)));
}

using TWords = std::vector<std::string>;

TEST(SizeTreeDiff, ChangesInTheirOrder)
{
    struct TCase {
        const char* Before;
        const char* After;
        TWords Changes;
    };
    const TCase cases[] = {
        // Nothing changed: the root alone.
        {"{a:1 b{c:2}}", "{a:1 b{c:2}}", {"0 root"}},
        // The largest change first, by its size whichever its sign; equal ones by name.
        {"{a:10 b:10 c:10 d:1}", "{a:13 b:2 c:7 d:1}", {"-8 root", "\t-8 b", "\t+3 a", "\t-3 c"}},
        // Appeared and went, with their whole subtrees.
        {"{old{x:4 y{z:1}} k:1}",
         "{k:1 fresh{n:2}}",
         {"-3 root", "\t-5 old-", "\t\t-4 x-", "\t\t-1 y-", "\t\t\t-1 z-", "\t+2 fresh+", "\t\t+2 n+"}},
        // A folder that kept its size is listed for what moved inside it, and only then.
        {"{s{p:2 q:0} t{u:1}}", "{s{r:2 q:0} t{u:1}}", {"0 root", "\t0 s", "\t\t-2 p-", "\t\t+2 r+"}},
        // A file that became a folder of the same name: one went, another appeared.
        {"{x:5}", "{x{y:5}}", {"0 root", "\t-5 x-", "\t+5 x+", "\t\t+5 y+"}},
        // A folder's own size (its total above its children's) counts in its change.
        {"{d{f:1=4}}", "{d{f:1=9}}", {"+5 root", "\t+5 d"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Diff(c.Before, c.After), c.Changes) << c.Before << " -> " << c.After;
}

TEST(SizeTreeDiff, RootsMatchWhateverTheirNamesAndNamesTwiceMatchOnce)
{
    TSizeTree before, after;
    before.OpenFolder("/old/path/");
    before.AddFile("a", 1);
    before.AddFile("a", 2);
    before.CloseFolder();
    after.OpenFolder("/new/path/");
    after.AddFile("a", 1);
    after.CloseFolder();
    EXPECT_EQ(Words(DiffSizeTrees(before, after)), (TWords{"-2 /new/path/", "\t-2 a-"}));
}

TEST(SizeTreeDiff, ADeepTreeCostsNoThreadStack)
{
    // A chain of folders far deeper than a thread's stack could recurse, one file at its end.
    constexpr int depth = 300000;
    TSizeTree before, after;
    for (TSizeTree* tree : {&before, &after}) {
        tree->OpenFolder("/");
        for (int i = 0; i < depth; ++i)
            tree->OpenFolder("d");
        tree->AddFile("f", tree == &before ? 1 : 2);
        tree->CloseAll();
    }
    const std::vector<TSizeChange> changes = DiffSizeTrees(before, after);
    ASSERT_EQ(changes.size(), static_cast<size_t>(depth) + 2);
    EXPECT_EQ(changes.back().Depth, depth + 1);
    EXPECT_EQ(changes.back().Delta(), 1);
}

TEST(SizeTreeDiff, SmallChangesDroppedTheirHoldersKept)
{
    struct TCase {
        const char* Before;
        const char* After;
        uint64_t Least;
        TWords Changes;
    };
    const TCase cases[] = {
        // A folder whose own change is below the bound stays as the holder of a larger one;
        // the small changes beside it go, whatever their sign.
        {"{d{big:10 small:5} e:7}", "{d{big:30 small:0} e:8}", 10, {"+16 root", "\t+15 d", "\t\t+20 big"}},
        {"{d{big:10 small:5} e:7}", "{d{big:30 small:0} e:8}", 16, {"+16 root", "\t+15 d", "\t\t+20 big"}},
        // A folder of the same size holding a moved file: kept while the move is large enough.
        {"{s{p:20} t:1}", "{s{r:20} t:2}", 20, {"+1 root", "\t0 s", "\t\t-20 p-", "\t\t+20 r+"}},
        // Nothing large enough: the root alone, even when it changed more than the bound.
        {"{a:1 b:1}", "{a:2 b:2}", 2, {"+2 root"}},
        // A whole subtree that went: its small entries go, the folder holding a large one stays.
        {"{old{x:40 y{z:1 w:30}}}", "{}", 30, {"-71 root", "\t-71 old-", "\t\t-40 x-", "\t\t-31 y-", "\t\t\t-30 w-"}},
    };
    for (const TCase& c : cases) {
        std::vector<TSizeChange> changes = DiffSizeTrees(SizeTreeFromText(c.Before), SizeTreeFromText(c.After));
        DropSmallChanges(changes, c.Least);
        EXPECT_EQ(Words(changes), c.Changes) << c.Before << " -> " << c.After << " at least " << c.Least;
    }
}

TEST(SizeTreeDiff, DeltasSaturate)
{
    TSizeChange change;
    change.Old = INT64_MAX;
    change.New = 0;
    EXPECT_EQ(change.Delta(), -INT64_MAX);
    change.Old = -1; // no size is negative, but the difference must not overflow
    change.New = INT64_MAX;
    EXPECT_EQ(change.Delta(), INT64_MAX);
}

} // namespace
