#include "Scan/TScanRecording.h"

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
    FChanges.push_back({total, static_cast<uint32_t>(listError), 0, 0, KFinish});
    --FDepth;
}

size_t TScanRecording::Replay(TScanSink& sink, size_t from, std::chrono::steady_clock::time_point deadline) const
{
    for (size_t i = from; i < FChanges.size(); ++i) {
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
