#include "Scan/TFolderWalk.h"

#include "Scan/TScanQueue.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <type_traits>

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

// A folder with at least this many entries to stat shares them with the idle workers,
// in blocks of StatBlock entries.
constexpr size_t SharedFrom = 256;
constexpr size_t StatBlock = 32;

// A thread's listing buffer and stat results larger than these are given back after its
// folder.
constexpr size_t KeptListingBytes = 2 * EntryBatchBytes;
constexpr size_t KeptStatBytes = 64 << 10;

// One listing in this many is judged, whether it waited on the disk: two system calls each.
constexpr unsigned JudgedEvery = 4;

constexpr unsigned StatxMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_INO | STATX_NLINK;
// Never through a link, never triggering an automount.
constexpr int StatxFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;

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
// What the walk does with a listed entry before any stat.
enum class TTake {
    Skip, // "." and "..", and dot folders unless they count
    AsIs, // a FIFO, device or socket: a file of 0 bytes without a stat (unless disk usage)
    Stat, // anything else
};

// The times the calling thread has given up its processor to wait (for the disk, a lock, ...).
long VoluntarySwitches()
{
    struct rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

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

// A thread's listing buffer, mapped by itself rather than taken from the heap: the kernel
// writes only what it lists, so the pages beyond are never touched, and what a large
// folder made it grow is unmapped after it, leaving nothing in the thread's heap.
class TListingBuffer {
public:
    TListingBuffer() = default;
    TListingBuffer(const TListingBuffer&) = delete;
    TListingBuffer& operator=(const TListingBuffer&) = delete;
    ~TListingBuffer()
    {
        if (FData)
            munmap(FData, FSize);
    }
    char* Data() const { return FData; }
    size_t Size() const { return FSize; }
    // At least `size` bytes (a multiple of the page size), the bytes so far kept.
    // (A new mapping and a copy rather than mremap, which a race detector does not follow.)
    void Grow(size_t size)
    {
        size = (size + 4095) & ~size_t{4095};
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        if (FData) {
            std::memcpy(p, FData, FSize);
            munmap(FData, FSize);
        }
        FData = static_cast<char*>(p);
        FSize = size;
    }
    // `size` a multiple of the page size.
    void ShrinkTo(size_t size)
    {
        if (FSize > size && munmap(FData + size, FSize - size) == 0) {
            FSize = size;
            if (size == 0)
                FData = nullptr;
        }
    }

private:
    char* FData = nullptr;
    size_t FSize = 0;
};

// An array of plain values in a TListingBuffer: a thread's scratch arrays leave nothing in
// its heap either.
template <typename T> class TScratchArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    void Clear() { FSize = 0; }
    size_t Size() const { return FSize; }
    T* Data() { return reinterpret_cast<T*>(FBuffer.Data()); }
    T& operator[](size_t i) { return Data()[i]; }
    const T& operator[](size_t i) const { return reinterpret_cast<const T*>(FBuffer.Data())[i]; }
    // `size` values, those beyond the ones before not set.
    void Resize(size_t size)
    {
        if (size * sizeof(T) > FBuffer.Size())
            FBuffer.Grow(std::max(FBuffer.Size() * 2, size * sizeof(T)));
        FSize = size;
    }
    void Assign(size_t size, const T& value)
    {
        Resize(size);
        std::fill(Data(), Data() + size, value);
    }
    void PushBack(const T& value)
    {
        Resize(FSize + 1);
        Data()[FSize - 1] = value;
    }
    void ShrinkTo(size_t bytes) { FBuffer.ShrinkTo(bytes); }

private:
    TListingBuffer FBuffer;
    size_t FSize = 0;
};

// One record of a listed folder, as the scan thread pushes it: the header, the entry's
// facts, for a folder to enter its node, then the name with its NUL, padded to 8 bytes.
enum TRecordKind : uint8_t {
    RecordFile,       // a file counted by its figure
    RecordZero,       // a file of 0 bytes: a device, FIFO or socket, or an entry gone since the listing
    RecordNotEntered, // a folder with no entries: its error or why it is not entered
    RecordEnter,      // a folder walked: its node follows the facts
};

struct TRecordHead {
    TRecordKind Kind;
    uint8_t Unused = 0;
    uint16_t NameLength;
    int32_t Error;
};
static_assert(sizeof(TRecordHead) == 8 && sizeof(TEntryFacts) % 8 == 0);

} // namespace

struct TFolderWalk::TStatResult {
    TEntryFacts Facts;
    int Error = 0;               // errno when statx failed, else 0
    bool AutoMount = false;      // an automount trigger
    bool MountRoot = false;      // the root of a mount
    bool MountRootKnown = false; // whether the kernel reports MountRoot at all
};

