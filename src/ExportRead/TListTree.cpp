/*
 * Gathers the paths of a list, in whatever order they come, into a trie and replays it to a sink
 * depth first. Add splits a path into names and walks down from node 0 through Child, which finds
 * or makes a node by its parent and name in a hash table of node numbers. Nodes and names lie in
 * chunks that do not move, so references and views to them outlast growth. Replay gives up the
 * hash table before it starts, so all adding must come first.
 */
#include "ExportRead/TListTree.h"

#include "Scan/TScanSink.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unordered_set>

// 40 bytes an entry, its name apart: its sizes, its kind, and the links of the trie. The
// inode and link count of a file with hard links are kept beside (FLinks): few files have them.
struct TListTree::TNode {
    uint64_t NameAt = 0; // in the name arena
    // Both sizes stay 0 for a folder known only from the paths below it.
    int64_t Bytes = 0;
    int64_t DiskBytes = 0;
    // With the name this is the key of the hash table, and it leads RootPath back up to the top.
    uint32_t Parent = 0;
    uint32_t FirstChild = 0; // 0: none (node 0, the top, is nobody's child)
    uint32_t NextSibling = 0;
    // Sixteen bits, hence the limit of 65535 bytes that Add sets on a name.
    uint16_t NameLength = 0;
    uint8_t Flags = 0;
};
// The fields take 39 bytes (8 + 8 + 8 + 4 + 4 + 4 + 2 + 1), which alignment rounds up to 40; two
// more bytes of fields would pass the limit.
static_assert(sizeof(TListTree::TNode) <= 40);

namespace {

// A node without IsFolder, IsLink or IsOther is a regular file.
constexpr uint8_t IsFolder = 1;
constexpr uint8_t HasLine = 2;   // the list has a line of its own for the entry
constexpr uint8_t IsLink = 4;    // a symbolic link
constexpr uint8_t IsOther = 8;   // a device, a FIFO, a socket
constexpr uint8_t HasLinks = 16; // in FLinks

constexpr size_t MaxNodes = std::numeric_limits<uint32_t>::max() - 1;

// The parent goes into the hash so that equal names in different folders spread out. The last step
// folds high bits into the low ones, since the table's mask looks only at those.
uint64_t HashOf(uint32_t parent, std::string_view name)
{
    uint64_t hash = 1469598103934665603ull ^ (uint64_t(parent) * 0x9E3779B97F4A7C15ull);
    for (const char ch : name) {
        hash ^= static_cast<unsigned char>(ch);
        hash *= 1099511628211ull;
    }
    return hash ^ (hash >> 29);
}

std::string Quoted(std::string_view path)
{
    return "'" + std::string(path) + "'";
}

} // namespace

// The table's size must stay a power of two for the masks to work. A slot of 0 means free, which
// is possible because node 0, the top, is never entered.
TListTree::TListTree()
    : FTable(1 << 10, 0)
{
    FNodes.push_back(std::make_unique<TNode[]>(NodesPerChunk));
    Node(0).Flags = IsFolder;
    FCount = 1;
}

// Defined here because deleting the node chunks needs the full TNode.
TListTree::~TListTree() = default;

TListTree::TNode& TListTree::Node(uint32_t at)
{
    return FNodes[at / NodesPerChunk][at % NodesPerChunk];
}

const TListTree::TNode& TListTree::Node(uint32_t at) const
{
    return FNodes[at / NodesPerChunk][at % NodesPerChunk];
}

// The name lies in one piece because Child never splits one over two chunks.
std::string_view TListTree::NameOf(const TNode& node) const
{
    return {FNames[node.NameAt / NameChunkBytes].get() + node.NameAt % NameChunkBytes, node.NameLength};
}

