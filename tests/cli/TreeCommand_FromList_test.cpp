// kvastra-cli tree --from-list and treemap --from-list end to end: each format's sample
// gives its tree, a folder listed as CSV gives the text tree and the exact sizes of its
// scan, and a list with a malformed line fails naming it, with no tree written.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Ends in a slash, so a sample's file name is appended to it directly. KVASTRA_SOURCE has to be a
// string macro that the build defines.
const std::string Samples = std::string(KVASTRA_SOURCE) + "/tests/ExportRead/data/";

// Ends every line with CRLF, the last one too, since the expected text is compared with the whole
// of standard output and the text tree closes its root line and each entry that way.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

TEST(CliTreeFromList, EachFormatsSampleGivesItsTree)
{
    struct TCase {
        const char* Format;
        const char* Sample;
        // The whole expected output, where a folder's figure is the sum of its entries: in the CSV
        // sample raw is 3.0 + 1.0 = 4.0 and the root 4.0 + 3.0 + 0.5 + 0.0 = 7.5. No option asks
        // for disk usage, so run1-link.dat adds its 3.0 although run1.dat has the same size.
        std::string Tree;
    } cases[] = {
        {"csv", "sample.csv",
         Lines({"    7.5  /lab/proj/", "\t    4.0  raw", "\t\t    3.0  run1.dat", "\t\t    1.0  run2.dat",
                "\t    3.0  run1-link.dat", "\t    0.5  notes, \"draft\".txt", "\t    0.0  empty"})},
        {"hdfs-oiv", "sample.hdfs-oiv.tsv",
         Lines({"    3.0  /", "\t    2.0  user", "\t\t    2.0  anna", "\t\t\t    2.0  events.parquet",
                "\t\t\t    0.0  current", "\t    1.0  tmp", "\t\t    1.0  job.log"})},
        {"gpfs-list", "sample.gpfs-list",
         Lines({"    4.5  /gpfs/fs1/proj/", "\t    4.0  raw", "\t\t    3.0  run1.dat", "\t\t    1.0  run 2%.dat",
                "\t    0.5  anteckningar \xC3\xA5r 1.txt"})},
    };
    TTempFolder scratch;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Format);
        const TCliRun run =
            RunCli({"tree", "--from-list", Samples + c.Sample, "--list-format", c.Format}, scratch.File("err"));
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, c.Tree);
    }
}

// Quotes the field whether it needs it or not and doubles each quote inside, so commas and line
// breaks in a name stay part of it: s, "live".mp3 becomes "s, ""live"".mp3".
std::string CsvField(const std::string& text)
{
    std::string quoted = "\"";
    for (const char ch : text)
        quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return quoted + "\"";
}

// Every entry below `root`, the root too, as the CSV list a cluster's scanner would write
// of it, the lines in reverse order of the walk.
std::string CsvListOf(const fs::path& root)
{
    std::vector<std::string> lines;
    const auto line = [&](const fs::path& path) {
        // lstat describes a symbolic link itself, so its line carries the link's own size and type
        // l; stat would give those of the target.
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        const char* type = S_ISDIR(st.st_mode) ? "d" : S_ISLNK(st.st_mode) ? "l" : "f";
        // The fields must keep the order of the header row written below: path, size, blocks,
        // inode, links, type.
        lines.push_back(CsvField(path.string()) + "," + std::to_string(st.st_size) + "," +
                        std::to_string(st.st_blocks) + "," + std::to_string(st.st_ino) + "," +
                        std::to_string(st.st_nlink) + "," + type);
    };
    // The recursive iterator yields only what lies below the root, so the root gets its line here.
    line(root);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        line(entry.path());
    std::string text = "path,size,blocks,inode,links,type\n";
    // The walk meets a folder before its contents, so reversed, each entry comes ahead of its
    // folder and the root comes last. The reader must therefore build the tree without having seen
    // the parent first.
    for (auto at = lines.rbegin(); at != lines.rend(); ++at)
        text += *at + "\n";
    return text;
}

// The file must exist before resize_file can set its length. No data is written, so on file
// systems with sparse files even the 5000000000-byte one takes next to no space.
void MakeSized(const fs::path& path, uintmax_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path).close();
    fs::resize_file(path, size);
}