struct TFolderWalk::TNode {
    TNode* Parent = nullptr;
    const char* Name; // its name in its parent (the root: the chosen path), after the node
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t OwnBytes = 0; // the folder's own blocks, with disk usage
    size_t Depth = 0;
    uint64_t Number = 0; // the order of its making, to order nodes of one depth
    // Every node alive, linked.
    TNode* AllPrev = nullptr;
    TNode* AllNext = nullptr;
    // The folders not listed yet, linked in depth-first order, while InList.
    TNode* Prev = nullptr;
    TNode* Next = nullptr;
    bool InList = false;
    bool Claimed = false; // a thread lists it, or has
    bool Listing = false; // its lister still uses Fd
    bool Listed = false;  // the results below are final
    int Fd = -1;
    unsigned PendingChildren = 0; // sub-folders published and not opened yet
    unsigned Pins = 0;            // threads opening a sub-folder from Fd
    // What listing it gave.
    int ListError = 0;        // an errno, or TNotEntered: no entries
    int64_t FinishBytes = 0;  // its total when ListError
    std::exception_ptr Fatal; // an error of the walk, thrown when the scan thread reaches it
    const char* Records = nullptr;
    size_t RecordBytes = 0;
    void* NodeSlab = nullptr; // where the node and its name live
    void* RecordSlab = nullptr;
};

// Blocks of memory for nodes and records, mapped by the walk: a slab serves the small ones
// one after the other and is unmapped when its last one is freed (one empty slab is kept
// for the next); a large one gets a mapping of its own. The nodes and records are freed in
// about the order they were made, so few slabs are live at a time.
struct TFolderWalk::TSlabs {
    static constexpr size_t SlabBytes = 64 << 10;
    static constexpr size_t OwnFrom = 16 << 10;
    struct TSlab {
        size_t Bytes; // of the mapping
        size_t Used;
        size_t Live;
    };
    static constexpr size_t HeadBytes = (sizeof(TSlab) + 15) & ~size_t{15};

    std::mutex Mutex;
    TSlab* Current = nullptr;
    TSlab* Spare = nullptr;

    ~TSlabs()
    {
        for (TSlab* slab : {Current, Spare})
            if (slab)
                munmap(slab, slab->Bytes);
    }

    static TSlab* Map(size_t bytes)
    {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        auto* slab = static_cast<TSlab*>(p);
        slab->Bytes = bytes;
        slab->Used = HeadBytes;
        slab->Live = 0;
        return slab;
    }

    // Under Mutex: an empty slab goes, or is kept as the spare.
    void Drop(TSlab* slab)
    {
        if (slab->Bytes == SlabBytes && !Spare) {
            slab->Used = HeadBytes;
            Spare = slab;
        } else {
            munmap(slab, slab->Bytes);
        }
    }

    void* Allocate(size_t bytes, void*& slabOut)
    {
        bytes = (bytes + 15) & ~size_t{15};
        if (bytes > OwnFrom) {
            const size_t page = 4096;
            TSlab* own = Map((HeadBytes + bytes + page - 1) & ~(page - 1));
            own->Live = 1;
            slabOut = own;
            return reinterpret_cast<char*>(own) + HeadBytes;
        }
        std::lock_guard lock(Mutex);
        if (!Current || Current->Used + bytes > SlabBytes) {
            TSlab* full = Current;
            Current = Spare ? Spare : Map(SlabBytes);
            Spare = nullptr;
            if (full && full->Live == 0)
                Drop(full);
        }
        void* p = reinterpret_cast<char*>(Current) + Current->Used;
        Current->Used += bytes;
        ++Current->Live;
        slabOut = Current;
        return p;
    }

    void Free(void* slabIn)
    {
        auto* slab = static_cast<TSlab*>(slabIn);
        std::lock_guard lock(Mutex);
        if (--slab->Live == 0 && slab != Current)
            Drop(slab);
    }
};

// What one thread needs to list a folder, kept from folder to folder.
struct TFolderWalk::TScratch {
    struct TLateChild {
        TNode* Node; // null when not entered
        int NotEntered;
    };
    TListingBuffer Listing;
    TScratchArray<const char*> Names;
    TScratchArray<TStatResult> DirStats;
    TScratchArray<TStatResult> Stats;
    TScratchArray<TNode*> DirChildren; // per sub-folder stat-ed first: its node, or null
    TScratchArray<int> DirNotEntered;
    TScratchArray<TNode*> Published;
    TScratchArray<TLateChild> LateChildren; // folders listed without their type
    // The thread's listings since it last judged whether they wait on the disk, and how
    // many of them waited.
    unsigned Listings = 0;
    unsigned ListingsWaited = 0;
    unsigned Turn = 0; // one listing in JudgedEvery is judged

    // The buffers beyond these sizes given back.
    void ShrinkTo(size_t listingBytes, size_t statBytes)
    {
        Listing.ShrinkTo(listingBytes);
        DirStats.ShrinkTo(statBytes);
        Stats.ShrinkTo(statBytes);
        Names.ShrinkTo(statBytes);
    }
};

// A large folder's entries, stat-ed by its lister and any idle workers, a block at a time.
struct TFolderWalk::TStatJob {
    int Fd = -1;
    const char* const* Names = nullptr;
    TStatResult* Results = nullptr;
    size_t Count = 0;
    std::atomic<size_t> Next{0};
    unsigned Helpers = 0; // under the walk's mutex
};

