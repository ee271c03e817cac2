#include "Scan/TFolderWalk.h"

#include "Scan/TScanQueue.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace {

// One entry of a getdents64 listing, as the kernel writes it.
struct TDirEntry {
    uint64_t Inode;
    int64_t Offset;
    unsigned short Length;
    unsigned char Type;
    char Name[1];
};

// Smallest room left for one getdents64 call; a folder's entries grow the buffer past it.
constexpr size_t EntryBatchBytes = 64 * 1024;

// The most entries stat-ed ahead of the walk in one folder at a time.
constexpr size_t StatBatch = 1024;

// The kernel's virtual file systems: they hold no disk data (/proc/kcore alone claims
// 128 TiB), and proc and sysfs lead back into the whole tree.
bool IsKernelFileSystem(int fd)
{
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<uint32_t>(fs.f_type)) {
    case 0x9fa0:     // proc
    case 0x62656572: // sysfs
    case 0x27e0eb:   // cgroup
    case 0x63677270: // cgroup2
    case 0x64626720: // debugfs
    case 0x74726163: // tracefs
    case 0x73636673: // securityfs
    case 0x6165676c: // pstore
    case 0xcafe4a11: // bpf
    case 0x62656570: // configfs
    case 0x65735543: // fusectl
    case 0x19800202: // mqueue
    case 0x42494e4d: // binfmt_misc
    case 0x1cd1:     // devpts
    case 0x0187:     // autofs
    case 0xde5e81e4: // efivarfs
        return true;
    default:
        return false;
    }
}

// Errors of the walk itself rather than of the folder: the folder exists and may be
// readable, the process could not open it.
bool IsOwnFailure(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

TEntryFacts FactsOf(const struct stat& st)
{
    TEntryFacts facts;
    facts.ApparentBytes = static_cast<int64_t>(st.st_size);
    facts.DiskBytes = static_cast<int64_t>(st.st_blocks) * 512;
    facts.Device = st.st_dev;
    facts.Inode = st.st_ino;
    facts.Links = st.st_nlink;
    facts.Mode = st.st_mode;
    return facts;
}

// A folder whose name begins with "." is neither shown nor counted unless DotFolders or
// DiskUsage.
bool LeftOutFolder(const char* name, const TScanOptions& options)
{
    return name[0] == '.' && !options.DotFolders && !options.DiskUsage;
}

// What the walk does with a listed entry before any stat.
enum class TTake {
    Skip, // "." and "..", and dot folders unless they count
    AsIs, // a FIFO, device or socket: a file of 0 bytes without a stat (unless disk usage)
    Stat, // anything else
};

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

TTake TakeOf(const TDirEntry& entry, const TScanOptions& options)
{
    const char* name = entry.Name;
    if (IsDotOrDotDot(name))
        return TTake::Skip;
    switch (entry.Type) {
    case DT_FIFO:
    case DT_CHR:
    case DT_BLK:
    case DT_SOCK:
        return options.DiskUsage ? TTake::Stat : TTake::AsIs;
    case DT_DIR:
        return LeftOutFolder(name, options) ? TTake::Skip : TTake::Stat;
    default:
        return TTake::Stat;
    }
}

} // namespace

struct TFolderWalk::TLevel {
    int Fd = -1; // -1 while closed to keep the open descriptors bounded
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Total = 0;             // the figures of the entries so far
    int64_t OwnBytes = 0;          // the folder's own blocks, with disk usage
    int ListError = 0;             // EACCES for a folder listed but not searchable
    std::string Name;              // its name in its parent (the root: the chosen path)
    const char* Listing = nullptr; // the entries not walked yet: [At, Used)
    size_t At = 0;
    size_t Used = 0;
    std::unique_ptr<char[]> OwnListing; // where Listing points once copied out
    // The next entries to stat, stat-ed ahead of the walk: [StatAt, size()).
    std::vector<TStatResult> Stats;
    size_t StatAt = 0;
};

TFolderWalk::TFolderWalk(std::string path, const TScanOptions& options, TScanQueue& queue)
    : FPath(std::move(path))
    , FOptions(options)
    , FQueue(queue)
{
}

TFolderWalk::~TFolderWalk()
{
    for (const TLevel& level : FLevels)
        if (level.Fd >= 0)
            close(level.Fd);
}

void TFolderWalk::Run()
{
    OpenRoot();
    while (!FLevels.empty())
        Step(FLevels.back());
}

void TFolderWalk::OpenRoot()
{
    FQueue.Boundary();
    const int fd = open(FPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        const int error = errno;
        if (IsOwnFailure(error))
            Fail("cannot open the folder", error, 0);
        TEntryFacts facts;
        if (stat(FPath.c_str(), &st) == 0)
            facts = FactsOf(st);
        FQueue.PushRoot(FPath, facts);
        FQueue.PushFinish(FOptions.DiskUsage ? facts.DiskBytes : 0, error);
        return;
    }
    fstat(fd, &st);
    const TEntryFacts facts = FactsOf(st);
    FRootDevice = facts.Device;
    FQueue.PushRoot(FPath, facts);
    TLevel& root = FLevels.emplace_back();
    root.Fd = fd;
    root.Device = facts.Device;
    root.Inode = facts.Inode;
    root.OwnBytes = FOptions.DiskUsage ? facts.DiskBytes : 0;
    root.Name = FPath;
    ReadListing(root);
}

