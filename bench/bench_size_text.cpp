// links: Dirdelf
// The per-entry work of a scan on the size texts, on a million sizes spread over every
// form of the text: writing the text (AppendSizeLabel), recording it for the folder's
// size order (TSizeOrder::SetKey, which reads it by its form) and reading it alone
// (ReadSizeText).
#include "Dirdelf/SizeLabel.h"
#include "Dirdelf/SizeOrder.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t Entries = 1000000;

// Mostly small files, some up to a few GiB, a few of terabytes.
const std::vector<int64_t>& Sizes()
{
    static const std::vector<int64_t> sizes = [] {
        std::mt19937_64 random(11);
        std::vector<int64_t> result(Entries);
        for (int64_t& bytes : result) {
            const uint64_t pick = random() % 100;
            const int bits = pick < 80 ? 20 : pick < 98 ? 33 : 42;
            bytes = static_cast<int64_t>(random() % (uint64_t{1} << bits));
        }
        return result;
    }();
    return sizes;
}

const std::vector<std::string>& SizeTexts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> result;
        result.reserve(Entries);
        for (const int64_t bytes : Sizes())
            result.push_back(SizeLabel(bytes));
        return result;
    }();
    return texts;
}

void AppendLabels(benchmark::State& state)
{
    const std::vector<int64_t>& sizes = Sizes();
    std::string label;
    for (auto _ : state) {
        size_t length = 0;
        for (const int64_t bytes : sizes) {
            label.clear();
            AppendSizeLabel(label, bytes);
            length += label.size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.counters["entries"] = static_cast<double>(sizes.size());
}

void SetKeys(benchmark::State& state)
{
    const std::vector<std::string>& texts = SizeTexts();
    const TSizeOrder order;
    TSizeOrder::TKeys keys;
    for (auto _ : state) {
        keys.Clear();
        // Folders of a thousand entries, as the keys of one folder are kept.
        for (uint32_t i = 0; i < texts.size(); ++i) {
            if (i % 1000 == 0)
                keys.Clear();
            order.SetKey(keys, i % 1000, texts[i]);
        }
        benchmark::DoNotOptimize(keys.Has(0));
    }
    state.counters["entries"] = static_cast<double>(texts.size());
}

void ReadTexts(benchmark::State& state)
{
    const std::vector<std::string>& texts = SizeTexts();
    for (auto _ : state) {
        size_t length = 0;
        for (const std::string& text : texts)
            length += ReadSizeText(text).Length;
        benchmark::DoNotOptimize(length);
    }
    state.counters["entries"] = static_cast<double>(texts.size());
}

} // namespace

BENCHMARK(AppendLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(SetKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTexts)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