void TFolderWalk::StatOne(int fd, const char* name, TStatResult& result)
{
    struct statx st {};
    if (statx(fd, name, StatxFlags, StatxMask, &st) != 0) {
        result = TStatResult();
        result.Error = errno;
        return;
    }
    TEntryFacts& facts = result.Facts;
    facts.ApparentBytes = static_cast<int64_t>(st.stx_size);
    facts.DiskBytes = static_cast<int64_t>(st.stx_blocks) * 512;
    facts.Device = makedev(st.stx_dev_major, st.stx_dev_minor);
    facts.Inode = st.stx_ino;
    facts.Links = st.stx_nlink;
    facts.Mode = st.stx_mode;
    result.Error = 0;
    result.AutoMount = (st.stx_attributes & STATX_ATTR_AUTOMOUNT) != 0;
    result.MountRoot = (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    result.MountRootKnown = (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
}

namespace {

size_t RecordSize(size_t nameLength, bool withNode)
{
    return sizeof(TRecordHead) + sizeof(TEntryFacts) + (withNode ? sizeof(void*) : 0) + ((nameLength + 8) & ~size_t{7});
}

char* WriteRecord(char* out, TRecordKind kind, int error, const TEntryFacts& facts, const char* name, const void* child)
{
    const size_t length = std::strlen(name);
    const TRecordHead head{kind, 0, static_cast<uint16_t>(length), error};
    char* p = out;
    std::memcpy(p, &head, sizeof head);
    p += sizeof head;
    std::memcpy(p, &facts, sizeof facts);
    p += sizeof facts;
    if (kind == RecordEnter) {
        std::memcpy(p, &child, sizeof child);
        p += sizeof child;
    }
    std::memcpy(p, name, length + 1);
    return out + RecordSize(length, kind == RecordEnter);
}

} // namespace

bool TFolderWalk::THeldOrder::operator()(const TNode* a, const TNode* b) const
{
    return a->Depth != b->Depth ? a->Depth < b->Depth : a->Number < b->Number;
}

unsigned TFolderWalk::WorkersOf(const TScanOptions& options)
{
    if (options.Threads > 0)
        return options.Threads;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return 1;
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&cpus)));
}

TFolderWalk::TFolderWalk(std::string path, const TScanOptions& options, TScanQueue& queue)
    : FPath(std::move(path))
    , FOptions(options)
    , FQueue(queue)
    , FWorkerCount(WorkersOf(options))
    , FDiskBound(options.SparesAlways && FWorkerCount > 1)
    , FOwnScratch(std::make_unique<TScratch>())
    , FSlabs(std::make_unique<TSlabs>())
{
}

TFolderWalk::~TFolderWalk()
{
    Stop();
    while (FAllNodes)
        Delete(FAllNodes);
}

void TFolderWalk::Stop()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWork.notify_all();
    FSpareWork.notify_all();
    for (std::thread& worker : FWorkers)
        worker.join();
    if (!FWorkers.empty())
        malloc_trim(0); // what the workers' own arenas hold free goes back to the system
    FWorkers.clear();
}

TFolderWalk::TNode* TFolderWalk::MakeNode(TNode* parent, const char* name, size_t nameLength)
{
    void* slab;
    void* p = FSlabs->Allocate(sizeof(TNode) + nameLength + 1, slab);
    auto* node = new (p) TNode;
    char* ownName = reinterpret_cast<char*>(node + 1);
    std::memcpy(ownName, name, nameLength);
    ownName[nameLength] = 0;
    node->Name = ownName;
    node->Parent = parent;
    node->NodeSlab = slab;
    return node;
}

TFolderWalk::TNode* TFolderWalk::MakeChild(TNode& parent, const char* name, const TEntryFacts& facts)
{
    TNode* node = MakeNode(&parent, name, std::strlen(name));
    node->Device = facts.Device;
    node->Inode = facts.Inode;
    node->OwnBytes = FOptions.DiskUsage ? facts.DiskBytes : 0;
    node->Depth = parent.Depth + 1;
    return node;
}

// Under the mutex: the node leaves the list of folders not listed yet, if it is there.
void TFolderWalk::Unlist(TNode& node)
{
    if (!node.InList)
        return;
    (node.Prev ? node.Prev->Next : FFirstWaiting) = node.Next;
    if (node.Next)
        node.Next->Prev = node.Prev;
    node.InList = false;
}

// Under the mutex: the node leaves every list, its descriptor is closed, its memory freed.
void TFolderWalk::Delete(TNode* node)
{
    Unlist(*node);
    if (node->Fd >= 0) {
        FHeld.erase(node);
        close(node->Fd);
    }
    (node->AllPrev ? node->AllPrev->AllNext : FAllNodes) = node->AllNext;
    if (node->AllNext)
        node->AllNext->AllPrev = node->AllPrev;
    void* const slab = node->NodeSlab;
    if (node->RecordSlab)
        FSlabs->Free(node->RecordSlab);
    node->~TNode();
    FSlabs->Free(slab);
}

