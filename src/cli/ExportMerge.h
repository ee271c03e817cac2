#pragma once
// kvastra-cli merge: several ncdu exports (shards: a scan each, of other folders or other
// machines) written as one export under one root, as they are read: nothing is kept but
// the folders open and, per shard, its devices.
//
// Each shard becomes a folder of the root named by its root's path ("/home/a"; "/" for a
// whole machine) or by the name given for it (a host's name). Two shards whose names
// overlap are refused: the same name given twice, the same path twice, or one path inside
// another (by components: "/home" holds "/home/a" and "/home//a/", not "/homes"). A name
// given never overlaps a path: "srv" is another machine than the "/srv" of this one. Each shard's devices get numbers of their own
// in the merged export (1, 2, ... in the order met; the root is device 0): a hard link
// counts once per (device, inode) within its shard, and two machines' devices, which may
// have the same numbers, never merge in ncdu or in Kvastra. Every entry keeps what its
// export says of it (sizes, inode, links, mode, a folder that could not be read or was
// left out); dot-folders are kept.

#include "NcduTreeExport.h"
#include "TNcduExport.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class TExportInput;

class TExportMerge {
public:
    // Opens the merged export's root, named `rootName`, in `ncdu`, whose stream is `out`.
    TExportMerge(TNcduExport& ncdu, std::ostream& out, std::string_view rootName);

    // Reads a shard into the export, named `name` or, without one, by its root's path.
    // Throws TExportError when it cannot be read (what came before it is written), and
    // TCliFailure naming the shard when its name overlaps an earlier shard's (before any
    // of its entries is written).
    void Add(TExportInput& shard, const std::optional<std::string>& name = std::nullopt);
    // Closes the root and the document.
    void Finish();

private:
    class TShardSink;
    struct TShard {
        std::string Export; // the shard's export, for messages
        std::string Name;
        std::vector<std::string> Components; // of a path; a name given is its one component
        bool Path = false;                   // the root's path, not a name given
    };
    void Claim(const TExportInput& shard, const std::string& name);

    TNcduExport& FExport;
    TNcduSink FSink;
    std::vector<TShard> FShards;
    uint64_t FNextDevice = 1;
};

// A shard operand: "NAME=FILE" when the text before the first "=" is not empty and holds
// no "/", else FILE alone ("./a=b.json" names a file with "=" in its name).
struct TShardOperand {
    std::optional<std::string> Name;
    std::string File;
};
TShardOperand ShardOperandOf(const std::string& operand);
