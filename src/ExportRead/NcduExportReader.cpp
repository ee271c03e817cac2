/*
 * Turns an ncdu JSON export into the changes of a scan while it is being parsed, without holding
 * the document in memory. RapidJSON pulls bytes from TChunkStream and calls THandler for each
 * bracket, key and scalar; the handler's state says what may come next, FEntry gathers the
 * description being read, and FOpen holds the folders not yet closed. A finished description goes
 * to the sink as a file or a folder, and closing a folder adds its total to its parent's. Since
 * the sink is fed as the parse goes, it may have had changes already when ReadNcduExport throws.
 */
#include "ExportRead/NcduExportReader.h"

#include "ExportRead/TExportInput.h"
#include "Scan/TScanSink.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cerrno>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace {

constexpr size_t ChunkBytes = 64 * 1024;

// RapidJSON's input stream over an export: one chunk in memory at a time, a NUL after
// its last byte (what the parser sees at the end).
class TChunkStream {
public:
    using Ch = char;

    // Fills the first chunk at once, since the parser may Peek before it Takes, so beforeRead is
    // called here already. It is kept by reference and must outlive the stream.
    TChunkStream(TExportInput& input, const std::function<void()>& beforeRead)
        : FInput(input)
        , FBeforeRead(beforeRead)
        , FBuffer(ChunkBytes + 1)
    {
        FCurrent = FEnd = FBuffer.data();
        Fill();
    }

    Ch Peek() const { return *FCurrent; }
    // Refills as soon as the last byte of a chunk is taken, so that Peek always has the next one
    // to show; at the end of the input it keeps giving the NUL and does not move on.
    Ch Take()
    {
        const Ch c = *FCurrent;
        if (FCurrent != FEnd && ++FCurrent == FEnd)
            Fill();
        return c;
    }
    size_t Tell() const { return FBase + static_cast<size_t>(FCurrent - FBuffer.data()); }
    bool AtEnd() const { return FAtEnd; }

    // Writing, which a reader never does.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    size_t PutEnd(Ch*) { return 0; }

private:
    void Fill()
    {
        if (FAtEnd)
            return;
        // Moves on by the bytes of the chunk just used up, which makes FBase both the offset to
        // read at and the base of Tell: after a first chunk of 65536 bytes it is 65536.
        FBase += static_cast<size_t>(FEnd - FBuffer.data());
        if (FBeforeRead)
            FBeforeRead();
        const size_t n = FInput.Read(FBuffer.data(), ChunkBytes, FBase);
        // Only a read of 0 bytes is the end; a short read is followed by another.
        FAtEnd = n == 0;
        FCurrent = FBuffer.data();
        FEnd = FCurrent + n;
        *FEnd = 0;
    }

    TExportInput& FInput;
    const std::function<void()>& FBeforeRead;
    std::vector<char> FBuffer;
    Ch* FCurrent = nullptr;
    Ch* FEnd = nullptr;
    size_t FBase = 0; // the bytes before the buffer's first
    bool FAtEnd = false;
};

// What an entry's description says, as far as the reader uses it.
struct TDescription {
    std::string Name;
    bool HasName = false;
    int64_t ApparentBytes = 0;
    int64_t DiskBytes = 0;
    std::optional<uint64_t> Device, Inode, Links, Mode;
    bool HardLinked = false; // "hlnkc"
    bool ReadError = false;
    bool NotRegular = false;
    int Excluded = 0; // a TNotEntered value, or 0

    // One TDescription is used again for each entry, so a field not reset here would carry over
    // from the entry before.
    void Clear()
    {
        Name.clear();
        HasName = false;
        ApparentBytes = DiskBytes = 0;
        Device = Inode = Links = Mode = std::nullopt;
        HardLinked = ReadError = NotRegular = false;
        Excluded = 0;
    }
};

// A scalar of the document.
struct TValue {
    enum TKind { Null, Bool, Unsigned, Negative, Fraction, String } Kind = Null;
    bool Flag = false;
    uint64_t Number = 0;
    // A view of the parser's text, good only while the event is being handled; Field copies the
    // name out of it.
    std::string_view Text;
};

TValue Value(TValue::TKind kind, bool flag = false, uint64_t number = 0, std::string_view text = {})
{
    TValue value;
    value.Kind = kind;
    value.Flag = flag;
    value.Number = number;
    value.Text = text;
    return value;
}

// The document's events turned into the changes of a scan.
class THandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, THandler> {
public:
    THandler(TScanSink& sink, const TScanOptions& options)
        : FSink(sink)
        , FOptions(options)
    {
    }

