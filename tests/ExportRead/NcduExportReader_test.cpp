// The export reader on small exports: the changes a scan would give (figures, totals, hard
// links, devices, dot-folders, folders not listed, raw names), and an error naming the byte
// for every export that is no whole one.
#include "ExportRead/NcduExportReader.h"
#include "ExportRead/TExportInput.h"
#include "Scan/TScanSink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

// Each change as one word: "R:path", "F:name=bytes", "D:name", "E=total" or "E=total!error".
class TWords final : public TScanSink {
public:
    void Root(std::string_view path, const TEntryFacts& facts) override
    {
        Words.push_back("R:" + std::string(path));
        Facts.push_back(facts);
    }
    void File(std::string_view name, int64_t bytes, const TEntryFacts& facts) override
    {
        Words.push_back("F:" + std::string(name) + "=" + std::to_string(bytes));
        Facts.push_back(facts);
    }
    void Folder(std::string_view name, const TEntryFacts& facts) override
    {
        Words.push_back("D:" + std::string(name));
        Facts.push_back(facts);
    }
    void FinishFolder(int64_t total, int listError) override
    {
        Words.push_back("E=" + std::to_string(total) + (listError ? "!" + std::to_string(listError) : ""));
        Facts.push_back({});
    }
    std::vector<std::string> Words;
    std::vector<TEntryFacts> Facts;
};

using TLines = std::vector<std::string>;

TLines Read(const std::string& text, const TScanOptions& options = {})
{
    TExportText input("x.json", text);
    TWords sink;
    ReadNcduExport(input, sink, options);
    return sink.Words;
}

// What reading `text` throws, and the changes made before.
std::string ErrorOf(const std::string& text, TLines* before = nullptr)
{
    TExportText input("x.json", text);
    TWords sink;
    try {
        ReadNcduExport(input, sink);
    } catch (const TExportError& e) {
        if (before)
            *before = sink.Words;
        return e.what();
    }
    return "no error";
}

const std::string Head = R"([1,2,{"progname":"t","progver":"1","timestamp":1},)";

TScanOptions DiskUsage()
{
    TScanOptions options;
    options.DiskUsage = true;
    return options;
}

TEST(NcduExportReader, FiguresTotalsAndOrderAsAScanGivesThem)
{
    // The folder's own asize never counts; a device counts 0 when its mode says so; a
    // dot-folder is left out, a dot-file is not; unknown fields, nested or not, are passed over.
    const std::string text = Head + R"([{"name":"/m","asize":4096,"dsize":4096,"dev":7},
        {"name":"a","asize":5,"dsize":4096,"uid":0,"extra":{"x":[1,{"y":2}]}},
        [{"name":"sub","asize":4096,"dsize":4096},{"name":"b","asize":18446744073709551615,"dsize":8192},
         {"name":"c","asize":7,"dsize":4096}],
        [{"name":".git","dsize":4096},{"name":"obj","asize":100,"dsize":4096}],
        {"name":".profile","asize":3,"dsize":4096},
        {"name":"tty","asize":9,"mode":8592,"notreg":true},
        {"name":"link","asize":2,"notreg":true}]])";
    EXPECT_EQ(Read(text),
              (TLines{"R:/m/", "F:a=5", "D:sub", "F:b=9223372036854775807", "F:c=7", "E=9223372036854775807",
                      "F:.profile=3", "F:tty=0", "F:link=2", "E=9223372036854775807"}));
    // Disk usage: dsize, each folder's own blocks, dot-folders walked.
    EXPECT_EQ(Read(text, DiskUsage()),
              (TLines{"R:/m/", "F:a=4096", "D:sub", "F:b=8192", "F:c=4096", "E=16384", "D:.git", "F:obj=4096", "E=8192",
                      "F:.profile=4096", "F:tty=0", "F:link=0", "E=36864"}));
}

TEST(NcduExportReader, HardLinksCountedOncePerDeviceAndInodeWithDiskUsage)
{
    // "dev" is inherited from the folder; the same inode number on another device is
    // another file; an inode without "hlnkc" or "nlink" above 1 is counted each time.
    const std::string text = Head + R"([{"name":"/h","dsize":0,"dev":1},
        {"name":"x","dsize":100,"ino":5,"hlnkc":true,"nlink":2},
        [{"name":"d","dsize":0},{"name":"y","dsize":100,"ino":5,"nlink":2}],
        [{"name":"other","dsize":0,"dev":2},{"name":"z","dsize":100,"ino":5,"hlnkc":true}],
        {"name":"single","dsize":50,"ino":5},{"name":"again","dsize":50,"ino":5}]])";
    TExportText input("h.json", text);
    TWords sink;
    ReadNcduExport(input, sink, DiskUsage());
    EXPECT_EQ(sink.Words, (TLines{"R:/h/", "F:x=100", "D:d", "F:y=0", "E=0", "D:other", "F:z=100", "E=100",
                                  "F:single=50", "F:again=50", "E=300"}));
    EXPECT_EQ(sink.Facts[3].Device, 1u);
    EXPECT_EQ(sink.Facts[6].Device, 2u);
    EXPECT_EQ(sink.Facts[6].Links, 2u); // "hlnkc" alone: more than one link
    // Apparent sizes count every link, as a scan does.
    EXPECT_EQ(Read(text).back(), "E=0");
}

