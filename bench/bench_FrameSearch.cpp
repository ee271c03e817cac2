// links: MpegInfo
// ReadData over a 64 MB file without MPEG audio (read to its end), without a message pump
// and with a pump that does nothing: the second figure shows what the every-300-bytes
// bookkeeping costs the search when a window program installs its pump. The file is made
// under /tmp once.
#include "MpegInfo/Hooks.h"
#include "MpegInfo/TMPEGAudio.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

const std::string& DataFile()
{
    static const std::string path = [] {
        const std::string file = "/tmp/kvastra-bench/nompeg-64M.mp3";
        const std::size_t size = 64u << 20;
        std::filesystem::create_directories("/tmp/kvastra-bench");
        std::error_code error;
        if (std::filesystem::file_size(file, error) != size) {
            std::string bytes(size, '\0');
            std::mt19937 random(1);
            for (char& c : bytes)
                c = static_cast<char>(random() % 255); // never 0xFF: no frame sync at all
            std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        }
        return file;
    }();
    return path;
}

void Search(benchmark::State& state)
{
    const std::string& file = DataFile();
    if (state.range(0) != 0)
        SetMessagePump([] {});
    for (auto _ : state) {
        TMPEGAudio audio;
        audio.SetOnOpenError(nullptr);
        audio.SetFileName(file);
        benchmark::DoNotOptimize(audio.FirstFramePos());
    }
    SetMessagePump(nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (64 << 20));
}

} // namespace

BENCHMARK(Search)->Arg(0)->Arg(1)->ArgName("Pump")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
