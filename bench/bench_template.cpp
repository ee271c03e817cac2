// links: MpegInfo
// Cost of rendering templates: an item-free text (the copying floor), a template of eight
// catalogue items, and what a rendering template adds to a whole ReadData of a small file.
#include "MpegInfo/MacroCatalogue.h"
#include "MpegInfo/TMPEGAudio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string Items =
    "%FN,T% | %GAT,T% | %DF,T% | MPEG %V,T% layer %LY,T% | %BR,T% kbit/s | %SRK,T% kHz | %M,T% | %LC,T% bytes";

// A small MP3 (three 417-byte frames and a tag) in the temporary folder, removed at exit.
struct TSampleFile {
    TSampleFile()
    {
        char pattern[] = "/tmp/kvastra-bench-XXXXXX";
        const int fd = ::mkstemp(pattern);
        ::close(fd);
        Path = pattern;
        std::string frame(417, '\0');
        frame[0] = '\xFF', frame[1] = '\xFB', frame[2] = '\x90', frame[3] = '\x64';
        std::string tag(128, '\0');
        tag.replace(0, 3, "TAG");
        tag.replace(3, 8, "Nordljus");
        tag.replace(33, 4, "Alfa");
        std::ofstream(Path, std::ios::binary) << frame << frame << frame << tag;
    }
    ~TSampleFile() { std::remove(Path.c_str()); }
    std::string Path;
};

const TSampleFile& Sample()
{
    static const TSampleFile File;
    return File;
}

TMPEGAudio ReadSample(const std::string& textTemplate)
{
    TMPEGAudio audio;
    audio.SetOnOpenError(nullptr);
    audio.SetAutoRead(false);
    audio.SetTextTemplate(textTemplate);
    audio.SetFileName(Sample().Path);
    audio.ReadData();
    return audio;
}

void BM_ExpandPlainText(benchmark::State& state)
{
    const TMPEGAudio audio = ReadSample("");
    const std::string plain(Items.size(), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(MacroDefinitions().ExpandTemplate(plain, &audio, 0));
}
BENCHMARK(BM_ExpandPlainText);

void BM_ExpandEightItems(benchmark::State& state)
{
    const TMPEGAudio audio = ReadSample("");
    for (auto _ : state)
        benchmark::DoNotOptimize(MacroDefinitions().ExpandTemplate(Items, &audio, 0));
}
BENCHMARK(BM_ExpandEightItems);

void BM_ReadDataEmptyTemplate(benchmark::State& state)
{
    TMPEGAudio audio = ReadSample("");
    for (auto _ : state)
        benchmark::DoNotOptimize(audio.ReadData());
}
BENCHMARK(BM_ReadDataEmptyTemplate);

void BM_ReadDataEightItemTemplate(benchmark::State& state)
{
    TMPEGAudio audio = ReadSample(Items);
    for (auto _ : state)
        benchmark::DoNotOptimize(audio.ReadData());
}
BENCHMARK(BM_ReadDataEightItemTemplate);

} // namespace

BENCHMARK_MAIN();