TEST(NcduExportReader, FoldersNotListedFinishWithTheirReason)
{
    const std::string text = Head + R"([{"name":"/r/","dsize":10},
        [{"name":"locked","dsize":4096,"read_error":true}],
        [{"name":"proc","excluded":"kernfs"}],
        [{"name":"mnt","dsize":4096,"excluded":"othfs"}],
        [{"name":"k","excluded":"otherfs"}],
        [{"name":"half","read_error":true},{"name":"f","asize":1,"dsize":1}],
        {"name":"skipped","excluded":"pattern","asize":99,"dsize":99}]])";
    const std::string denied = std::to_string(EACCES);
    EXPECT_EQ(Read(text, DiskUsage()),
              (TLines{"R:/r/", "D:locked", "E=4096!" + denied, "D:proc", "E=0!" + std::to_string(KernelFileSystem),
                      "D:mnt", "E=0!" + std::to_string(OtherFileSystem), "D:k",
                      "E=0!" + std::to_string(OtherFileSystem), "D:half", "F:f=1", "E=1", "F:skipped=0", "E=4107"}));
    // A root that could not be listed.
    EXPECT_EQ(Read(Head + R"([{"name":"/","read_error":true}]])"), (TLines{"R:/", "E=0!" + denied}));
}

TEST(NcduExportReader, NamesAsTheExportHoldsThem)
{
    // Raw bytes that are no UTF-8 pass unchanged; escapes are read, U+FFFD included.
    const std::string text = Head + "[{\"name\":\"/n\"},{\"name\":\"bad\xff\xfe\"},"
                                    "{\"name\":\"r\\ufffd\\u00e5\\\"\\\\\\n\"},[{\"name\":\"\xc3\xa5\"}]]]";
    EXPECT_EQ(Read(text),
              (TLines{"R:/n/", "F:bad\xff\xfe=0", "F:r\xef\xbf\xbd\xc3\xa5\"\\\n=0", "D:\xc3\xa5", "E=0", "E=0"}));
}

TEST(NcduExportReader, AnExportThatIsNoWholeOneNamesTheByte)
{
    const std::string good = Head + R"([{"name":"/t"},{"name":"a","asize":1},[{"name":"d"},{"name":"b","asize":2}]]])";
    // Each case: the text, where the error is found (the offending token, or the end of
    // an entry found wrong there), and what it says.
    struct TCase {
        std::string Text;
        size_t Byte;
        std::string What;
    };
    const auto at = [](const std::string& text, const std::string& token) { return text.rfind(token); };
    const size_t cut = good.find("{\"name\":\"b\"") + 5;
    const std::string root = Head + R"([{"name":"/"},)";
    const std::vector<TCase> cases = {
        {"", 0, "the export is empty"},
        {good.substr(0, cut), cut, "the export ends early"},
        {good.substr(0, good.size() - 1), good.size() - 1, "the export ends early"},
        {good + "x", good.size(), "The document root must not be followed by other values."},
        {"{\"a\":1}", 0, "not an ncdu export: an object where none belongs"},
        {"[2,0,{}]", 1, "not an ncdu export of format 1 (ncdu -o)"},
        {"[1,2,{}]", 7, "the export holds no folder tree"},
        {Head + R"({"name":"/"}])", Head.size(), "the tree's root is not a folder"},
        {root + R"({"asize":1}]])", at(root + R"({"asize":1}]])", "}]]"), "an entry without a name"},
        {root + R"({"name":"a","asize":-1}]])", at(root + R"({"name":"a","asize":-1}]])", "-1"),
         "\"asize\" is negative"},
        {root + R"({"name":"a","dsize":"1"}]])", at(root + R"({"name":"a","dsize":"1"}]])", "}]]"),
         "\"dsize\" is no whole number"},
        {root + R"(7]])", at(root + "7]]", "7"), "an entry that is neither a file nor a folder"},
        {Head + R"([{"name":"/"}],[{"name":"/"}]])", Head.size() + 15, "more than one folder tree"},
        {root + "{\"name\":\"a\xff\",\"asize\":1}]]x", root.size() + 25,
         "The document root must not be followed by other values."},
    };
    for (const TCase& c : cases) {
        TLines before;
        EXPECT_EQ(ErrorOf(c.Text, &before), "x.json: byte " + std::to_string(c.Byte) + ": " + c.What) << c.Text;
        // The root is never finished: no tree passes as whole.
        const size_t opened = std::count_if(before.begin(), before.end(), [](auto& w) { return w[0] != 'E'; });
        const size_t finished = std::count_if(before.begin(), before.end(), [](auto& w) { return w[0] == 'E'; });
        EXPECT_TRUE(before.empty() || finished < opened) << c.Text;
    }
}

