// The ncdu export writer on its own: the document, nesting, unlistable folders, escaping
// and names that are not UTF-8.
#include "TNcduExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A failed parse is reported here with the parser's message and the text, and the null document
// still goes back to the caller, whose lookups then give empty values. ASSERT_EQ could not be
// used: it returns without a value, so it compiles only in a void function.
QJsonDocument Parse(const std::string& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
    return document;
}

TEST(NcduExport, WritesTheTreeAsNestedArrays)
{
    std::ostringstream out;
    TNcduExport ncdu(out, "kvastra-cli", "0.1", 1700000000);
    // The trailing slash goes: the root is written as "/music".
    ncdu.OpenFolder("/music/");
    ncdu.AddFile("a.mp3", 5242880);
    ncdu.OpenFolder("Album");
    // The extra values come out in order as dsize, dev, ino and nlink. A link count of 2 also
    // gives "hlnkc":true.
    ncdu.AddFile("b.mp3", 7, TNcduExtra{4096, 2049, 131, 2});
    ncdu.OpenFolder("Empty");
    ncdu.CloseFolder();
    ncdu.CloseFolder();
    // Values left empty are not written at all, so this folder shows its ino of 99 and nothing for
    // the other three.
    ncdu.OpenFolder("Locked", TNcduExtra{{}, {}, 99, {}});
    // Why a folder ends is known only at its close, yet read_error has to land inside the folder's
    // own object, next to its name.
    ncdu.CloseFolder(TNcduFolderEnd::ReadError);
    ncdu.OpenFolder("proc");
    ncdu.CloseFolder(TNcduFolderEnd::KernelFileSystem);
    ncdu.OpenFolder("usb", TNcduExtra{4096, {}, {}, {}});
    ncdu.CloseFolder(TNcduFolderEnd::OtherFileSystem);
    // A dsize of 0 is a value and is written, unlike an empty one; the fifth value, true, becomes
    // "notreg".
    ncdu.AddFile("link", 3, TNcduExtra{0, {}, {}, {}, true});
    // Above 4294967295, so a size cut to 32 bits would show in the text.
    ncdu.AddFile("big.iso", 5000000000);
    ncdu.CloseFolder();
    EXPECT_EQ(ncdu.Depth(), 0);
    ncdu.Finish();
    EXPECT_EQ(out.str(), "[1,2,{\"progname\":\"kvastra-cli\",\"progver\":\"0.1\",\"timestamp\":1700000000},\n"
                         "[{\"name\":\"/music\"},\n"
                         "{\"name\":\"a.mp3\",\"asize\":5242880},\n"
                         "[{\"name\":\"Album\"},\n"
                         "{\"name\":\"b.mp3\",\"asize\":7,\"dsize\":4096,\"dev\":2049,\"ino\":131,\"nlink\":2,"
                         "\"hlnkc\":true},\n"
                         "[{\"name\":\"Empty\"}]],\n"
                         "[{\"name\":\"Locked\",\"ino\":99,\"read_error\":true}],\n"
                         "[{\"name\":\"proc\",\"excluded\":\"kernfs\"}],\n"
                         "[{\"name\":\"usb\",\"dsize\":4096,\"excluded\":\"otherfs\"}],\n"
                         "{\"name\":\"link\",\"asize\":3,\"dsize\":0,\"notreg\":true},\n"
                         "{\"name\":\"big.iso\",\"asize\":5000000000}]]\n");
    Parse(out.str());

    // The root "/" keeps its name; the writer refuses what would break the nesting.
    std::ostringstream slash;
    TNcduExport root(slash, "p", "v", 0);
    // Three orders of calls are refused: a file before the root is open, a close with nothing
    // open, and a second root after the first was closed.
    EXPECT_THROW(root.AddFile("x", 1), std::logic_error);
    EXPECT_THROW(root.CloseFolder(), std::logic_error);
    root.OpenFolder("/");
    root.CloseFolder();
    EXPECT_THROW(root.OpenFolder("/again"), std::logic_error);
    root.Finish();
    // Neither "x" nor "/again" appears: a refused call leaves nothing in the document, and the
    // writer can still be used after it.
    EXPECT_EQ(slash.str(), "[1,2,{\"progname\":\"p\",\"progver\":\"v\",\"timestamp\":0},\n[{\"name\":\"/\"}]]\n");
}

TEST(NcduExport, AWalkThatEndsEarlyStillGivesADocument)
{
    std::ostringstream out;
    TNcduExport ncdu(out, "p", "v", 0);
    ncdu.OpenFolder("/r");
    ncdu.OpenFolder("a");
    ncdu.OpenFolder("b");
    ncdu.AddFile("f", 1);
    // Three folders are still open here. The text ends in four brackets, one for each of them and
    // one for the document.
    ncdu.Finish();
    EXPECT_EQ(out.str(), "[1,2,{\"progname\":\"p\",\"progver\":\"v\",\"timestamp\":0},\n[{\"name\":\"/r\"},\n"
                         "[{\"name\":\"a\"},\n[{\"name\":\"b\"},\n{\"name\":\"f\",\"asize\":1}]]]]\n");
}

TEST(NcduExport, NamesStayValidJson)
{
    const struct {
        std::string Name;
        std::string Written; // between the quotes
    } cases[] = {
        {"say \"hi\"\\now", "say \\\"hi\\\"\\\\now"},
        {std::string("tab\tnul\0del\x7F", 12), "tab\\u0009nul\\u0000del\\u007f"},
        {"räksmörgås ✓ 🎵", "räksmörgås ✓ 🎵"},
        {"latin1 \xE5\xE4\xF6", "latin1 \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"cut \xC3", "cut \xEF\xBF\xBD"},
        {"overlong \xC0\xAF \xE0\x80\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"too high \xF4\x90\x80\x80", "too high \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        TNcduExport ncdu(out, "p", "v", 0);
        ncdu.OpenFolder(c.Name);
        ncdu.AddFile(c.Name, 1);
        ncdu.Finish();
        const std::string text = out.str();
        // The asize makes this match the file's entry; the folder of the same name has none.
        EXPECT_NE(text.find("{\"name\":\"" + c.Written + "\",\"asize\":1}"), std::string::npos) << text;
        // Index 3 is the root folder, after the two numbers and the program's object. In it, index
        // 0 is the folder's own object and index 1 the file, so both must decode to the same name.
        const QJsonArray root = Parse(text).array().at(3).toArray();
        EXPECT_EQ(root.at(1).toObject().value("name").toString(), root.at(0).toObject().value("name").toString());
    }
}

// The document goes out while it is written: the writer keeps no more than a block.
TEST(NcduExport, StreamsAsItGoes)
{
    std::ostringstream out;
    TNcduExport ncdu(out, "p", "v", 0);
    ncdu.OpenFolder("/r");
    const std::string name(100, 'n');
    for (int i = 0; i < 5000; ++i)
        ncdu.AddFile(name, i);
    // Checked before the root is closed. An entry takes 122 bytes plus the digits of its size,
    // about 629000 in all, so the bound leaves room for a block not yet passed on.
    EXPECT_GT(out.str().size(), 400000u);
    ncdu.CloseFolder();
    ncdu.Finish();
    // The 5000 files and the folder's own object.
    EXPECT_EQ(Parse(out.str()).array().at(3).toArray().size(), 5001);
}

} // namespace