    bool Null() { return Scalar(Value(TValue::Null)); }
    bool Bool(bool b) { return Scalar(Value(TValue::Bool, b)); }
    bool Int(int i) { return Int64(i); }
    bool Uint(unsigned u) { return Uint64(u); }
    // Whole numbers from 0 up arrive as Unsigned whichever event brought them, so the checks test
    // one kind; a negative one is passed on without its value.
    bool Int64(int64_t i) { return i >= 0 ? Uint64(static_cast<uint64_t>(i)) : Scalar(Value(TValue::Negative)); }
    bool Uint64(uint64_t u) { return Scalar(Value(TValue::Unsigned, false, u)); }
    // A number with a fraction or an exponent, or one too large for 64 bits, comes here; the
    // fields that need a number refuse it.
    bool Double(double) { return Scalar(Value(TValue::Fraction)); }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        return Scalar(Value(TValue::String, false, 0, std::string_view(text, length)));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        if (FSkip == 0)
            FKey.assign(text, length);
        return true;
    }
    bool StartObject();
    bool EndObject(rapidjson::SizeType) { return End(); }
    bool StartArray();
    bool EndArray(rapidjson::SizeType) { return End(); }

    // After the whole document: the root's end, held back until then.
    void Finish();
    const std::string& Error() const { return FError; }

private:
    // A valid export runs from Top through Major, Minor, Metadata and Root to the root's
    // FolderStart. Each folder then goes through FolderStart, Description and Entries, each file
    // through Description back to Entries; the depth is kept in FOpen, not here. The root's
    // closing bracket leads to AfterRoot, the outermost one to Done.
    enum TState { Top, Major, Minor, Metadata, Root, FolderStart, Description, Entries, AfterRoot, Done };
    struct TOpenFolder {
        int64_t Total = 0;
        int64_t OwnBytes = 0; // with disk usage
        uint64_t Device = 0;
        bool ReadError = false;
        int Excluded = 0;
        bool HasEntries = false;
    };

    // The false goes back to RapidJSON as the handler's answer and stops the parse; ReadNcduExport
    // then takes the text from Error.
    bool Fail(std::string what)
    {
        FError = std::move(what);
        return false;
    }
    bool Scalar(const TValue& value);
    bool Field(const TValue& value);
    bool End();
    bool EndDescription();
    void CloseFolder();
    int64_t Figure(const TEntryFacts& facts);

    TScanSink& FSink;
    const TScanOptions FOptions;
    TState FState = Top;
    int FSkip = 0; // containers open inside one being skipped
    TState FAfterSkip = Top;
    std::string FKey;
    TDescription FEntry;
    bool FEntryIsFolder = false;
    std::vector<TOpenFolder> FOpen; // from the root down
    int64_t FRootTotal = 0;
    int FRootListError = 0;
    std::string FError;
    struct TInodeHash {
        size_t operator()(const std::pair<uint64_t, uint64_t>& id) const
        {
            return std::hash<uint64_t>()(id.second * 0x9E3779B97F4A7C15ull ^ id.first);
        }
    };
    // Device and inode together, as inode numbers are unique only within one file system.
    std::unordered_set<std::pair<uint64_t, uint64_t>, TInodeHash> FCountedInodes;
};

bool THandler::StartObject()
{
    if (FSkip > 0) {
        ++FSkip;
        return true;
    }
    switch (FState) {
    case Metadata:
        // The whole object is passed over: FSkip counts its open brackets, so an object with one
        // empty object in it goes 1, 2, 1, 0, and at 0 End moves on to FAfterSkip.
        FSkip = 1;
        FAfterSkip = Root;
        return true;
    case FolderStart:
    case Entries:
        // Only an object right after a folder's opening bracket describes that folder; one met
        // among the entries is a file.
        FEntryIsFolder = FState == FolderStart;
        FEntry.Clear();
        FKey.clear();
        FState = Description;
        return true;
    case Description: // the value of a field the reader does not use
        FSkip = 1;
        FAfterSkip = Description;
        return true;
    case Root:
        return Fail("the tree's root is not a folder");
    default:
        return Fail("not an ncdu export: an object where none belongs");
    }
}

bool THandler::StartArray()
{
    if (FSkip > 0) {
        ++FSkip;
        return true;
    }
    switch (FState) {
    case Top:
        FState = Major;
        return true;
    case Root:
    case Entries:
        FState = FolderStart;
        return true;
    case Description:
        FSkip = 1;
        FAfterSkip = Description;
        return true;
    case FolderStart:
        return Fail("a folder without its description");
    case AfterRoot:
        return Fail("more than one folder tree");
    default:
        return Fail("not an ncdu export: an array where none belongs");
    }
}

bool THandler::End()
{
    if (FSkip > 0) {
        if (--FSkip == 0)
            FState = FAfterSkip;
        return true;
    }
    switch (FState) {
    case Description:
        return EndDescription();
    case Entries:
        CloseFolder();
        return true;
    case AfterRoot:
        FState = Done;
        return true;
    case FolderStart:
        return Fail("a folder without its description");
    default:
        return Fail("the export holds no folder tree");
    }
}