TEST(CliTreeFromList, AFolderListedAsCsvGivesItsScansTree)
{
    // Two folders, so that the list, the maps and the error output do not turn up as entries of
    // the scanned tree.
    TTempFolder dir, scratch;
    const fs::path root = dir.Path / "top";
    MakeSized(root / "a.txt", 5);
    MakeSized(root / "big.iso", 5000000000);
    // The comma and quotes here, and the line break in a name further down, put the quoting of
    // CsvField to use.
    MakeSized(root / "Album/s, \"live\".mp3", 1048576);
    MakeSized(root / "Album/Deep/x", 0);
    MakeSized(root / ".cache/skipped", 100);
    MakeSized(root / ".hidden", 7);
    MakeSized(root / "two\nlines", 3);
    fs::create_directory(root / "Empty");
    // Real bytes rather than a resized file, so that blocks are allocated and disk usage has
    // something to count.
    std::ofstream(root / "plain") << std::string(1 << 20, 'p');
    std::ofstream(root / "Album/linked") << std::string(3 << 20, 'z');
    fs::create_hard_link(root / "Album/linked", root / "linked");
    fs::create_symlink("plain", root / "link");
    ::sync();

    // The order matters: apparent sizes go first while both hard links exist, as the disk usage
    // pass removes one of them for good.
    for (const bool disk : {false, true}) {
        SCOPED_TRACE(disk ? "disk usage" : "apparent sizes");
        // Which of two links carries the inode's blocks follows the walk's order.
        if (disk)
            fs::remove(root / "linked");
        const std::string list = scratch.File("list.csv");
        // Written anew in each pass, because the second has one entry less. The temporary stream
        // closes at the end of the statement, so the list is complete before the command reads it.
        std::ofstream(list) << CsvListOf(root);
        std::vector<std::string> options;
        if (disk)
            options.push_back("--disk-usage");

        // Puts the options and then the source behind the command's words, so that a scan and a
        // list are run with the same settings; a failing status is reported here for every call.
        const auto run = [&](std::vector<std::string> words, const std::vector<std::string>& source) {
            words.insert(words.end(), options.begin(), options.end());
            words.insert(words.end(), source.begin(), source.end());
            const TCliRun result = RunCli(words, scratch.File("err"));
            EXPECT_EQ(result.Status, 0) << result.Err;
            return result.Out;
        };
        const std::vector<std::string> scanned = {root.string()}, listed = {"--from-list", list};
        EXPECT_EQ(run({"tree"}, listed), run({"tree"}, scanned));
        run({"treemap", "-o", scratch.File("scan.svg")}, scanned);
        run({"treemap", "-o", scratch.File("list.svg")}, listed);
        // The text tree rounds to one decimal; equal maps also compare the exact sizes.
        EXPECT_EQ(ReadBytes(scratch.File("list.svg")), ReadBytes(scratch.File("scan.svg")));
    }
}

TEST(CliTreeFromList, AMalformedLineOrAWrongCommandFailsWithoutATree)
{
    TTempFolder scratch;
    const std::string list = scratch.File("bad.csv");
    std::ofstream(list) << "path,size\n/r/a,1\n\"/r/b\nc\",2\n/r/d,2x\n";
    struct TCase {
        std::vector<std::string> Words;
        // 1 where the list cannot be read or parsed, 2 where the words of the command are refused.
        int Status;
        std::string Err;
    } cases[] = {
        {{"tree", "--from-list", list}, 1, "kvastra-cli: tree: " + list + ": line 5: size '2x' is no count of bytes\n"},
        {{"tree", "--from-list", scratch.File("none.csv")}, 1, "kvastra-cli: tree: " + scratch.File("none.csv")},
        {{"tree", "--from-list", Samples + "sample.csv", "--list-format", "gpfs-list"},
         1,
         "kvastra-cli: tree: " + Samples + "sample.csv: line 1: no ' -- ' before the path"},
        {{"treemap", "-o", scratch.File("m.svg"), "--from-list", list},
         1,
         "kvastra-cli: treemap: " + list + ": line 5"},
        {{"tree", "--from-list", list, "--list-format", "json"}, 2, "kvastra-cli: tree: unknown list format 'json'"},
        {{"tree", "--list-format", "csv", "/"}, 2, "kvastra-cli: tree: --list-format names the format"},
        {{"tree", "--from-list", list, "/"}, 2, "kvastra-cli: tree: --from-list reads the tree from a file list"},
        {{"tree", "--from-list", list, "--from", list}, 2, "kvastra-cli: tree: --from and --from-list both"},
        {{"tree", "--from-list", list, "--id3"}, 2, "kvastra-cli: tree: --id3 reads the MP3 files"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Words.back());
        const TCliRun run = RunCli(c.Words, scratch.File("err"));
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Out, "");
        // Compares only the start, so a case may leave out the rest of the message, such as the
        // system's reason or the usage hint.
        EXPECT_EQ(run.Err.substr(0, c.Err.size()), c.Err);
    }
    // The treemap case fails on the list and must not leave a picture behind.
    EXPECT_FALSE(fs::exists(scratch.File("m.svg")));
}

} // namespace