// Enters every node but the top again by its hash. The nodes are known to differ, so a free slot
// is all that is looked for and no names are compared.
void TListTree::Grow()
{
    std::vector<uint32_t> table(FTable.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (uint32_t at = 1; at < FCount; ++at) {
        size_t slot = HashOf(Node(at).Parent, NameOf(Node(at))) & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = at;
    }
    FTable.swap(table);
}

// Returns the child's number, or 0 when it is missing and `make` is false; no child has the number
// 0. `made` tells a new node from one found.
uint32_t TListTree::Child(uint32_t parent, std::string_view name, bool make, bool& made)
{
    made = false;
    const size_t mask = FTable.size() - 1;
    size_t slot = HashOf(parent, name) & mask;
    // The probing ends because the table always keeps free slots.
    for (; FTable[slot] != 0; slot = (slot + 1) & mask) {
        const TNode& node = Node(FTable[slot]);
        if (node.Parent == parent && NameOf(node) == name)
            return FTable[slot];
    }
    if (!make)
        return 0;
    if (FCount >= MaxNodes)
        throw TListPathError("more than " + std::to_string(MaxNodes) + " entries");
    // A name that does not fit starts a new chunk, and the rest of the old one stays unused.
    if (FNameUsed + name.size() > NameChunkBytes) {
        FNames.push_back(std::make_unique<char[]>(NameChunkBytes));
        FNameUsed = 0;
    }
    if (FCount % NodesPerChunk == 0)
        FNodes.push_back(std::make_unique<TNode[]>(NodesPerChunk));
    const uint32_t at = static_cast<uint32_t>(FCount++);
    TNode& node = Node(at);
    node.NameAt = (FNames.size() - 1) * NameChunkBytes + FNameUsed;
    node.NameLength = static_cast<uint16_t>(name.size());
    std::memcpy(FNames.back().get() + FNameUsed, name.data(), name.size());
    FNameUsed += name.size();
    node.Parent = parent;
    // New children go to the front of the list, so it runs newest first; Replay sorts it.
    node.NextSibling = Node(parent).FirstChild;
    Node(parent).FirstChild = at;
    // `slot` is still the free one where the search ended; Grow may run only after this.
    FTable[slot] = at;
    // Grows above 70 percent: with 1024 slots, at the 717th entry (7170 > 7168).
    if (++FTableUsed * 10 > FTable.size() * 7)
        Grow();
    made = true;
    return at;
}

void TListTree::Add(std::string_view path, const TListEntry& entry)
{
    // The table is empty only after a replay; Child could not look anything up without it.
    if (FTable.empty())
        throw std::logic_error("a path added to a list tree after its replay");
    if (path.empty())
        throw TListPathError("an empty path");
    if (path.find('\0') != std::string_view::npos)
        throw TListPathError("a path with a NUL byte");
    const bool absolute = path.front() == '/';
    if (FKind == NoPaths)
        FKind = absolute ? Absolute : Relative;
    else if (absolute != (FKind == Absolute))
        throw TListPathError(Quoted(path) + (absolute ? " is absolute, the paths before it relative"
                                                      : " is relative, the paths before it absolute"));

    // The path's names, "" and "." dropped.
    std::vector<std::string_view> names;
    // `at` may equal the size, which gives a last empty name: "a//b/" yields "a", "", "b" and "",
    // of which "a" and "b" are kept.
    for (size_t at = 0; at <= path.size();) {
        const size_t end = std::min(path.find('/', at), path.size());
        const std::string_view name = path.substr(at, end - at);
        if (name == "..")
            throw TListPathError(Quoted(path) + " has a \"..\" in it");
        if (name.size() > std::numeric_limits<uint16_t>::max())
            throw TListPathError(Quoted(path) + " has a name longer than 65535 bytes");
        if (!name.empty() && name != ".")
            names.push_back(name);
        at = end + 1;
    }
    // The path's own ending can make the entry a folder, even if the list's entry does not say so.
    const bool folder = entry.Folder || path.back() == '/' || path.ends_with("/.") || path == ".";

    uint32_t at = 0;
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        bool made = false;
        at = Child(at, names[i], true, made);
        if (made) {
            // No HasLine yet: a folder implied by a longer path may get its own line later.
            Node(at).Flags = IsFolder;
        } else if (!(Node(at).Flags & IsFolder)) {
            // The names are views into `path`, so the difference gives the length up to this name:
            // 3 for "b" in "a/b/c", which quotes 'a/b'.
            const size_t prefix = static_cast<size_t>(names[i].data() + names[i].size() - path.data());
            throw TListPathError(Quoted(path.substr(0, prefix)) + " is listed as a file and has entries below it");
        }
    }
    // A path without names ("/", ".") ends in "/" or ".": the top folder.
    if (!names.empty()) {
        bool made = false;
        at = Child(at, names.back(), true, made);
        // Only a new node takes its kind from this line; the kind of an existing one is checked
        // next.
        if (made && folder)
            Node(at).Flags = IsFolder;
    }
    TNode& node = Node(at);
    if (((node.Flags & IsFolder) != 0) != folder) {
        if (folder)
            throw TListPathError(Quoted(path) + " is listed as a file and as a folder");
        throw TListPathError(Quoted(path) + (node.Flags & HasLine ? " is listed as a folder and as a file"
                                                                  : " is listed as a file and has entries below it"));
    }
    // A path listed again replaces the earlier line: its sizes are overwritten and its flags,
    // apart from IsFolder, set anew.
    node.Flags = static_cast<uint8_t>((node.Flags & IsFolder) | HasLine);
    node.Bytes = entry.Bytes;
    node.DiskBytes = entry.DiskBytes;
    // A kind of file the path contradicts ("/a/" of a link) is left to the path.
    if (!folder && S_ISLNK(entry.Mode))
        node.Flags |= IsLink;
    else if (!folder && entry.Mode && !S_ISREG(entry.Mode))
        node.Flags |= IsOther;
    // An FLinks record left from an earlier line is not read, since the flags above were rebuilt
    // without HasLinks.
    if (entry.Inode != 0 || entry.Links != 0) {
        if (!folder && entry.Links > 1) {
            node.Flags |= HasLinks;
            FLinks[at] = {entry.Inode, entry.Links};
        } else {
            FLinks.erase(at);
        }
    }
    if (at == 0)
        FTopListed = true;
}