bool THandler::Scalar(const TValue& value)
{
    if (FSkip > 0)
        return true;
    switch (FState) {
    case Top:
        return Fail("not an ncdu export: it does not begin with an array");
    case Major:
        if (value.Kind != TValue::Unsigned || value.Number != 1)
            return Fail("not an ncdu export of format 1 (ncdu -o)");
        FState = Minor;
        return true;
    case Minor:
        if (value.Kind != TValue::Unsigned)
            return Fail("the format's minor version is no number");
        FState = Metadata;
        return true;
    case Metadata:
        return Fail("the metadata object is missing");
    case Description:
        return Field(value);
    case FolderStart:
        return Fail("a folder without its description");
    case AfterRoot:
        return Fail("more than one folder tree");
    default:
        return Fail("an entry that is neither a file nor a folder");
    }
}

// A field of the entry's description; fields the reader does not use are passed over.
bool THandler::Field(const TValue& value)
{
    const auto number = [&](auto& field) {
        if (value.Kind == TValue::Negative)
            return Fail("\"" + FKey + "\" is negative");
        if (value.Kind != TValue::Unsigned)
            return Fail("\"" + FKey + "\" is no whole number");
        field = value.Number;
        return true;
    };
    const auto size = [&](int64_t& field) {
        uint64_t bytes = 0;
        if (!number(bytes))
            return false;
        // A size past INT64_MAX is held at that bound, as the plain cast would make it negative.
        field = bytes > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
        return true;
    };
    const auto flag = [&](bool& field) {
        if (value.Kind != TValue::Bool)
            return Fail("\"" + FKey + "\" is neither true nor false");
        field = value.Flag;
        return true;
    };
    const auto optionalNumber = [&](std::optional<uint64_t>& field) {
        uint64_t n = 0;
        if (!number(n))
            return false;
        field = n;
        return true;
    };

    if (FKey == "name") {
        if (value.Kind != TValue::String)
            return Fail("\"name\" is no string");
        FEntry.Name.assign(value.Text);
        FEntry.HasName = true;
        return true;
    }
    if (FKey == "asize")
        return size(FEntry.ApparentBytes);
    if (FKey == "dsize")
        return size(FEntry.DiskBytes);
    if (FKey == "dev")
        return optionalNumber(FEntry.Device);
    if (FKey == "ino")
        return optionalNumber(FEntry.Inode);
    if (FKey == "nlink")
        return optionalNumber(FEntry.Links);
    if (FKey == "mode")
        return optionalNumber(FEntry.Mode);
    if (FKey == "hlnkc")
        return flag(FEntry.HardLinked);
    if (FKey == "read_error")
        return flag(FEntry.ReadError);
    if (FKey == "notreg")
        return flag(FEntry.NotRegular);
    if (FKey == "excluded") {
        // False leaves the entry as not excluded; "kernfs" has a code of its own, and whatever
        // else stands here, even true, counts as another file system.
        if (value.Kind == TValue::Bool && !value.Flag)
            return true;
        FEntry.Excluded = value.Kind == TValue::String && value.Text == "kernfs" ? KernelFileSystem : OtherFileSystem;
        return true;
    }
    return true;
}

