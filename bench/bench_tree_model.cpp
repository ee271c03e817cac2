// links: Dirdelf
// The tree model on a million nodes: a walk over every absolute index with
// GetNodeFromIndex against a walk with GetNext (target: ratio below 3; a search from the
// root per step would be far slower).
#include "RatioReporter.h"
#include "SyntheticTree.h"

#include <cstdio>

namespace {

TTreeModel& MillionTree()
{
    static TTreeModel tree;
    if (tree.Count() == 0)
        BuildSyntheticTree(tree, 1000000);
    return tree;
}

void WalkGetNext(benchmark::State& state)
{
    TTreeModel& tree = MillionTree();
    for (auto _ : state) {
        size_t bytes = 0;
        for (const TTreeNode* n = tree.GetFirstNode(); n; n = tree.GetNext(n))
            bytes += n->Text().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["nodes"] = tree.Count();
}

void WalkByIndex(benchmark::State& state)
{
    TTreeModel& tree = MillionTree();
    for (auto _ : state) {
        size_t bytes = 0;
        const int count = tree.Count();
        for (int i = 0; i < count; ++i)
            bytes += tree.GetNodeFromIndex(i)->Text().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["nodes"] = tree.Count();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("WalkGetNext", WalkGetNext)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WalkByIndex", WalkByIndex)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("(c) walk by index / walk by GetNext on 1,000,000 nodes: %.2f (target below 3)\n",
                reporter.Ratio("WalkByIndex", "WalkGetNext"));
    return 0;
}
