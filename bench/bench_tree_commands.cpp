// links: Dirdelf
// "Alfabetisera", "- *.mp3" and the save on a tree of 1,000,000 nodes against the same
// command on 100,000 nodes of the same shape (about one node in ten an MP3 file). Target:
// each ratio below 12, that is close to linear; a walk by index that restarts from the
// root would give about 100.
#include "RatioReporter.h"
#include "SyntheticTree.h"

#include "Dirdelf/TreeCommands.h"

#include <cstdio>

namespace {

template <class Command> void Run(benchmark::State& state, Command command)
{
    const int nodes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<TTreeModel>();
        BuildSyntheticTree(*tree, nodes);
        state.ResumeTiming();
        command(*tree);
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}

void Alfabetisera(benchmark::State& state)
{
    Run(state, [](TTreeModel& tree) { AlfabetiseraTree(tree); });
}

void DropMp3(benchmark::State& state)
{
    Run(state, [](TTreeModel& tree) { DeleteMp3Nodes(tree); });
}

void Save(benchmark::State& state)
{
    Run(state, [](TTreeModel& tree) { tree.SaveToFile("/tmp/kvastra-bench-save.txt"); });
}

} // namespace

int main(int argc, char** argv)
{
    for (auto [name, fn] : {std::pair{"Alfabetisera", &Alfabetisera}, {"DropMp3", &DropMp3}, {"Save", &Save}})
        benchmark::RegisterBenchmark(name, fn)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"Alfabetisera", "DropMp3", "Save"})
        std::printf(
            "%s: 1,000,000 nodes / 100,000 nodes: %.2f (target below 12)\n", name,
            reporter.Ratio(std::string(name) + "/1000000/iterations:3", std::string(name) + "/100000/iterations:3"));
    std::remove("/tmp/kvastra-bench-save.txt");
    return 0;
}