void TFolderWalk::ReadListing(TLevel& level)
{
    size_t used = 0;
    for (;;) {
        if (FListingBuffer.size() - used < EntryBatchBytes)
            FListingBuffer.resize(std::max(FListingBuffer.size() * 2, used + EntryBatchBytes));
        FQueue.Boundary();
        const long n = syscall(SYS_getdents64, level.Fd, FListingBuffer.data() + used, FListingBuffer.size() - used);
        if (n <= 0)
            break; // the end, or a listing that fails midway: what was listed counts
        used += static_cast<size_t>(n);
    }
    level.Listing = FListingBuffer.data();
    level.At = 0;
    level.Used = used;
    CheckSearchable(level);
}

// A folder that can be read but not searched (no execute permission) lists its names, but
// none of its entries can be stat-ed: it could not be listed whole, and it gets no entries
// and EACCES, as a folder that cannot be opened. The first batch is stat-ed here, before
// any entry is pushed; an EACCES on its first entry comes from the folder, since a lookup
// of one name checks nothing but the folder's search permission, and a lookup of "."
// confirms it, so that an entry that a security module denies alone is not taken for the
// folder. A folder that lists nothing but "." and ".." loses nothing, and counts as listed.
void TFolderWalk::CheckSearchable(TLevel& level)
{
    StatAhead(level);
    if (level.Stats.empty() ? !ListsAnEntry(level) : level.Stats[0].Error != EACCES)
        return;
    struct stat st {};
    if (fstatat(level.Fd, ".", &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != EACCES)
        return;
    level.ListError = EACCES;
    level.At = level.Used;
    level.Stats.clear();
    level.StatAt = 0;
}

bool TFolderWalk::ListsAnEntry(const TLevel& level) const
{
    for (size_t at = level.At; at < level.Used;) {
        const auto* entry = reinterpret_cast<const TDirEntry*>(level.Listing + at);
        if (!IsDotOrDotDot(entry->Name))
            return true;
        at += entry->Length;
    }
    return false;
}

int64_t TFolderWalk::Figure(const TEntryFacts& facts)
{
    if (!FOptions.DiskUsage)
        return S_ISREG(facts.Mode) || S_ISLNK(facts.Mode) ? facts.ApparentBytes : 0;
    if (facts.Links > 1 && !FCountedInodes.emplace(facts.Device, facts.Inode).second)
        return 0; // another link of an inode counted already
    return facts.DiskBytes;
}

void TFolderWalk::Step(TLevel& level)
{
    if (level.At >= level.Used) {
        FinishLevel();
        return;
    }
    const auto* entry = reinterpret_cast<const TDirEntry*>(level.Listing + level.At);
    const TTake take = TakeOf(*entry, FOptions);
    if (take == TTake::Stat && level.StatAt == level.Stats.size())
        StatAhead(level);
    level.At += entry->Length;
    const char* name = entry->Name;
    if (take == TTake::Skip)
        return;
    TEntryFacts facts;
    if (take == TTake::AsIs) {
        facts.Mode = static_cast<uint32_t>(DTTOIF(entry->Type));
        FQueue.PushFile(name, 0, facts);
        return;
    }

    const TStatResult& stat = level.Stats[level.StatAt++];
    if (stat.Error) {
        if (entry->Type == DT_DIR) {
            facts.Mode = S_IFDIR;
            FQueue.PushFolder(name, facts);
            FQueue.PushFinish(0, stat.Error);
        } else {
            FQueue.PushFile(name, 0, facts); // gone since the listing: a file of 0 bytes
        }
        return;
    }
    facts = stat.Facts;
    if (S_ISDIR(facts.Mode)) {
        if (LeftOutFolder(name, FOptions))
            return; // listed without its type
        int notEntered = 0;
        if (stat.AutoMount)
            notEntered = KernelFileSystem; // entering would mount it
        else if (FOptions.OneFileSystem && facts.Device != FRootDevice)
            notEntered = OtherFileSystem;
        else if ((facts.Device != level.Device || stat.MountRoot || !stat.MountRootKnown) &&
                 IsAncestor(facts.Device, facts.Inode))
            notEntered = WalkLoop; // only a mount can make a folder its own ancestor
        if (notEntered) {
            FQueue.PushFolder(name, facts);
            FQueue.PushFinish(0, notEntered);
            return;
        }
        EnterFolder(level, name, facts);
        return;
    }
    const int64_t bytes = Figure(facts);
    FQueue.PushFile(name, bytes, facts);
    level.Total = AddSizes(level.Total, bytes);
}

// Stats the next StatBatch entries to stat of the level's listing, from the one at At.
void TFolderWalk::StatAhead(TLevel& level)
{
    FStatNames.clear();
    for (size_t at = level.At; at < level.Used && FStatNames.size() < StatBatch;) {
        const auto* entry = reinterpret_cast<const TDirEntry*>(level.Listing + at);
        if (TakeOf(*entry, FOptions) == TTake::Stat)
            FStatNames.push_back(entry->Name);
        at += entry->Length;
    }
    level.Stats.resize(FStatNames.size());
    level.StatAt = 0;
    FStat.StatAll(level.Fd, FStatNames.data(), FStatNames.size(), level.Stats.data());
}

void TFolderWalk::EnterFolder(TLevel& parent, const char* name, const TEntryFacts& facts)
{
    const int64_t ownBytes = FOptions.DiskUsage ? facts.DiskBytes : 0;
    FQueue.Boundary();
    const int fd = openat(parent.Fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (IsOwnFailure(error))
            Fail("cannot open the folder", error, FLevels.size() - 1, name);
        FQueue.PushFolder(name, facts);
        FQueue.PushFinish(ownBytes, error);
        parent.Total = AddSizes(parent.Total, ownBytes);
        return;
    }
    if (facts.Device != parent.Device && IsKernelFileSystem(fd)) {
        close(fd);
        FQueue.PushFolder(name, facts);
        FQueue.PushFinish(0, KernelFileSystem);
        return;
    }
    FQueue.PushFolder(name, facts);

    // The listing buffer is the child's now: keep the rest of the parent's listing.
    if (parent.Listing == FListingBuffer.data()) {
        const size_t rest = parent.Used - parent.At;
        parent.OwnListing.reset(rest ? new char[rest] : nullptr);
        if (rest)
            std::memcpy(parent.OwnListing.get(), parent.Listing + parent.At, rest);
        parent.Listing = parent.OwnListing.get();
        parent.At = 0;
        parent.Used = rest;
    }

    TLevel child;
    child.Fd = fd;
    child.Device = facts.Device;
    child.Inode = facts.Inode;
    child.OwnBytes = ownBytes;
    child.Name = name;
    FLevels.push_back(std::move(child)); // `parent` is not used after this
    KeepOpenLevelsBounded();
    ReadListing(FLevels.back());
}

void TFolderWalk::FinishLevel()
{
    const size_t depth = FLevels.size() - 1;
    TLevel& level = FLevels.back();
    const int64_t total = AddSizes(level.Total, level.OwnBytes);
    const int listError = level.ListError;
    if (depth > 0 && FLevels[depth - 1].Fd < 0)
        Reopen(depth - 1, level.Fd);
    close(level.Fd);
    FLevels.pop_back();
    FQueue.PushFinish(total, listError);
    if (!FLevels.empty()) {
        TLevel& parent = FLevels.back();
        parent.Total = AddSizes(parent.Total, total);
        if (parent.Used == parent.At)
            parent.OwnListing.reset(); // nothing left to walk: free it now
    }
}

// The open levels are the root and the deepest OpenLevels - 1 others: going down closes
// the descriptor of the level that leaves that window, coming back opens it again.
void TFolderWalk::KeepOpenLevelsBounded()
{
    const size_t depth = FLevels.size() - 1;
    if (depth >= OpenLevels) {
        TLevel& leaving = FLevels[depth - OpenLevels + 1];
        if (leaving.Fd >= 0 && depth - OpenLevels + 1 > 0) {
            close(leaving.Fd);
            leaving.Fd = -1;
        }
    }
}

void TFolderWalk::Reopen(size_t depth, int childFd)
{
    TLevel& level = FLevels[depth];
    const auto matches = [&level](int fd) {
        struct stat st {};
        return fstat(fd, &st) == 0 && st.st_dev == level.Device && st.st_ino == level.Inode;
    };
    // The child's "..", unless a mount or a rename changed where it leads.
    int fd = openat(childFd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && matches(fd)) {
        level.Fd = fd;
        return;
    }
    if (fd >= 0)
        close(fd);
    // Else down again by names from the nearest level still open.
    size_t from = depth;
    while (FLevels[from].Fd < 0)
        --from;
    fd = FLevels[from].Fd;
    for (size_t d = from + 1; d <= depth; ++d) {
        const int next = openat(fd, FLevels[d].Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        if (d > from + 1)
            close(fd);
        if (next < 0)
            Fail("cannot open the folder again", error, depth);
        fd = next;
    }
    if (!matches(fd)) {
        close(fd);
        Fail("cannot open the folder again", ESTALE, depth);
    }
    level.Fd = fd;
}

bool TFolderWalk::IsAncestor(uint64_t device, uint64_t inode) const
{
    return std::any_of(FLevels.begin(), FLevels.end(),
                       [&](const TLevel& level) { return level.Device == device && level.Inode == inode; });
}

std::string TFolderWalk::PathOf(size_t depth, const char* name) const
{
    std::string path = FPath;
    for (size_t d = 1; d <= depth && d < FLevels.size(); ++d) {
        path += FLevels[d].Name;
        path += '/';
    }
    if (name)
        path += name;
    return path;
}

void TFolderWalk::Fail(const std::string& what, int error, size_t depth, const char* name) const
{
    throw std::system_error(error, std::generic_category(), PathOf(depth, name) + ": " + what);
}
