// The SVG read back: well-formed, one element per file and folder with its path and size,
// folders holding their children, names escaped, the same bytes every time.
#include "SizeTreeText.h"

#include "Treemap/TreemapSvg.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace {

// The layout gets the document's own width and height, and sizes are printed as plain bytes in
// brackets, so the expected titles can be spelled out exactly.
std::string Svg(const TSizeTree& tree, int width = 400, int height = 300)
{
    std::ostringstream out;
    WriteTreemapSvg(out, tree, SquarifiedLayout(tree, {0, 0, double(width), double(height)}), width, height,
                    [](int64_t bytes) { return "[" + std::to_string(bytes) + " B]"; });
    return out.str();
}

struct TElement {
    std::string Tag;
    int64_t Size;
    std::string Parent; // path of the enclosing folder <g>
    std::string Title;
    double X, Y, W, H;
    std::string Name; // data-name
};

// Every element with a data-name, by its path below the root ("." for the root), the path
// made of the data-names of the <g>s it lies in; fails the test on malformed XML.
std::map<std::string, TElement> ReadBack(const std::string& svg)
{
    std::map<std::string, TElement> elements;
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    std::vector<std::string> folders;
    std::string lastRectOwner;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            const std::string tag = xml.name().toString().toStdString();
            if (a.hasAttribute("data-name")) {
                const std::string name = a.value("data-name").toString().toStdString();
                const std::string path = folders.empty()         ? std::string(".")
                                         : folders.back() == "." ? name
                                                                 : folders.back() + "/" + name;
                elements[path] = {
                    tag, a.value("data-size").toLongLong(), folders.empty() ? "" : folders.back(), "", 0, 0, 0, 0,
                    name};
                if (tag == "g")
                    folders.push_back(path);
                else
                    lastRectOwner = path;
            } else if (tag == "rect") {
                if (folders.empty()) {
                    ADD_FAILURE() << "a <rect> with no data-name outside every <g>";
                    return elements;
                }
                lastRectOwner = folders.back();
            }
            if (tag == "rect") {
                TElement& e = elements[lastRectOwner];
                e.X = a.value("x").toDouble();
                e.Y = a.value("y").toDouble();
                e.W = a.value("width").toDouble();
                e.H = a.value("height").toDouble();
            }
            if (tag == "title")
                elements[lastRectOwner].Title = xml.readElementText().toStdString();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("g") && !folders.empty()) {
            folders.pop_back();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return elements;
}

// The count of each element of the SVG, by tag; fails the test on malformed XML.
std::map<std::string, size_t> ElementCounts(const std::string& svg)
{
    std::map<std::string, size_t> counts;
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            ++counts[xml.name().toString().toStdString()];
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return counts;
}

TEST(TreemapSvg, ElementsCarryPathsAndSizesAndFoldersHoldTheirChildren)
{
    const TSizeTree tree = SizeTreeFromText("{a.mp3:300 sub{b.txt:100 deep{c:50}} z:0}");
    const auto elements = ReadBack(Svg(tree));
    ASSERT_EQ(elements.size(), 6u); // ., a.mp3, sub, sub/b.txt, sub/deep, sub/deep/c; z has 0 bytes
    EXPECT_EQ(elements.at(".").Tag, "g");
    EXPECT_EQ(elements.at(".").Name, "root"); // the root's name: in the program, the folder's path
    EXPECT_EQ(elements.at(".").Size, 450);
    EXPECT_EQ(elements.at("a.mp3").Tag, "rect");
    EXPECT_EQ(elements.at("a.mp3").Size, 300);
    EXPECT_EQ(elements.at("a.mp3").Title, "a.mp3 [300 B]");
    EXPECT_EQ(elements.at("sub/deep").Title, "deep [50 B]"); // a tile's title names it, not its path
    EXPECT_EQ(elements.at("sub").Tag, "g");
    EXPECT_EQ(elements.at("sub").Size, 150);
    EXPECT_EQ(elements.at("sub/b.txt").Parent, "sub");
    EXPECT_EQ(elements.at("sub/deep/c").Parent, "sub/deep");
    EXPECT_EQ(elements.at("sub/deep").Parent, "sub");
    // A folder's rectangle holds its children's (to the two decimals written).
    for (const auto& [path, e] : elements) {
        if (e.Parent.empty())
            continue;
        const TElement& p = elements.at(e.Parent);
        EXPECT_GE(e.X, p.X - 0.01) << path;
        EXPECT_GE(e.Y, p.Y - 0.01) << path;
        EXPECT_LE(e.X + e.W, p.X + p.W + 0.02) << path;
        EXPECT_LE(e.Y + e.H, p.Y + p.H + 0.02) << path;
    }
    EXPECT_NEAR(elements.at("a.mp3").W * elements.at("a.mp3").H, 400 * 300 * 300.0 / 450, 2.0);
}

TEST(TreemapSvg, NamesAreEscaped)
{
    TSizeTree tree;
    tree.OpenFolder("/root/");
    tree.AddFile("a&b <c> \"q\" 'r'.txt", 10);
    tree.AddFile(std::string("bad\xFF\x01name", 9), 5);
    tree.CloseFolder();
    const std::string svg = Svg(tree);
    const auto elements = ReadBack(svg);
    ASSERT_EQ(elements.count("a&b <c> \"q\" 'r'.txt"), 1u) << svg;
    EXPECT_EQ(elements.at("a&b <c> \"q\" 'r'.txt").Title, "a&b <c> \"q\" 'r'.txt [10 B]");
    EXPECT_EQ(elements.count("bad\xEF\xBF\xBD\xEF\xBF\xBDname"), 1u) << svg;
    EXPECT_EQ(elements.at(".").Name, "/root/");
    EXPECT_EQ(XmlEscaped("<&>\"'"), "&lt;&amp;&gt;&quot;&apos;");
    EXPECT_EQ(XmlEscaped("a\tb\nc\rd"), "a&#9;b&#10;c&#13;d");
}