bool THandler::EndDescription()
{
    if (!FEntry.HasName)
        return Fail("an entry without a name");
    if (FEntry.Name.empty())
        return Fail("an entry with an empty name");
    FState = Entries;
    TEntryFacts facts;
    facts.ApparentBytes = FEntry.ApparentBytes;
    facts.DiskBytes = FEntry.DiskBytes;
    // ncdu writes "dev" only where it differs from the folder's.
    facts.Device = FEntry.Device ? *FEntry.Device : FOpen.empty() ? 0 : FOpen.back().Device;
    facts.Inode = FEntry.Inode.value_or(0);
    // The flag "hlnkc" gives no number of links; 2 is enough for the Links > 1 test in Figure.
    facts.Links = FEntry.Links ? *FEntry.Links : FEntry.HardLinked ? 2 : 1;

    if (!FEntryIsFolder) {
        if (FOpen.empty())
            return Fail("the tree's root is not a folder");
        facts.Mode = static_cast<uint32_t>(FEntry.Mode ? *FEntry.Mode : FEntry.NotRegular ? 0 : S_IFREG);
        // An excluded entry counts 0 and does not reach Figure, so its inode is not marked as
        // counted.
        const int64_t bytes = FEntry.Excluded ? 0 : Figure(facts);
        FSink.File(FEntry.Name, bytes, facts);
        FOpen.back().HasEntries = true;
        FOpen.back().Total = AddSizes(FOpen.back().Total, bytes);
        return true;
    }

    facts.Mode = static_cast<uint32_t>(FEntry.Mode.value_or(S_IFDIR));
    TOpenFolder folder;
    // A folder's own bytes count only with disk usage; its apparent size goes to the sink in facts
    // but into no total.
    folder.OwnBytes = FOptions.DiskUsage ? FEntry.DiskBytes : 0;
    folder.Device = facts.Device;
    folder.ReadError = FEntry.ReadError;
    folder.Excluded = FEntry.Excluded;
    if (FOpen.empty()) {
        // The root's name is the path it was scanned by; a scanned folder's path ends in "/".
        if (FEntry.Name.back() != '/')
            FEntry.Name += '/';
        FSink.Root(FEntry.Name, facts);
    } else {
        // Set before the test for a left-out folder, so that a parent whose only child is left out
        // does not pass for an empty one in CloseFolder.
        FOpen.back().HasEntries = true;
        if (LeftOutFolder(FEntry.Name, FOptions)) {
            // Left out as a scan leaves it out: the rest of its array is passed over.
            FSkip = 1;
            // The skip depth of 1 stands for the folder's array, which is open already. Its
            // closing bracket brings back the parent's Entries, so nothing is pushed on FOpen.
            FAfterSkip = Entries;
            return true;
        }
        FSink.Folder(FEntry.Name, facts);
    }
    FOpen.push_back(folder);
    return true;
}

void THandler::CloseFolder()
{
    const TOpenFolder folder = FOpen.back();
    FOpen.pop_back();
    int listError = 0;
    // With disk usage, a folder with a dsize of 4096 that holds one file of 8192 gives 12288;
    // without it, only the sum of its entries.
    int64_t total = AddSizes(folder.Total, folder.OwnBytes);
    // A folder that was not entered reports its TNotEntered value and a total of 0, its own bytes
    // dropped too. Neither this nor a read error is reported for a folder that has entries.
    if (!folder.HasEntries && folder.Excluded) {
        listError = folder.Excluded;
        total = 0;
    } else if (!folder.HasEntries && folder.ReadError) {
        listError = EACCES;
    }
    // The root's end is kept for Finish, so that a document broken after the root's bracket gives
    // an error and no finished root.
    if (FOpen.empty()) {
        FRootTotal = total;
        FRootListError = listError;
        FState = AfterRoot;
        return;
    }
    FSink.FinishFolder(total, listError);
    FOpen.back().Total = AddSizes(FOpen.back().Total, total);
}

int64_t THandler::Figure(const TEntryFacts& facts)
{
    // Tests FEntry.Mode for presence, because facts.Mode has been given a default by then. An
    // entry whose mode is given and is neither a regular file nor a link, such as a device, counts
    // 0.
    if (!FOptions.DiskUsage)
        return !FEntry.Mode || S_ISREG(facts.Mode) || S_ISLNK(facts.Mode) ? facts.ApparentBytes : 0;
    // The first link met carries the whole size and later ones 0: two links to 4096 bytes add
    // 4096, not 8192. Without "ino" each link is counted, since the 0 in facts.Inode would make
    // them all one file.
    if (facts.Links > 1 && FEntry.Inode && !FCountedInodes.emplace(facts.Device, facts.Inode).second)
        return 0; // another link of an inode counted already
    return facts.DiskBytes;
}

void THandler::Finish()
{
    FSink.FinishFolder(FRootTotal, FRootListError);
}

} // namespace

void ReadNcduExport(TExportInput& input, TScanSink& sink, const TScanOptions& options,
                    const std::function<void()>& beforeRead)
{
    TChunkStream stream(input, beforeRead);
    THandler handler(sink, options);
    rapidjson::Reader reader;
    // Iterative: the nesting of folders costs no stack. The names are not checked as UTF-8:
    // ncdu writes the bytes of a name as the file system has them.
    const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
    // A termination means that the handler refused an event, so its own message is used; the other
    // codes come from the parser itself.
    if (result.IsError()) {
        std::string what = result.Code() == rapidjson::kParseErrorTermination
                               ? handler.Error()
                               : rapidjson::GetParseError_En(result.Code());
        // Whatever RapidJSON says of the end of the text (a missing bracket, a value cut
        // off), the export was cut short.
        if (result.Code() != rapidjson::kParseErrorTermination && stream.AtEnd())
            what = result.Offset() == 0 ? "the export is empty" : "the export ends early";
        throw TExportError(input.Name(), "byte " + std::to_string(result.Offset()) + ": " + what);
    }
    // A parse without error has reached Done, since End refuses an outer array that closes before
    // the tree, so the root's total is complete here.
    handler.Finish();
}
