// kvastra-cli info --json and tag end to end: the JSON keys and their order, a line and a
// message per failing file, and the exit status when a file cannot be written.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the built kvastra-cli on sample files in a temporary folder and compares its exit status,
// output and error text with what is expected. The info test cuts the output into lines and reads
// the key order of each one from the raw text. The tag test compares a file's bytes before and
// after the run. Each run writes its errors to the same err file, which the shell empties first,
// so a run's messages must be checked from its own result.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The keys of a JSON object line in the order they are written.
std::vector<std::string> KeysInOrder(const std::string& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    // QJsonObject hands out its keys sorted by name, so the written order is recovered from each
    // key's position in the raw text. For {"b":1,"a":2} the pairs are (7, a) and (1, b), which
    // sort to b, a.
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const QString& key : document.object().keys()) {
        // The colon belongs to the search: in "Artist":"Artist" it tells the key from a value with
        // the same text.
        const std::string quoted = "\"" + key.toStdString() + "\":";
        found.emplace_back(line.find(quoted), key.toStdString());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> keys;
    for (const auto& [position, key] : found)
        keys.push_back(key);
    return keys;
}

TEST(CliInfoJson, OneValidLinePerFileAndAMessagePerFailure)
{
    TTempFolder dir;
    WriteBytes(dir.File("good.mp3"), Frames(3) + TagBlock("Title", "Artist"));
    WriteBytes(dir.File("text.mp3"), std::string(1000, 'x'));
    WriteBytes(dir.File("tiny.mp3"), "abc");
    fs::create_directory(dir.Path / "folder.mp3");
    // A plain open for reading waits on a FIFO that has no writer, so a program that opened it
    // that way would hang here instead of reporting it.
    ASSERT_EQ(::mkfifo(dir.File("fifo.mp3").c_str(), 0600), 0);
    const struct {
        const char* Name;
        const char* Failure; // nullptr: analysed
    } cases[] = {
        {"good.mp3", nullptr},
        {"missing.mp3", "no such file"},
        {"folder.mp3", "not a regular file"},
        {"fifo.mp3", "not a regular file"},
        {"text.mp3", "no MPEG audio frame found"},
        {"tiny.mp3", "too small to hold MPEG audio"},
    };
    std::vector<std::string> args = {"info", "--json"};
    for (const auto& c : cases)
        args.push_back(dir.File(c.Name));
    const TCliRun run = RunCli(args, dir.File("err"));

    EXPECT_EQ(run.Status, 1);
    const std::vector<std::string> lines = Lines(run.Out);
    // The loop below uses the line number as an index into cases, so a different count must end
    // the test here.
    ASSERT_EQ(lines.size(), std::size(cases)) << run.Out;
    // A failing file's line must carry this same full list of keys.
    const std::vector<std::string> keys = {
        "Result", "FirstFramePos", "IsValid", "IsTagged", "TagId", "Title", "Artist", "Album", "Year",
        "Comment", "Genre", "Track", "Duration", "FileLength", "Version", "Layer", "SampleRate", "BitRate",
        "Mode", "Copyright", "Original", "ErrorProt", "Padding", "FrameLength", "FileName", "FileDate",
        "VolumeLabel"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(KeysInOrder(lines[i]), keys) << cases[i].Name;
        // For good.mp3 the message is only its path and ": ", and the next check then demands that
        // this text is absent from the errors.
        const std::string message = dir.File(cases[i].Name) + ": " + (cases[i].Failure ? cases[i].Failure : "");
        EXPECT_EQ(run.Err.find(message) != std::string::npos, cases[i].Failure != nullptr)
            << cases[i].Name << "\n" << run.Err;
    }
    EXPECT_NE(lines[0].find("\"Artist\":\"Artist\""), std::string::npos) << lines[0];

    EXPECT_EQ(RunCli({"info", "--json", dir.File("good.mp3")}, dir.File("err")).Status, 0);
}

// Root may write to any file: the run drops every capability first, so the file's mode
// decides as it does for any other user.
std::vector<std::string> WithoutPrivileges()
{
    // An empty wrapper makes RunCli start the program directly.
    if (::geteuid() != 0)
        return {};
    // The user stays root, and a program started by root regains capabilities from the inheritable
    // and bounding sets, so these must be emptied too.
    return {"setpriv", "--inh-caps=-all", "--ambient-caps=-all", "--bounding-set=-all", "--"};
}

TEST(CliTag, AFileThatCannotBeWrittenFailsAndStaysAsItWas)
{
    TTempFolder dir;
    const std::string bytes = Frames(3) + TagBlock("Old", "Artist");
    WriteBytes(dir.File("locked.mp3"), bytes);
    ASSERT_EQ(::chmod(dir.File("locked.mp3").c_str(), 0444), 0);
    // The file comes last in each Args, because the checks take the name in the message from
    // Args.back().
    const struct {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{"tag", "--title", "New", dir.File("locked.mp3")}, "cannot write the tag: Permission denied"},
        {{"tag", "--remove", dir.File("locked.mp3")}, "cannot remove the tag: Permission denied"},
        {{"tag", "--title", "New", dir.File("missing.mp3")}, "cannot write the tag: no such file"},
    };
    for (const auto& c : cases) {
        const TCliRun run = RunCli(c.Args, dir.File("err"), WithoutPrivileges());
        EXPECT_EQ(run.Status, 1) << c.Args.back();
        EXPECT_EQ(run.Err, "kvastra-cli: tag: " + c.Args.back() + ": " + c.Message + "\n");
    }
    EXPECT_EQ(ReadBytes(dir.File("locked.mp3")), bytes);

    // The same command now succeeds, which shows that the file's mode caused the earlier refusal.
    ASSERT_EQ(::chmod(dir.File("locked.mp3").c_str(), 0644), 0);
    const TCliRun run = RunCli({"tag", "--title", "New", dir.File("locked.mp3")}, dir.File("err"), WithoutPrivileges());
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(ReadBytes(dir.File("locked.mp3")), bytes);
}

} // namespace
