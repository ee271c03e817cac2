/*
 * Streams several ncdu exports into one by passing each reader event on to a shared sink. The
 * constructor opens the common root, Add reads one shard through its own TShardSink, and Finish
 * closes the root and then the document, so the calls must come in that order. When a shard's root
 * arrives, its name is checked against the claims of earlier shards and then written as a folder;
 * later events pass through with only the device number changed. The claims and the next free
 * device number span all shards, while a device map lasts for one Add.
 */
#include "ExportMerge.h"

#include "CliFailure.h"

#include "ExportRead/NcduExportReader.h"
#include "ExportRead/TExportInput.h"

#include <algorithm>
#include <sys/stat.h>
#include <unordered_map>

namespace {

// Empty pieces are skipped, so "/home//a/" gives "home" and "a", and "/" gives an empty list.
std::vector<std::string> Components(std::string_view path)
{
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < path.size()) {
        // Without a further slash, find returns npos, which min cuts to the path's end; the step
        // past it then ends the loop.
        const size_t end = std::min(path.find('/', at), path.size());
        if (end > at)
            parts.emplace_back(path.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// The size test comes first, or std::equal would read past the end of a shorter whole. An empty
// part starts every list, so "/" holds every other path.
bool StartsWith(const std::vector<std::string>& whole, const std::vector<std::string>& part)
{
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

} // namespace

// One shard's changes into the merged export: its root as a folder of the merged root, and
// its devices numbered anew.
class TExportMerge::TShardSink final : public TScanSink {
public:
    TShardSink(TExportMerge& merge, const TExportInput& shard, const std::optional<std::string>& name)
        : FMerge(merge)
        , FShard(shard)
        , FName(name)
    {
    }

    void Root(std::string_view path, const TEntryFacts& facts) override
    {
        std::string name = FName ? *FName : std::string(path);
        if (!FName && name.size() > 1 && name.back() == '/')
            name.pop_back();
        // Claim throws on an overlap, so it must run before the folder is written.
        FMerge.Claim(FShard, name);
        FMerge.FSink.Folder(name, Renumbered(facts));
    }
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override
    {
        FMerge.FSink.File(name, bytes, Renumbered(facts));
    }
    void Folder(std::string_view name, const TEntryFacts& facts) override
    {
        FMerge.FSink.Folder(name, Renumbered(facts));
    }
    void FinishFolder(int64_t total, int listError) override { FMerge.FSink.FinishFolder(total, listError); }

private:
    TEntryFacts Renumbered(TEntryFacts facts)
    {
        // emplace leaves a known device's entry alone, so a number is used up only for a new one:
        // devices 50, 7, 50 of a first shard become 1, 2, 1, and the next shard starts at 3.
        const auto [device, added] = FDevices.emplace(facts.Device, FMerge.FNextDevice);
        if (added)
            ++FMerge.FNextDevice;
        facts.Device = device->second;
        return facts;
    }

    TExportMerge& FMerge;
    const TExportInput& FShard;
    const std::optional<std::string>& FName;
    std::unordered_map<uint64_t, uint64_t> FDevices; // the shard's device numbers, and the merged export's
};

TExportMerge::TExportMerge(TNcduExport& ncdu, std::ostream& out, std::string_view rootName)
    : FExport(ncdu)
    , FSink(ncdu, out)
{
    TEntryFacts root;
    root.Mode = S_IFDIR;
    FSink.Root(rootName, root); // device 0, which no shard's device becomes
}

void TExportMerge::Add(TExportInput& shard, const std::optional<std::string>& name)
{
    TShardSink sink(*this, shard, name);
    TScanOptions options;
    options.DotFolders = true; // the merged export holds all its shards hold
    ReadNcduExport(shard, sink, options);
}

void TExportMerge::Finish()
{
    FSink.FinishFolder(0, 0);
    FExport.Finish();
}

void TExportMerge::Claim(const TExportInput& shard, const std::string& name)
{
    // A path is compared with paths by its components; a name given (a host's) with names.
    const bool path = name.starts_with('/');
    TShard claim{shard.Name(), name, path ? Components(name) : std::vector<std::string>{name}, path};
    for (const TShard& other : FShards) {
        std::string why;
        if (claim.Path != other.Path)
            continue;
        // Equality is tested first because equal lists also start with each other and would be
        // reported as lying inside.
        if (claim.Components == other.Components)
            why = "'" + name + "' is the name of " + other.Export + " too";
        else if (path && StartsWith(claim.Components, other.Components))
            why = "'" + name + "' lies inside '" + other.Name + "' of " + other.Export;
        else if (path && StartsWith(other.Components, claim.Components))
            why = "'" + name + "' holds '" + other.Name + "' of " + other.Export;
        if (!why.empty())
            throw TCliFailure(shard.Name(), "its root overlaps another shard's: " + why);
    }
    FShards.push_back(std::move(claim));
}

TShardOperand ShardOperandOf(const std::string& operand)
{
    const size_t equals = operand.find('=');
    // npos is the largest value, so an operand without a slash passes the last test. "a=b/c.json"
    // has "=" at 1 and "/" at 3, which gives the name "a" and the file "b/c.json".
    if (equals == 0 || equals == std::string::npos || operand.find('/') < equals)
        return {std::nullopt, operand};
    return {operand.substr(0, equals), operand.substr(equals + 1)};
}
