#pragma once
// A file list read in memory, its changes as words: "R:path", "F:name=bytes", "D:name",
// "E=total"; or what the reading threw.
#include "ExportRead/FileListReader.h"
#include "ExportRead/TExportInput.h"
#include "Scan/TScanSink.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TListWords final : public TScanSink {
public:
    void Root(std::string_view path, const TEntryFacts&) override { Words.push_back("R:" + std::string(path)); }
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override
    {
        Words.push_back("F:" + std::string(name) + "=" + std::to_string(bytes));
        Modes.push_back(facts.Mode);
    }
    void Folder(std::string_view name, const TEntryFacts&) override { Words.push_back("D:" + std::string(name)); }
    void FinishFolder(int64_t total, int) override { Words.push_back("E=" + std::to_string(total)); }
    std::vector<std::string> Words;
    std::vector<uint32_t> Modes; // of the files
};

using TWordList = std::vector<std::string>;

inline TWordList ListWords(TListFormat format, const std::string& text, const TScanOptions& options = {})
{
    TExportText input("x.list", text);
    TListWords sink;
    ReadFileList(input, format, sink, options);
    return sink.Words;
}

// The message of the error the reading throws ("x.list: line N: what"), and whether the
// sink had any change before it.
inline std::string ListError(TListFormat format, const std::string& text)
{
    TExportText input("x.list", text);
    TListWords sink;
    try {
        ReadFileList(input, format, sink);
    } catch (const TExportError& e) {
        return sink.Words.empty() ? e.what() : std::string("changes before: ") + e.what();
    }
    return "no error";
}

inline std::string ListSample(const std::string& name)
{
    std::ifstream in(std::string(LIST_SAMPLES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