// A name may hold any byte but NUL and "/": tab, line feed and carriage return read back
// as themselves, in the attributes and the titles, so that names that differ only there
// stay apart; quotes, ampersands and angle brackets too; bytes that are not UTF-8 as
// U+FFFD.
TEST(TreemapSvg, NamesWithControlCharactersReadBackAsTheyAre)
{
    const std::vector<std::string> names = {
        "tab\there",           "tab here",    "line\nfeed",        "line feed",  "carriage\rreturn",
        "carriage return",     "crlf\r\nend", "\"quoted\" & <b>'", "  spaced  ", "\t\r\n",
        "latin1 \xE5\xE4\xF6", "utf-8 åäö",   "ctl\x01\x1F\x7F",
    };
    TSizeTree tree;
    tree.OpenFolder("root\tpath\n");
    tree.OpenFolder("sub\rfolder");
    for (size_t i = 0; i < names.size(); ++i)
        tree.AddFile(names[i], 1000 + int64_t(i));
    tree.CloseFolder();
    tree.CloseFolder();
    const std::string svg = Svg(tree, 800, 600);
    // No raw tab, CR or LF inside a tag: only the line feeds between elements.
    bool inTag = false;
    size_t raw = 0;
    for (char c : svg) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (inTag && (c == '\t' || c == '\r' || c == '\n'))
            ++raw;
    }
    EXPECT_EQ(raw, 0u) << "raw control characters in tags";
    EXPECT_NE(svg.find("data-name=\"tab&#9;here\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("data-name=\"line&#10;feed\""), std::string::npos);
    EXPECT_NE(svg.find("data-name=\"carriage&#13;return\""), std::string::npos);

    const auto elements = ReadBack(svg);
    EXPECT_EQ(elements.at(".").Name, "root\tpath\n");
    ASSERT_EQ(elements.count("sub\rfolder"), 1u) << svg;
    const std::string latin1 = "latin1 \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
    const std::string ctl = "ctl\xEF\xBF\xBD\xEF\xBF\xBD\x7F";
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string expected = names[i].starts_with("latin1") ? latin1
                                     : names[i].starts_with("ctl")  ? ctl
                                                                    : names[i];
        const auto e = elements.find("sub\rfolder/" + expected);
        ASSERT_NE(e, elements.end()) << "name " << i << " not read back";
        EXPECT_EQ(e->second.Size, 1000 + int64_t(i));
        EXPECT_EQ(e->second.Name, expected);
        EXPECT_EQ(e->second.Title, expected + " [" + std::to_string(1000 + i) + " B]");
    }
    EXPECT_EQ(elements.size(), names.size() + 2); // every name apart from every other
}

// A folder's own area is the part of its <rect> that its children leave: no element of its
// own. A tree's SVG has one <g> per folder tile, one <rect> and one <title> per folder and
// file tile, whether folders have own areas or not.
TEST(TreemapSvg, OwnAreasAddNoElements)
{
    struct TCase {
        const char* Tree;
        size_t Folders, Files;
    };
    const TCase cases[] = {
        {"{a:10 b{c:5 d:5} e{f{g:3}}}", 4, 4},            // no own areas
        {"{a:10 b{c:5 d:5 =20} e{f{g:3 =9}} =60}", 4, 4}, // root, b and f with bytes of their own
        {"{a:1000000 b{c:5 d:5 =9}}", 2, 1},              // b's files too small: b is all own area
    };
    for (const TCase& c : cases) {
        const TSizeTree tree = SizeTreeFromText(c.Tree);
        const std::vector<TTile> tiles = SquarifiedLayout(tree, {0, 0, 400, 300});
        const bool ownAreas = std::any_of(tiles.begin(), tiles.end(), [](const TTile& t) { return t.OwnArea; });
        EXPECT_EQ(ownAreas, std::string(c.Tree).find('=') != std::string::npos) << c.Tree;
        const auto counts = ElementCounts(Svg(tree));
        EXPECT_EQ(counts.count("g") ? counts.at("g") : 0, c.Folders) << c.Tree;
        EXPECT_EQ(counts.at("rect"), c.Folders + c.Files) << c.Tree;
        EXPECT_EQ(counts.at("title"), c.Folders + c.Files) << c.Tree;
        EXPECT_EQ(counts.at("svg"), 1u);
    }
}

// A chain of folders: each element names itself only, so the file grows by a bounded count
// of bytes per level, not with the length of the path down to it.
TEST(TreemapSvg, DeepChainGrowsByTheLevel)
{
    const auto chainSvg = [](int depth) {
        TSizeTree tree;
        for (int i = 0; i < depth; ++i)
            tree.OpenFolder("level");
        tree.AddFile("bottom.dat", 1000);
        tree.CloseAll();
        return Svg(tree, 64, 48);
    };
    const size_t small = chainSvg(100).size(), large = chainSvg(4000).size();
    const double perLevel = double(large - small) / 3900;
    EXPECT_LT(perLevel, 200.0);
    EXPECT_LT(large, 4000 * 200u);
    const std::string svg = chainSvg(2000);
    const auto counts = ElementCounts(svg);
    EXPECT_EQ(counts.at("g"), 2000u);
    EXPECT_EQ(ReadBack(svg).size(), 2001u);
}

TEST(TreemapSvg, SameTreeSameBytes)
{
    // Files of equal size are where an unstable order would show up as different bytes.
    const TSizeTree tree = SizeTreeFromText("{a:1 b:1 c{d:2 e:2} f:1}");
    EXPECT_EQ(Svg(tree), Svg(tree));
}

} // namespace