// A file holding `bytes`, gzip-compressed when asked; removed at the end.
class TExportFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes, bool gzip)
    {
        FPath = ::testing::TempDir() + "export_read_" + std::to_string(getpid()) + (gzip ? ".json.gz" : ".json");
        if (gzip) {
            gzFile gz = gzopen(FPath.c_str(), "wb");
            gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
            gzclose(gz);
        } else {
            std::ofstream(FPath, std::ios::binary) << bytes;
        }
        return FPath;
    }
    void TearDown() override { std::remove(FPath.c_str()); }
    std::string FPath;
};

TEST_F(TExportFileTest, ReadsPlainAndGzipFilesInChunks)
{
    // More than a chunk of entries, so that tokens straddle the chunks.
    std::string text = Head + R"([{"name":"/big"})";
    for (int i = 0; i < 40000; ++i)
        text += ",{\"name\":\"file" + std::to_string(i) + "\",\"asize\":3}";
    text += "]]";
    for (const bool gzip : {false, true}) {
        TExportFile input(Write(text, gzip));
        TWords sink;
        ReadNcduExport(input, sink);
        ASSERT_EQ(sink.Words.size(), 40002u);
        EXPECT_EQ(sink.Words[39999 + 1], "F:file39999=3");
        EXPECT_EQ(sink.Words.back(), "E=120000");
    }
}

TEST_F(TExportFileTest, ADamagedOrMissingFileIsAnError)
{
    const std::string text = Head + R"([{"name":"/g"},{"name":"a","asize":1}]])";
    // A gzip file cut before its end: the text stops early, or its checksum is missing.
    std::string gz;
    {
        const std::string path = Write(text, true);
        std::ifstream in(path, std::ios::binary);
        gz.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string damaged = gz;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
    for (const std::string& bytes : {gz.substr(0, gz.size() / 2), gz.substr(0, gz.size() - 4), damaged}) {
        const std::string path = Write("", false);
        std::ofstream(path, std::ios::binary) << bytes;
        TExportFile input(path);
        TWords sink;
        try {
            ReadNcduExport(input, sink);
            ADD_FAILURE() << "a cut gzip file read as whole";
        } catch (const TExportError& e) {
            EXPECT_EQ(e.File, path);
            EXPECT_TRUE(e.Why.starts_with("byte ")) << e.what();
        }
    }
    for (const auto& [path, why] :
         {std::pair<std::string, std::string>{"/nonexistent/x.json", "No such file or directory"},
          {"/", "it is a folder, not an export"}}) {
        try {
            TExportFile input(path);
            ADD_FAILURE() << "opened " << path;
        } catch (const TExportError& e) {
            EXPECT_EQ(std::string(e.what()), path + ": cannot be opened: " + why);
        }
    }
}

TEST_F(TExportFileTest, GzipMembersOneAfterAnotherAreOneText)
{
    // `cat a.gz b.gz` is a gzip file of both texts.
    const std::string first = Head + R"([{"name":"/c"},{"name":"a","asize":1},)";
    const std::string second = R"({"name":"b","asize":2}]])";
    std::string both;
    for (const std::string& part : {first, second}) {
        const std::string path = Write(part, true);
        std::ifstream in(path, std::ios::binary);
        both.append(std::istreambuf_iterator<char>(in), {});
    }
    const std::string path = Write("", false);
    std::ofstream(path, std::ios::binary) << both;
    TExportFile input(path);
    TWords sink;
    ReadNcduExport(input, sink);
    EXPECT_EQ(sink.Words, (TLines{"R:/c/", "F:a=1", "F:b=2", "E=3"}));
}

// A pipe that stays silent: the wait hook is called while the read waits, and what it
// throws ends the reading (the scan thread's stop).
TEST(TExportFilePipe, ASilentPipeCallsTheWaitHookWhichMayEndTheReading)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string part = Head + R"([{"name":"/p"},{"name":"a","asize":1})";
    ASSERT_EQ(write(ends[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
    const int saved = dup(STDIN_FILENO);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    struct TStopped {};
    TWords sink;
    int waits = 0;
    try {
        TExportFile input("-");
        input.SetWaitHook([&] {
            if (++waits == 3)
                throw TStopped();
        });
        ReadNcduExport(input, sink);
        ADD_FAILURE() << "the reading ended by itself";
    } catch (const TStopped&) {
    }
    dup2(saved, STDIN_FILENO);
    close(saved);
    close(ends[1]);
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(sink.Words, (TLines{"R:/p/", "F:a=1"})) << "what came before the wait is read";
}

} // namespace
