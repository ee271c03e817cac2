// The SVG read back: well-formed, one element per file and folder with its path and size,
// folders holding their children, names escaped, the same bytes every time.
#include "SizeTreeText.h"

#include "Treemap/TreemapSvg.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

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
    std::string Parent; // data-path of the enclosing folder <g>
    std::string Title;
    double X, Y, W, H;
};

// Every element with a data-path, by path; fails the test on malformed XML.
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
            if (a.hasAttribute("data-path")) {
                const std::string path = a.value("data-path").toString().toStdString();
                elements[path] = {
                    tag, a.value("data-size").toLongLong(), folders.empty() ? "" : folders.back(), "", 0, 0, 0, 0};
                if (tag == "g")
                    folders.push_back(path);
            }
            if (tag == "rect") {
                lastRectOwner =
                    a.hasAttribute("data-path") ? a.value("data-path").toString().toStdString() : folders.back();
                TElement& e = elements[lastRectOwner];
                e.X = a.value("x").toDouble();
                e.Y = a.value("y").toDouble();
                e.W = a.value("width").toDouble();
                e.H = a.value("height").toDouble();
            }
            if (tag == "title")
                elements[lastRectOwner].Title = xml.readElementText().toStdString();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("g")) {
            folders.pop_back();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return elements;
}

TEST(TreemapSvg, ElementsCarryPathsAndSizesAndFoldersHoldTheirChildren)
{
    const TSizeTree tree = SizeTreeFromText("{a.mp3:300 sub{b.txt:100 deep{c:50}} z:0}");
    const auto elements = ReadBack(Svg(tree));
    ASSERT_EQ(elements.size(), 6u); // ., a.mp3, sub, sub/b.txt, sub/deep, sub/deep/c; z has 0 bytes
    EXPECT_EQ(elements.at(".").Tag, "g");
    EXPECT_EQ(elements.at(".").Size, 450);
    EXPECT_EQ(elements.at("a.mp3").Tag, "rect");
    EXPECT_EQ(elements.at("a.mp3").Size, 300);
    EXPECT_EQ(elements.at("a.mp3").Title, "a.mp3 [300 B]");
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
    EXPECT_EQ(XmlEscaped("<&>\"'"), "&lt;&amp;&gt;&quot;&apos;");
}

TEST(TreemapSvg, SameTreeSameBytes)
{
    const TSizeTree tree = SizeTreeFromText("{a:1 b:1 c{d:2 e:2} f:1}");
    EXPECT_EQ(Svg(tree), Svg(tree));
}

} // namespace