void TFolderWalk::Run()
{
    FQueue.Boundary();
    const int fd = open(FPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        const int error = errno;
        if (IsOwnFailure(error))
            throw std::system_error(error, std::generic_category(), FPath + ": cannot open the folder");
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
    {
        std::lock_guard lock(FMutex);
        FRoot = MakeNode(nullptr, FPath.c_str(), FPath.size());
        FRoot->Device = facts.Device;
        FRoot->Inode = facts.Inode;
        FRoot->OwnBytes = FOptions.DiskUsage ? facts.DiskBytes : 0;
        FRoot->Fd = fd;
        FRoot->Claimed = true;
        FAllNodes = FRoot;
    }
    for (unsigned i = 0; i < FWorkerCount; ++i)
        FWorkers.emplace_back([this] { WorkerLoop(false); });
    if (FDiskBound.load(std::memory_order_relaxed)) {
        std::lock_guard lock(FMutex);
        StartSpares();
    }

    struct TFrame {
        TNode* Node;
        size_t At;
        int64_t Total;
    };
    std::vector<TFrame> frames;
    List(*FRoot, *FOwnScratch);
    if (FRoot->Fatal)
        std::rethrow_exception(FRoot->Fatal);
    if (FRoot->ListError) {
        FQueue.PushFinish(FRoot->FinishBytes, FRoot->ListError);
        Stop();
        return;
    }
    {
        std::lock_guard lock(FMutex);
        FAheadBytes -= FRoot->RecordBytes;
    }
    frames.push_back({FRoot, 0, 0});
    while (!frames.empty()) {
        TFrame& frame = frames.back();
        TNode& node = *frame.Node;
        if (frame.At == node.RecordBytes) {
            const int64_t total = AddSizes(frame.Total, node.OwnBytes);
            frames.pop_back();
            FQueue.PushFinish(total, 0);
            if (!frames.empty())
                frames.back().Total = AddSizes(frames.back().Total, total);
            std::lock_guard lock(FMutex);
            Delete(&node);
            continue;
        }
        const char* p = node.Records + frame.At;
        TRecordHead head;
        std::memcpy(&head, p, sizeof head);
        TEntryFacts entryFacts;
        std::memcpy(&entryFacts, p + sizeof head, sizeof entryFacts);
        const char* name = p + sizeof head + sizeof entryFacts + (head.Kind == RecordEnter ? sizeof(void*) : 0);
        frame.At += RecordSize(head.NameLength, head.Kind == RecordEnter);
        const std::string_view nameView(name, head.NameLength);
        switch (head.Kind) {
        case RecordFile: {
            const int64_t bytes = Figure(entryFacts);
            FQueue.PushFile(nameView, bytes, entryFacts);
            frame.Total = AddSizes(frame.Total, bytes);
            break;
        }
        case RecordZero:
            FQueue.PushFile(nameView, 0, entryFacts);
            break;
        case RecordNotEntered:
            FQueue.PushFolder(nameView, entryFacts);
            FQueue.PushFinish(0, head.Error);
            break;
        case RecordEnter: {
            TNode* child;
            std::memcpy(&child, p + sizeof head + sizeof entryFacts, sizeof child);
            FQueue.PushFolder(nameView, entryFacts);
            AwaitListed(*child, *FOwnScratch);
            if (child->Fatal)
                std::rethrow_exception(child->Fatal);
            if (child->ListError) {
                FQueue.PushFinish(child->FinishBytes, child->ListError);
                frame.Total = AddSizes(frame.Total, child->FinishBytes);
                std::lock_guard lock(FMutex);
                Delete(child);
                break;
            }
            bool wake = false;
            {
                std::lock_guard lock(FMutex);
                FAheadBytes -= child->RecordBytes;
                if (FMemoryBound && FAheadBytes < AheadLimit() / 2) {
                    FMemoryBound = false;
                    wake = true;
                }
            }
            if (wake) {
                FWork.notify_all();
                FSpareWork.notify_all();
            }
            frames.push_back({child, 0, 0}); // `frame` is not used after this
            break;
        }
        }
    }
    Stop();
}

// The scan thread's wait for the folder it reaches: listed by a worker, or by itself when
// no worker has taken it yet.
void TFolderWalk::AwaitListed(TNode& node, TScratch& scratch)
{
    std::unique_lock lock(FMutex);
    if (node.Listed)
        return;
    if (!node.Claimed) {
        node.Claimed = true;
        lock.unlock();
        FQueue.Boundary();
        List(node, scratch);
        return;
    }
    lock.unlock();
    FQueue.Boundary();
    lock.lock();
    FWaiting = &node;
    FListed.wait(lock, [&node] { return node.Listed; });
    FWaiting = nullptr;
}

int64_t TFolderWalk::Figure(const TEntryFacts& facts)
{
    if (!FOptions.DiskUsage)
        return S_ISREG(facts.Mode) || S_ISLNK(facts.Mode) ? facts.ApparentBytes : 0;
    if (facts.Links > 1 && !FCountedInodes.emplace(facts.Device, facts.Inode).second)
        return 0; // another link of an inode counted already
    return facts.DiskBytes;
}

// A worker's life; a spare works only while the walk waits on the disk.
void TFolderWalk::WorkerLoop(bool spare)
{
    TScratch scratch;
    std::unique_lock lock(FMutex);
    while (!FStop) {
        const bool works = !spare || FDiskBound.load(std::memory_order_relaxed);
        if (works && HelpStatJob(lock))
            continue;
        TNode* next = nullptr;
        if (works) {
            next = FFirstWaiting;
            while (next && next->Claimed)
                next = next->Next;
            if (next && FAheadBytes >= AheadLimit()) {
                FMemoryBound = true;
                next = nullptr;
            }
        }
        if (next) {
            next->Claimed = true;
            lock.unlock();
            List(*next, scratch);
            lock.lock();
            continue;
        }
        if (spare) {
            if (!works)
                scratch.ShrinkTo(0, 0); // the spare may sleep long: it keeps nothing
            ++FIdleSpares;
            FSpareWork.wait(lock);
            --FIdleSpares;
        } else {
            ++FIdle;
            FWork.wait(lock);
            --FIdle;
        }
    }
}

// Under the mutex: how far the workers may list ahead of the scan thread.
size_t TFolderWalk::AheadLimit() const
{
    return FDiskBound.load(std::memory_order_relaxed) ? DiskLookAheadBytes : LookAheadBytes;
}

// Under the mutex: the spares to wake for `count` new pieces of work, `woken` workers woken.
unsigned TFolderWalk::SparesToWake(unsigned count, unsigned woken) const
{
    if (!FDiskBound.load(std::memory_order_relaxed) || count <= woken)
        return 0;
    return std::min(FIdleSpares, count - woken);
}

// One listing, and whether it waited; every DiskWindow listings the thread judges whether
// the walk waits on the disk (more than half of them waited), and sets it so (the last
// thread to judge decides).
void TFolderWalk::NoteListing(TScratch& scratch, bool waited)
{
    scratch.ListingsWaited += waited ? 1 : 0;
    if (++scratch.Listings < DiskWindow)
        return;
    const bool waits = scratch.ListingsWaited * 2 > DiskWindow;
    scratch.Listings = scratch.ListingsWaited = 0;
    if (waits == FDiskBound.load(std::memory_order_relaxed))
        return;
    {
        std::lock_guard lock(FMutex);
        FDiskBound.store(waits, std::memory_order_relaxed);
        if (waits)
            StartSpares();
    }
    if (waits)
        FSpareWork.notify_all();
}

// Under the mutex: the spare workers, the first time the walk waits on the disk (a scan on a
// warm cache never starts them). A spare that cannot be started is done without.
void TFolderWalk::StartSpares()
{
    if (FSparesStarted || FStop || FWorkerCount < 2)
        return;
    FSparesStarted = true;
    try {
        for (unsigned i = 0; i < FWorkerCount; ++i)
            FWorkers.emplace_back([this] { WorkerLoop(true); });
    } catch (const std::system_error&) {
    }
}

// Lists one folder into its records, or finds why it has none; the node is Listed after.
void TFolderWalk::List(TNode& node, TScratch& scratch)
{
    try {
        if (&node != FRoot) {
            int error = 0;
            const int fd = OpenFolder(node, error);
            if (fd < 0) {
                if (IsOwnFailure(error))
                    throw std::system_error(error, std::generic_category(),
                                            PathOf(*node.Parent, node.Name) + ": cannot open the folder");
                node.ListError = error;
                node.FinishBytes = node.OwnBytes;
            } else if (node.Device != node.Parent->Device && IsKernelFileSystem(fd)) {
                close(fd);
                node.ListError = KernelFileSystem;
            } else {
                std::lock_guard lock(FMutex);
                node.Fd = fd;
                node.Listing = true;
            }
        } else {
            std::lock_guard lock(FMutex);
            node.Listing = true;
        }
        if (node.Listing)
            ListOpened(node, scratch);
    } catch (...) {
        node.Fatal = std::current_exception();
    }
    // What a large folder needed is given back: every worker would keep its largest.
    scratch.ShrinkTo(KeptListingBytes, KeptStatBytes);
    MarkListed(node);
}

void TFolderWalk::MarkListed(TNode& node)
{
    bool wake;
    {
        std::lock_guard lock(FMutex);
        node.Listed = true;
        node.Listing = false;
        Unlist(node);
        FAheadBytes += node.RecordBytes;
        if (node.Fd >= 0 && &node != FRoot) {
            if (node.PendingChildren == 0 && node.Pins == 0) {
                Release(node);
            } else {
                FHeld.insert(&node);
                EvictHeld();
            }
        }
        wake = FWaiting == &node;
    }
    if (wake)
        FListed.notify_one();
}

void TFolderWalk::ListOpened(TNode& node, TScratch& scratch)
{
    const int fd = node.Fd;
    const bool judged = FWorkerCount > 1 && !FOptions.SparesAlways && scratch.Turn++ % JudgedEvery == 0;
    const long switchesFrom = judged ? VoluntarySwitches() : 0;
    size_t used = 0;
    for (;;) {
        if (scratch.Listing.Size() - used < EntryBatchBytes)
            scratch.Listing.Grow(std::max(scratch.Listing.Size() * 2, used + EntryBatchBytes));
        const long n = syscall(SYS_getdents64, fd, scratch.Listing.Data() + used, scratch.Listing.Size() - used);
        if (n <= 0)
            break; // the end, or a listing that fails midway: what was listed counts
        used += static_cast<size_t>(n);
    }
    if (judged)
        NoteListing(scratch, VoluntarySwitches() != switchesFrom);
    const char* const listing = scratch.Listing.Data();
    const auto entryAt = [listing](size_t at) { return reinterpret_cast<const TDirEntry*>(listing + at); };

    // The sub-folders first: the other workers can start on them while this one stats the rest.
    scratch.Names.Clear();
    for (size_t at = 0; at < used; at += entryAt(at)->Length)
        if (entryAt(at)->Type == DT_DIR && TakeOf(*entryAt(at), FOptions) == TTake::Stat)
            scratch.Names.PushBack(entryAt(at)->Name);
    scratch.DirStats.Resize(scratch.Names.Size());
    StatShared(fd, scratch.Names.Data(), scratch.Names.Size(), scratch.DirStats.Data());
    scratch.DirChildren.Assign(scratch.Names.Size(), nullptr);
    scratch.DirNotEntered.Assign(scratch.Names.Size(), 0);
    scratch.Published.Clear();
    for (size_t i = 0; i < scratch.Names.Size(); ++i) {
        const TStatResult& stat = scratch.DirStats[i];
        if (stat.Error || !S_ISDIR(stat.Facts.Mode))
            continue;
        scratch.DirNotEntered[i] = NotEnteredOf(node, stat);
        if (!scratch.DirNotEntered[i]) {
            scratch.DirChildren[i] = MakeChild(node, scratch.Names[i], stat.Facts);
            scratch.Published.PushBack(scratch.DirChildren[i]);
        }
    }
    Publish(node, scratch.Published.Data(), scratch.Published.Size());

    scratch.Names.Clear();
    for (size_t at = 0; at < used; at += entryAt(at)->Length)
        if (entryAt(at)->Type != DT_DIR && TakeOf(*entryAt(at), FOptions) == TTake::Stat)
            scratch.Names.PushBack(entryAt(at)->Name);
    scratch.Stats.Resize(scratch.Names.Size());
    StatShared(fd, scratch.Names.Data(), scratch.Names.Size(), scratch.Stats.Data());
    if (!IsSearchable(node, scratch, used))
        return;

    // The records, in the listing's order: measured, then written to a block of their size.
    // A folder listed without its type is decided while measuring.
    scratch.LateChildren.Clear();
    size_t bytes = 0;
    char* out = nullptr;
    const auto add = [&](TRecordKind kind, int error, const TEntryFacts& facts, const char* name,
                         const TNode* child = nullptr) {
        if (out)
            out = WriteRecord(out, kind, error, facts, name, child);
        else
            bytes += RecordSize(std::strlen(name), kind == RecordEnter);
    };
    for (int pass = 0; pass < 2; ++pass) {
        size_t dirAt = 0, otherAt = 0, lateAt = 0;
        for (size_t at = 0; at < used; at += entryAt(at)->Length) {
            const TDirEntry& entry = *entryAt(at);
            const char* name = entry.Name;
            const TTake take = TakeOf(entry, FOptions);
            if (take == TTake::Skip)
                continue;
            TEntryFacts facts;
            if (take == TTake::AsIs) {
                facts.Mode = static_cast<uint32_t>(DTTOIF(entry.Type));
                add(RecordZero, 0, facts, name);
                continue;
            }
            const bool listedAsFolder = entry.Type == DT_DIR;
            const size_t dirIndex = dirAt;
            const TStatResult& stat = listedAsFolder ? scratch.DirStats[dirAt++] : scratch.Stats[otherAt++];
            if (stat.Error) {
                if (listedAsFolder) {
                    facts.Mode = S_IFDIR;
                    add(RecordNotEntered, stat.Error, facts, name);
                } else {
                    add(RecordZero, 0, facts, name); // gone since the listing: a file of 0 bytes
                }
                continue;
            }
            facts = stat.Facts;
            if (!S_ISDIR(facts.Mode)) {
                add(RecordFile, 0, facts, name);
                continue;
            }
            if (LeftOutFolder(name, FOptions))
                continue; // listed without its type
            TNode* child = nullptr;
            int notEntered = 0;
            if (listedAsFolder) {
                child = scratch.DirChildren[dirIndex];
                notEntered = scratch.DirNotEntered[dirIndex];
            } else if (pass == 0) {
                notEntered = NotEnteredOf(node, stat);
                child = notEntered ? nullptr : MakeChild(node, name, facts);
                scratch.LateChildren.PushBack({child, notEntered});
            } else {
                child = scratch.LateChildren[lateAt].Node;
                notEntered = scratch.LateChildren[lateAt++].NotEntered;
            }
            if (child)
                add(RecordEnter, 0, facts, name, child);
            else
                add(RecordNotEntered, notEntered, facts, name);
        }
        if (pass == 0) {
            node.RecordBytes = bytes;
            if (bytes) {
                out = static_cast<char*>(FSlabs->Allocate(bytes, node.RecordSlab));
                node.Records = out;
            }
            if (!out)
                break;
        }
    }
    scratch.Published.Clear();
    for (size_t i = 0; i < scratch.LateChildren.Size(); ++i)
        if (scratch.LateChildren[i].Node)
            scratch.Published.PushBack(scratch.LateChildren[i].Node);
    Publish(node, scratch.Published.Data(), scratch.Published.Size());
}

// A folder that can be read but not searched (no execute permission) lists its names, but
// none of its entries can be stat-ed: it could not be listed whole, and it gets no entries
// and EACCES, as a folder that cannot be opened (its total is its own blocks). An EACCES on
// the first entry of the listing that was stat-ed comes from the folder, since a lookup of
// one name checks nothing but the folder's search permission, and a lookup of "." confirms
// it, so that an entry that a security module denies alone is not taken for the folder. A
// folder that lists nothing but "." and ".." loses nothing, and counts as listed.
bool TFolderWalk::IsSearchable(TNode& node, const TScratch& scratch, size_t used)
{
    const char* const listing = scratch.Listing.Data();
    const TStatResult* first = nullptr;
    bool listsAnEntry = false;
    for (size_t at = 0; at < used && !first;) {
        const auto& entry = *reinterpret_cast<const TDirEntry*>(listing + at);
        listsAnEntry = listsAnEntry || !IsDotOrDotDot(entry.Name);
        if (TakeOf(entry, FOptions) == TTake::Stat)
            first = entry.Type == DT_DIR ? &scratch.DirStats[0] : &scratch.Stats[0];
        at += entry.Length;
    }
    if (first ? first->Error != EACCES : !listsAnEntry)
        return true;
    struct stat st {};
    if (fstatat(node.Fd, ".", &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != EACCES)
        return true;
    node.ListError = EACCES;
    node.FinishBytes = node.OwnBytes;
    return false;
}

int TFolderWalk::NotEnteredOf(const TNode& node, const TStatResult& stat) const
{
    const TEntryFacts& facts = stat.Facts;
    if (stat.AutoMount)
        return KernelFileSystem; // entering would mount it
    if (FOptions.OneFileSystem && facts.Device != FRootDevice)
        return OtherFileSystem;
    if ((facts.Device != node.Device || stat.MountRoot || !stat.MountRootKnown) &&
        IsAncestor(node, facts.Device, facts.Inode))
        return WalkLoop; // only a mount can make a folder its own ancestor
    return 0;
}

bool TFolderWalk::IsAncestor(const TNode& from, uint64_t device, uint64_t inode) const
{
    for (const TNode* node = &from; node; node = node->Parent)
        if (node->Device == device && node->Inode == inode)
            return true;
    return false;
}

// The children enter the list of folders to list right after their parent, in order, so
// that the list stays in depth-first order; they join the nodes alive.
void TFolderWalk::Publish(TNode& parent, TNode* const* children, size_t count)
{
    if (count == 0)
        return;
    unsigned wake, spares;
    {
        std::lock_guard lock(FMutex);
        TNode* after = &parent;
        for (size_t i = 0; i < count; ++i) {
            TNode* const child = children[i];
            child->Number = ++FNodeNumber;
            child->AllNext = FAllNodes;
            if (FAllNodes)
                FAllNodes->AllPrev = child;
            FAllNodes = child;
            if (after->InList) {
                child->Prev = after;
                child->Next = after->Next;
                if (after->Next)
                    after->Next->Prev = child;
                after->Next = child;
            } else {
                // The parent was listed already or is the root: first in the list.
                child->Prev = nullptr;
                child->Next = FFirstWaiting;
                if (FFirstWaiting)
                    FFirstWaiting->Prev = child;
                FFirstWaiting = child;
            }
            child->InList = true;
            after = child;
        }
        parent.PendingChildren += static_cast<unsigned>(count);
        wake = std::min<unsigned>(FIdle, static_cast<unsigned>(count));
        spares = SparesToWake(static_cast<unsigned>(count), wake);
    }
    for (unsigned i = 0; i < wake; ++i)
        FWork.notify_one();
    for (unsigned i = 0; i < spares; ++i)
        FSpareWork.notify_one();
}

// Opens a published folder from its parent's descriptor, opened again first if it was
// closed; -1 and `error` when the folder cannot be opened.
int TFolderWalk::OpenFolder(TNode& node, int& error)
{
    TNode& parent = *node.Parent;
    std::unique_lock lock(FMutex);
    ++parent.Pins;
    struct TUnpin {
        TFolderWalk& Walk;
        TNode& Parent;
        std::unique_lock<std::mutex>& Lock;
        ~TUnpin()
        {
            if (!Lock.owns_lock())
                Lock.lock();
            --Parent.PendingChildren;
            Walk.Unpin(Parent);
        }
    } unpin{*this, parent, lock};
    while (parent.Fd < 0) {
        lock.unlock();
        const int fd = OpenAgain(parent);
        lock.lock();
        if (fd < 0)
            continue; // another worker has opened it again meanwhile
        if (parent.Fd >= 0) {
            close(fd); // another worker was first
        } else {
            parent.Fd = fd;
            FHeld.insert(&parent);
            EvictHeld();
        }
    }
    const int parentFd = parent.Fd;
    lock.unlock();
    const int fd = openat(parentFd, node.Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    error = fd < 0 ? errno : 0;
    return fd;
}

// A closed folder's descriptor again, by its names from its nearest ancestor still open
// (the root always is), checked by device and inode; -1 when another thread has opened it
// again already.
int TFolderWalk::OpenAgain(TNode& node)
{
    std::vector<TNode*> down;
    TNode* from = &node;
    std::unique_lock lock(FMutex);
    if (node.Fd >= 0)
        return -1;
    while (from->Fd < 0) {
        down.push_back(from);
        from = from->Parent;
    }
    ++from->Pins;
    int fd = from->Fd;
    lock.unlock();
    int error = 0;
    for (size_t i = down.size(); i-- > 0;) {
        const int next = openat(fd, down[i]->Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        error = errno;
        if (fd != from->Fd)
            close(fd);
        fd = next;
        if (fd < 0)
            break;
    }
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_dev != node.Device || st.st_ino != node.Inode)) {
        close(fd);
        fd = -1;
        error = ESTALE;
    }
    lock.lock();
    Unpin(*from);
    lock.unlock();
    if (fd < 0)
        throw std::system_error(error, std::generic_category(), PathOf(node) + ": cannot open the folder again");
    return fd;
}

// Under the mutex: past HeldLevels descriptors kept, the shallowest not in use are closed.
void TFolderWalk::EvictHeld()
{
    for (auto it = FHeld.begin(); FHeld.size() > HeldLevels && it != FHeld.end();) {
        TNode* node = *it;
        if (node->Pins > 0) {
            ++it;
            continue;
        }
        close(node->Fd);
        node->Fd = -1;
        it = FHeld.erase(it);
    }
}

// Under the mutex.
void TFolderWalk::Unpin(TNode& node)
{
    --node.Pins;
    if (node.Pins == 0 && node.PendingChildren == 0 && !node.Listing && node.Listed)
        Release(node);
}

// Under the mutex: no sub-folder of the node waits to be opened, its descriptor goes.
void TFolderWalk::Release(TNode& node)
{
    if (node.Fd < 0 || &node == FRoot)
        return;
    FHeld.erase(&node);
    close(node.Fd);
    node.Fd = -1;
}

// Stats names[i] relative to `fd` into results[i], for i < count; a large folder's entries
// are shared with the idle workers.
void TFolderWalk::StatShared(int fd, const char* const* names, size_t count, TStatResult* results)
{
    if (count < SharedFrom || FWorkerCount < 2) {
        for (size_t i = 0; i < count; ++i)
            StatOne(fd, names[i], results[i]);
        return;
    }
    TStatJob job;
    job.Fd = fd;
    job.Names = names;
    job.Results = results;
    job.Count = count;
    unsigned wake, spares;
    {
        std::lock_guard lock(FMutex);
        FJobs.push_back(&job);
        wake = std::min<unsigned>(FIdle, static_cast<unsigned>(count / StatBlock));
        spares = SparesToWake(static_cast<unsigned>(count / StatBlock), wake);
    }
    for (unsigned i = 0; i < wake; ++i)
        FWork.notify_one();
    for (unsigned i = 0; i < spares; ++i)
        FSpareWork.notify_one();
    for (;;) {
        const size_t first = job.Next.fetch_add(StatBlock, std::memory_order_relaxed);
        if (first >= count)
            break;
        const size_t end = std::min(count, first + StatBlock);
        for (size_t i = first; i < end; ++i)
            StatOne(fd, names[i], results[i]);
    }
    // Every block is claimed: wait for the helpers' last ones. The mutex also makes their
    // results visible here.
    std::unique_lock lock(FMutex);
    FJobs.erase(std::find(FJobs.begin(), FJobs.end(), &job));
    FJobEnd.wait(lock, [&job] { return job.Helpers == 0; });
}

// A worker's share of a large folder's entries, when one has blocks left; false when none has.
bool TFolderWalk::HelpStatJob(std::unique_lock<std::mutex>& lock)
{
    TStatJob* job = nullptr;
    for (TStatJob* candidate : FJobs)
        if (candidate->Next.load(std::memory_order_relaxed) < candidate->Count) {
            job = candidate;
            break;
        }
    if (!job)
        return false;
    ++job->Helpers;
    lock.unlock();
    // The folder opened again for this thread: threads looking names up from one open
    // file would each count a reference on it at every statx, and that counter would move
    // between the cores at every call.
    const int own = openat(job->Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int fd = own >= 0 ? own : job->Fd;
    for (;;) {
        const size_t first = job->Next.fetch_add(StatBlock, std::memory_order_relaxed);
        if (first >= job->Count)
            break;
        const size_t end = std::min(job->Count, first + StatBlock);
        for (size_t i = first; i < end; ++i)
            StatOne(fd, job->Names[i], job->Results[i]);
    }
    if (own >= 0)
        close(own);
    lock.lock();
    if (--job->Helpers == 0)
        FJobEnd.notify_all();
    return true;
}

std::string TFolderWalk::PathOf(const TNode& node, const char* name) const
{
    std::vector<const TNode*> chain;
    for (const TNode* at = &node; at->Parent; at = at->Parent)
        chain.push_back(at);
    std::string path = FPath;
    for (size_t i = chain.size(); i-- > 0;) {
        path += chain[i]->Name;
        path += '/';
    }
    if (name)
        path += name;
    return path;
}
