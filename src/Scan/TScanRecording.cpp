/*
 * Stores every sink call as one fixed-size change plus its name in a shared string, so that a scan
 * can be played into another sink later. The recording calls append, and FDepth follows how many
 * folders are open. Replay turns the changes back into the same calls, and OrderChildren rebuilds
 * only the array of changes, since names are found by offset and need not move.
 */
#include "Scan/TScanRecording.h"

#include <utility>

// The offset is taken before the name is appended: "/a" and then "b.txt" get offsets 0 and 2.
void TScanRecording::Add(TKind kind, std::string_view name, int64_t bytes, uint32_t mode)
{
    // Names are at most NAME_MAX bytes and a root path at most PATH_MAX.
    FChanges.push_back({bytes, static_cast<uint32_t>(FNames.size()), mode, static_cast<uint16_t>(name.size()), kind});
    FNames += name;
}

void TScanRecording::Root(std::string_view path, const TEntryFacts& facts)
{
    Add(KRoot, path, 0, facts.Mode);
    ++FDepth;
}

void TScanRecording::File(std::string_view name, int64_t bytes, const TEntryFacts& facts)
{
    Add(KFile, name, bytes, facts.Mode);
}

void TScanRecording::Folder(std::string_view name, const TEntryFacts& facts)
{
    Add(KFolder, name, 0, facts.Mode);
    ++FDepth;
}

void TScanRecording::FinishFolder(int64_t total, int listError)
{
    // A finish has no name, so the name's field carries listError; -1 is stored as 4294967295 and
    // Replay's cast brings -1 back.
    FChanges.push_back({total, static_cast<uint32_t>(listError), 0, 0, KFinish});
    --FDepth;
}

size_t TScanRecording::Replay(TScanSink& sink, size_t from, std::chrono::steady_clock::time_point deadline) const
{
    for (size_t i = from; i < FChanges.size(); ++i) {
        // The first look at the clock comes after 255 changes, so a call gets on even when its
        // deadline has already passed. Change i is not handed yet, so the caller can resume from
        // it.
        if ((i - from) % 256 == 255 && std::chrono::steady_clock::now() >= deadline)
            return i;
        const TChange& c = FChanges[i];
        TEntryFacts facts;
        facts.Mode = c.Mode;
        const std::string_view name(FNames.data() + (c.Kind == KFinish ? 0 : c.Name), c.Length);
        switch (c.Kind) {
        case KRoot:
            sink.Root(name, facts);
            break;
        case KFile:
            sink.File(name, c.Bytes, facts);
            break;
        case KFolder:
            sink.Folder(name, facts);
            break;
        case KFinish:
            sink.FinishFolder(c.Bytes, static_cast<int>(c.Name));
            break;
        }
    }
    return FChanges.size();
}

void TScanRecording::OrderChildren(const TOrder& order)
{
    // Without the root's finish some folders would have no end in `ends`, and the walk below
    // relies on each one.
    if (!Whole())
        return;
    // Where each entry's changes end: a file's after itself, a folder's after its finish.
    std::vector<uint32_t> ends(FChanges.size());
    std::vector<uint32_t> open;
    for (uint32_t i = 0; i < FChanges.size(); ++i) {
        switch (FChanges[i].Kind) {
        case KFile:
            ends[i] = i + 1;
            break;
        case KRoot:
        case KFolder:
            open.push_back(i);
            break;
        case KFinish:
            // For root, file, folder, file, finish, finish (0 to 5), the inner folder ends at 5
            // and the root at 6.
            ends[open.back()] = i + 1;
            open.pop_back();
            break;
        }
    }
    // Depth first with a stack of its own (a chain of folders may be deep): each folder's
    // children, once ordered, then each child's changes in that order.
    struct TFrame {
        uint32_t Folder;
        std::vector<uint32_t> Children; // first changes, in the new order
        size_t Next = 0;
    };
    std::vector<TChange> ordered;
    ordered.reserve(FChanges.size());
    std::vector<TFrame> stack;
    std::vector<TChild> views;
    const auto enter = [&](uint32_t folder) {
        ordered.push_back(FChanges[folder]);
        TFrame frame{folder, {}, 0};
        // Jumping to ends[j] skips a child's whole subtree; in that example the root's children
        // are 1 and 2, and change 5 stops the loop.
        for (uint32_t j = folder + 1; FChanges[j].Kind != KFinish || ends[folder] != j + 1; j = ends[j])
            frame.Children.push_back(j);
        views.clear();
        for (const uint32_t j : frame.Children) {
            const TChange& c = FChanges[j];
            const bool isFolder = c.Kind == KFolder;
            views.push_back({std::string_view(FNames.data() + c.Name, c.Length),
                             isFolder ? FChanges[ends[j] - 1].Bytes : c.Bytes, isFolder});
        }
        if (views.size() > 1) {
            const std::vector<uint32_t> rows = order(views);
            std::vector<uint32_t> children(rows.size());
            for (size_t k = 0; k < rows.size(); ++k)
                children[k] = frame.Children[rows[k]];
            frame.Children = std::move(children);
        }
        stack.push_back(std::move(frame));
    };
    enter(0);
    while (!stack.empty()) {
        TFrame& frame = stack.back();
        if (frame.Next == frame.Children.size()) {
            ordered.push_back(FChanges[ends[frame.Folder] - 1]);
            stack.pop_back();
            continue;
        }
        // Next advances first because enter() may reallocate the stack, which leaves `frame`
        // dangling.
        const uint32_t child = frame.Children[frame.Next++];
        if (FChanges[child].Kind == KFile)
            ordered.push_back(FChanges[child]);
        else
            enter(child);
    }
    // Replaced only at the end: the loop reads the old array throughout, and an exception from
    // `order` leaves the recording as it was.
    FChanges = std::move(ordered);
}
