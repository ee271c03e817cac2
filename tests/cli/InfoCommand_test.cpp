// kvastra-cli info --json end to end: the JSON keys and their order, and a line and a
// message per failing file.
#include "CliRun.h"
#include "Mp3Fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Makes one run of the program over six paths, a good file first and then five that fail in
// different ways, and matches output line i with case i. Standard output is cut into lines here,
// and KeysInOrder turns each line into its list of keys. The messages are searched for in the
// run's error text, and a second run with the good file alone shows the other exit status.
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
    std::vector<std::pair<std::size_t, std::string>> found;
    // QJsonObject hands its keys out sorted by name, so the written order has to be recovered from
    // where each key stands in the raw text.
    for (const QString& key : document.object().keys()) {
        // The colon keeps a value from being taken for a key: in "Artist":"Artist" only the first
        // match is followed by one.
        const std::string quoted = "\"" + key.toStdString() + "\":";
        found.emplace_back(line.find(quoted), key.toStdString());
    }
    // Pairs compare by position first, which puts the names in written order.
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
    // With no writer, a plain blocking open of a FIFO for reading would wait for good, so the
    // program has to recognise it beforehand.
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
    // Must stop the test on a mismatch, as the loop below uses the line's index on cases.
    ASSERT_EQ(lines.size(), std::size(cases)) << run.Out;
    const std::vector<std::string> keys = {
        "Result",     "FirstFramePos", "IsValid",  "IsTagged",    "TagId",    "Title",      "Artist",  "Album",
        "Year",       "Comment",       "Genre",    "Track",       "Duration", "FileLength", "Version", "Layer",
        "SampleRate", "BitRate",       "Mode",     "Copyright",   "Original", "ErrorProt",  "Padding", "FrameLength",
        "FileName",   "FileDate",      "Modified", "VolumeLabel", "ID3v2"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(KeysInOrder(lines[i]), keys) << cases[i].Name;
        const std::string message = dir.File(cases[i].Name) + ": " + (cases[i].Failure ? cases[i].Failure : "");
        // Checked both ways: a failing file needs its message, and for good.mp3 the bare path
        // followed by ": " must be absent.
        EXPECT_EQ(run.Err.find(message) != std::string::npos, cases[i].Failure != nullptr) << cases[i].Name << "\n"
                                                                                           << run.Err;
    }
    EXPECT_NE(lines[0].find("\"Artist\":\"Artist\""), std::string::npos) << lines[0];

    // Shows that the status 1 above came from the failing files.
    EXPECT_EQ(RunCli({"info", "--json", dir.File("good.mp3")}, dir.File("err")).Status, 0);
}

} // namespace
