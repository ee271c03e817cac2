// links: MpegInfo
// The cost of DecodeHeader per word over a large buffer of random words, beside a loop
// that only reads the same words. The frame search decodes once per byte of a file, so
// the ratio of the two (DecodeHeader / ReadOnly) is what a search pays for decoding.
// The "Sync" pair uses words that all carry the sync bits, the worst case.
#include "MpegInfo/FrameHeader.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

const std::vector<uint32_t>& Words(bool allSync)
{
    static const auto make = [](bool sync) {
        std::vector<uint32_t> words(1u << 22);
        std::mt19937 random(20261215);
        for (uint32_t& word : words)
            word = static_cast<uint32_t>(random()) | (sync ? 0xFFE00000u : 0u);
        return words;
    };
    static const std::vector<uint32_t> random = make(false);
    static const std::vector<uint32_t> sync = make(true);
    return allSync ? sync : random;
}

void ReadOnly(benchmark::State& state)
{
    const std::vector<uint32_t>& words = Words(state.range(0) != 0);
    for (auto _ : state)
        for (uint32_t word : words)
            benchmark::DoNotOptimize(word);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}

void Decode(benchmark::State& state)
{
    const std::vector<uint32_t>& words = Words(state.range(0) != 0);
    TMPEGFileInfo info;
    info.FileLength = 4000000;
    info.FileDate = 1;
    for (auto _ : state)
        for (uint32_t word : words) {
            bool valid = DecodeHeader(word, info);
            benchmark::DoNotOptimize(valid);
        }
    benchmark::DoNotOptimize(info);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}

} // namespace

BENCHMARK(ReadOnly)->Arg(0)->ArgName("Sync")->Unit(benchmark::kMillisecond);
BENCHMARK(Decode)->Arg(0)->ArgName("Sync")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOnly)->Arg(1)->ArgName("Sync")->Unit(benchmark::kMillisecond);
BENCHMARK(Decode)->Arg(1)->ArgName("Sync")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
