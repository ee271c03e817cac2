#pragma once
#include "Scan/OpenFolderPath.h"

#include "Scan/TScanSink.h"

#include <chrono>
#include <cstdio>
#include <string>

// One progress line on a terminal while a scan runs: entries so far, bytes so far and the
// folder being read, cut to the terminal's width, redrawn at most ten times a second and
// erased at the end. It passes every change on to the sink it wraps, unchanged; before a
// folder that could not be listed it erases the line, so that a message about the folder
// from the sink inside (TUnlistableFolders) starts on a clean line.
class TScanProgress final : public TScanSink {
public:
    // `terminal`: the stream the line goes to (standard error).
    TScanProgress(TScanSink& inner, std::FILE* terminal);
    ~TScanProgress() override;

    // True when standard error is a terminal: only then is a line drawn.
    static bool Wanted();

    void Root(std::string_view path, const TEntryFacts& facts) override;
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override;
    void Folder(std::string_view name, const TEntryFacts& facts) override;
    void FinishFolder(int64_t total, int listError) override;

    // The line as drawn for these figures, cut to `width` characters.
    static std::string Line(uint64_t entries, int64_t bytes, std::string_view folder, int width);

private:
    void MaybeDraw();
    void Erase();

    TScanSink& FInner;
    std::FILE* FTerminal;
    TOpenFolderPath FPath;
    uint64_t FEntries = 0;
    int64_t FBytes = 0;
    bool FDrawn = false;
    std::chrono::steady_clock::time_point FNextDraw;
};
