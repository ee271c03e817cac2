#pragma once
#include "Scan/TScanSink.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A scan's changes kept in order, to hand to another sink later in one go (a new scan of a
// folder, put in place of the old one only when it is whole). About 20 bytes a change
// besides the names.
class TScanRecording : public TScanSink {
public:
    void Root(std::string_view path, const TEntryFacts& facts) override;
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override;
    void Folder(std::string_view name, const TEntryFacts& facts) override;
    void FinishFolder(int64_t total, int listError) override;

    // One child of a folder, as an order of children sees it.
    struct TChild {
        std::string_view Name;
        int64_t Figure; // a file's bytes, a folder's total
        bool Folder;
    };
    // The rows of a folder's children in their new order (each present row once).
    using TOrder = std::function<std::vector<uint32_t>(const std::vector<TChild>&)>;
    // Puts the children of every folder in the order `order` gives them, each folder's
    // changes moving with it (a whole recording only). On any thread that owns it.
    void OrderChildren(const TOrder& order);

    // Whether the root's FinishFolder has come: the scan ran to its end.
    bool Whole() const { return FDepth == 0 && !FChanges.empty(); }
    size_t ChangeCount() const { return FChanges.size(); }
    // Hands every change to `sink`, in order, with facts holding only the mode.
    void Replay(TScanSink& sink) const { Replay(sink, 0, std::chrono::steady_clock::time_point::max()); }
    // The same from change `from` on, until `deadline` (the clock read every few hundred
    // changes): the index of the next change to hand, ChangeCount() once all are.
    size_t Replay(TScanSink& sink, size_t from, std::chrono::steady_clock::time_point deadline) const;

private:
    enum TKind : uint8_t { KRoot, KFile, KFolder, KFinish };
    struct TChange {
        int64_t Bytes;   // File: bytes; FinishFolder: total
        uint32_t Name;   // offset in FNames; FinishFolder: listError
        uint32_t Mode;   // st_mode
        uint16_t Length; // of the name
        TKind Kind;
    };
    void Add(TKind kind, std::string_view name, int64_t bytes, uint32_t mode);
    std::vector<TChange> FChanges;
    std::string FNames;
    int FDepth = 0;
};