// Collects the names from `root` upwards and joins them in reverse: "/home/u/" for an absolute
// list, "home/u/" for a relative one. The result ends in "/" in each case.
std::string TListTree::RootPath(uint32_t root) const
{
    std::vector<std::string_view> names;
    for (uint32_t at = root; at != 0; at = Node(at).Parent)
        names.push_back(NameOf(Node(at)));
    std::string path = FKind == Absolute ? "/" : "";
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path.append(*name).push_back('/');
    return path.empty() ? "./" : path;
}

void TListTree::Replay(TScanSink& sink, const TScanOptions& options, const std::function<void()>& step)
{
    // Swapping with an empty vector frees the memory, which clear would not, and lets Add detect
    // that the replay has begun.
    std::vector<uint32_t>().swap(FTable);
    const auto factsOf = [this](uint32_t at) {
        const TNode& node = Node(at);
        TEntryFacts facts;
        facts.ApparentBytes = node.Bytes;
        facts.DiskBytes = node.DiskBytes;
        if (node.Flags & HasLinks) {
            const auto& [inode, links] = FLinks.at(at);
            facts.Inode = inode;
            facts.Links = links;
        }
        // Nodes keep only the kind, so the permission bits are fixed ones, and a FIFO stands for
        // every IsOther entry.
        facts.Mode = node.Flags & IsFolder  ? S_IFDIR | 0755
                     : node.Flags & IsLink  ? S_IFLNK | 0777
                     : node.Flags & IsOther ? S_IFIFO | 0644
                                            : S_IFREG | 0644;
        return facts;
    };
    const auto sortedChildren = [this](uint32_t folder) {
        std::vector<uint32_t> children;
        for (uint32_t at = Node(folder).FirstChild; at != 0; at = Node(at).NextSibling)
            children.push_back(at);
        // Names within a folder are unique, so the order does not depend on the order of the list.
        std::sort(children.begin(), children.end(),
                  [this](uint32_t a, uint32_t b) { return NameOf(Node(a)) < NameOf(Node(b)); });
        return children;
    };

    uint32_t root = 0;
    // Goes down past folders that were only implied and hold a single folder. With "/home/u/a" and
    // "/home/u/b" the root becomes "/home/u/", as "u" has two children. A folder with its own line
    // stops the descent.
    while (!(Node(root).Flags & HasLine)) {
        const uint32_t only = Node(root).FirstChild;
        if (only == 0 || Node(only).NextSibling != 0 || !(Node(only).Flags & IsFolder))
            break;
        root = only;
    }

    // An explicit stack replaces recursion, so deep paths do not use up the call stack. Sum holds
    // the figures of the entries reported so far.
    struct TFrame {
        uint32_t Folder;
        std::vector<uint32_t> Children;
        size_t Next = 0;
        int64_t Sum = 0;
    };
    std::vector<TFrame> open;
    std::unordered_set<uint64_t> linkedInodes; // with DiskUsage: inodes of more than one link, counted
    size_t changes = 0;

    sink.Root(RootPath(root), factsOf(root));
    open.push_back({root, sortedChildren(root)});
    while (!open.empty()) {
        if (step && ++changes % 4096 == 0)
            step();
        // This reference ends with a push or pop on `open`; both branches that do so leave the
        // turn without using it again.
        TFrame& frame = open.back();
        if (frame.Next == frame.Children.size()) {
            int64_t total = frame.Sum;
            // With DiskUsage the folder's own blocks count too: files of 4096 and 8192 in a folder
            // of 4096 give 16384.
            if (options.DiskUsage)
                total = AddSizes(total, std::max<int64_t>(0, Node(frame.Folder).DiskBytes));
            open.pop_back();
            sink.FinishFolder(total, 0);
            if (!open.empty())
                open.back().Sum = AddSizes(open.back().Sum, total);
            continue;
        }
        const uint32_t at = frame.Children[frame.Next++];
        const TNode& node = Node(at);
        const std::string_view name = NameOf(node);
        if (node.Flags & IsFolder) {
            // Skips everything below as well, and none of it enters the sums. The root itself is
            // not tested.
            if (LeftOutFolder(name, options))
                continue;
            sink.Folder(name, factsOf(at));
            open.push_back({at, sortedChildren(at)});
            continue;
        }
        const TEntryFacts facts = factsOf(at);
        int64_t figure = options.DiskUsage ? node.DiskBytes : node.Bytes;
        // The first entry of an inode with several links carries its size, later ones are reported
        // with 0: 8192 listed twice adds 8192. Without DiskUsage each counts in full.
        if (options.DiskUsage && (node.Flags & HasLinks) && !linkedInodes.insert(facts.Inode).second)
            figure = 0;
        figure = std::max<int64_t>(0, figure);
        sink.File(name, figure, facts);
        frame.Sum = AddSizes(frame.Sum, figure);
    }
}
