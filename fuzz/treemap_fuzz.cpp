// The squarified layout and the SVG writer of a small size tree. Input: the picture's
// width and height (2 bytes each, little-endian), a byte of options (the bounds' origin,
// the smallest tile's area), then the tree as a stream of operations, one byte each with
// what it needs after it: open a folder (a name), add a file (a name and a size), close a
// folder (with a scan total or without), empty an open folder. A name is a length byte
// and up to 15 bytes of any value; a size is a byte that picks its kind (small, 32-bit,
// near 2^63, a multiple of 2^60, negative) and up to 8 bytes, so that sums saturate at
// INT64_MAX as a scan's do.
//
// The layout: every tile finite, inside the bounds and inside its parent's; a node's tile
// its share of its folder's area (its size over the larger of the folder's size and the
// sum of the folder's children, in long double); tiles in pre-order, their depths one
// level at a time. The SVG: well-formed UTF-8 and, by a light reading of its own, well
// formed XML: balanced tags, attribute values and text with no raw control character,
// no "<" and only known references; one <g> per folder tile, one <rect> and <title> per
// folder and file tile; each data-name, its references read, the tile's name where that
// name is UTF-8 XML can hold.
#include "FuzzCheck.h"

#include "Treemap/SquarifiedLayout.h"
#include "Treemap/TSizeTree.h"
#include "Treemap/TreemapSvg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

class TInput {
public:
    TInput(const uint8_t* data, size_t size)
        : FData(data)
        , FSize(size)
    {
    }
    bool AtEnd() const { return FPos >= FSize; }
    uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    uint64_t Bytes(int count)
    {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value |= uint64_t{Byte()} << (8 * i);
        return value;
    }
    std::string Name()
    {
        const size_t length = Byte() % 16;
        std::string name;
        for (size_t i = 0; i < length && !AtEnd(); ++i)
            name += static_cast<char>(Byte());
        return name;
    }
    int64_t Size()
    {
        const uint8_t kind = Byte();
        switch (kind % 6) {
        case 0:
            return Byte();
        case 1:
            return static_cast<int64_t>(Bytes(4));
        case 2: // near INT64_MAX
            return INT64_MAX - static_cast<int64_t>(Bytes(2));
        case 3: // a multiple of an EiB
            return static_cast<int64_t>((Byte() % 8) * (uint64_t{1} << 60));
        case 4:
            return static_cast<int64_t>(Bytes(8)); // any, negative ones too
        default:
            return static_cast<int64_t>(Bytes(2)) << (Byte() % 48);
        }
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether `name` is well-formed UTF-8 of characters XML can hold: then it must read back
// from the SVG as it is.
bool ReadsBackAsIs(const std::string& name)
{
    if (!fuzz::IsValidUtf8(name))
        return false;
    for (size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
        if (!IsXmlChar(c))
            return false;
        i += n;
    }
    return true;
}

// A text of the SVG with its references read; aborts on an unknown one, a raw control
// character or a "<".
std::string Unescaped(std::string_view text)
{
    static const std::pair<std::string_view, char> references[] = {
        {"&amp;", '&'},   {"&lt;", '<'},  {"&gt;", '>'},   {"&quot;", '"'},
        {"&apos;", '\''}, {"&#9;", '\t'}, {"&#10;", '\n'}, {"&#13;", '\r'},
    };
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        FUZZ_CHECK(c >= 0x20 && c != '<', "a raw 0x%02X or '<' in '%s'", c, fuzz::Escaped(text).c_str());
        if (c != '&') {
            out += text[i++];
            continue;
        }
        bool known = false;
        for (const auto& [reference, character] : references)
            if (text.substr(i).starts_with(reference)) {
                out += character;
                i += reference.size();
                known = true;
                break;
            }
        FUZZ_CHECK(known, "an unknown reference in '%s'", fuzz::Escaped(text).c_str());
    }
    return out;
}

struct TElement {
    std::string Tag;
    std::vector<std::pair<std::string, std::string>> Attributes; // values as written
    std::string Title;                                           // as written
    bool HasTitle = false;
    std::string Attribute(std::string_view name) const
    {
        for (const auto& [n, v] : Attributes)
            if (n == name)
                return v;
        return {};
    }
};

// A light reader of the writer's XML: the declaration, then elements with attributes in
// double quotes, text only in <title>, "\n" between elements; checks the nesting. Gives
// the <g> and <rect> elements in document order, with their titles.
std::vector<TElement> ReadSvg(const std::string& svg)
{
    FUZZ_CHECK(fuzz::IsValidUtf8(svg), "the SVG is not UTF-8");
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    FUZZ_CHECK(svg.starts_with(declaration), "no XML declaration");
    std::vector<TElement> elements;
    std::vector<std::string> open;
    size_t i = declaration.size();
    bool sawRoot = false;
    const auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':'; };
    while (i < svg.size()) {
        if (svg[i] == '\n') {
            ++i;
            continue;
        }
        FUZZ_CHECK(svg[i] == '<', "text outside <title> at %zu", i);
        ++i;
        if (svg[i] == '/') { // an end tag
            const size_t end = svg.find('>', i);
            FUZZ_CHECK(end != std::string::npos, "an end tag without '>'");
            const std::string name = svg.substr(i + 1, end - i - 1);
            FUZZ_CHECK(!open.empty() && open.back() == name, "</%s> closes <%s>", name.c_str(),
                       open.empty() ? "" : open.back().c_str());
            open.pop_back();
            i = end + 1;
            continue;
        }
        TElement element;
        while (i < svg.size() && isNameChar(svg[i]))
            element.Tag += svg[i++];
        FUZZ_CHECK(!element.Tag.empty(), "a tag without a name at %zu", i);
        FUZZ_CHECK(!open.empty() || (!sawRoot && element.Tag == "svg"), "<%s> outside <svg>", element.Tag.c_str());
        sawRoot = true;
        for (;;) {
            FUZZ_CHECK(i < svg.size(), "the document ends in a tag");
            if (svg[i] == '>')
                break;
            FUZZ_CHECK(svg[i] == ' ', "0x%02X between attributes", static_cast<unsigned char>(svg[i]));
            ++i;
            std::string name;
            while (i < svg.size() && isNameChar(svg[i]))
                name += svg[i++];
            FUZZ_CHECK(!name.empty() && svg.compare(i, 2, "=\"") == 0, "an attribute without a value");
            i += 2;
            const size_t end = svg.find('"', i);
            FUZZ_CHECK(end != std::string::npos, "an attribute value without its end");
            for (const auto& [n, v] : element.Attributes)
                FUZZ_CHECK(n != name, "attribute %s twice", name.c_str());
            element.Attributes.emplace_back(name, svg.substr(i, end - i));
            Unescaped(element.Attributes.back().second); // checks it
            i = end + 1;
        }
        ++i; // '>'
        open.push_back(element.Tag);
        if (element.Tag == "rect" && svg.compare(i, 7, "<title>") == 0) {
            const size_t end = svg.find("</title>", i + 7);
            FUZZ_CHECK(end != std::string::npos, "a <title> without its end");
            element.Title = svg.substr(i + 7, end - i - 7);
            element.HasTitle = true;
            Unescaped(element.Title);
            i = end + 8;
        }
        if (element.Tag == "g" || element.Tag == "rect")
            elements.push_back(std::move(element));
    }
    FUZZ_CHECK(open.empty(), "%zu elements left open", open.size());
    FUZZ_CHECK(sawRoot, "no <svg>");
    return elements;
}

bool Finite(const TRect& r)
{
    return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.W) && std::isfinite(r.H);
}

bool Inside(const TRect& inner, const TRect& outer, double eps)
{
    return inner.X >= outer.X - eps && inner.Y >= outer.Y - eps && inner.X + inner.W <= outer.X + outer.W + eps &&
           inner.Y + inner.H <= outer.Y + outer.H + eps;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TInput in(data, size);
    const int width = 1 + static_cast<int>(in.Bytes(2) % 4096), height = 1 + static_cast<int>(in.Bytes(2) % 4096);
    const uint8_t options = in.Byte();
    const double minTileArea = (options & 3) == 0 ? 1.0 : (options & 3) == 1 ? 0.0 : (options & 3) == 2 ? 0.25 : 40.0;
    const TRect bounds{(options & 4) ? 13.25 : 0.0, (options & 8) ? 7.5 : 0.0, double(width), double(height)};

    TSizeTree tree;
    std::vector<uint32_t> open; // the open folders' nodes
    tree.OpenFolder(in.Name());
    open.push_back(0);
    while (!in.AtEnd() && tree.Count() < 3000) {
        const uint8_t op = in.Byte();
        switch (op % 8) {
        case 0:
        case 1:
            tree.OpenFolder(in.Name());
            open.push_back(tree.Count() - 1);
            break;
        case 2:
        case 3:
        case 4: {
            std::string name = in.Name();
            tree.AddFile(name, in.Size());
            break;
        }
        case 5:
        case 6:
            if (open.size() > 1) {
                tree.CloseFolder(op & 0x80 ? in.Size() : -1);
                open.pop_back();
            }
            break;
        default: { // forgets what an open folder holds, as a scan started again there does
            const size_t folder = in.Byte() % open.size();
            tree.DropChildren(open[folder]);
            open.resize(folder + 1);
            break;
        }
        }
    }
    tree.CloseAll();

    const std::vector<TTile> tiles = SquarifiedLayout(tree, bounds, minTileArea);
    FUZZ_CHECK(tiles.empty() == (tree.Size(0) <= 0), "%zu tiles of a root of %lld bytes", tiles.size(),
               (long long)tree.Size(0));
    const double eps = 1e-9 * std::max(width, height) + 1e-9;
    const double areaTolerance = 1e-7 * bounds.Area() + 1e-9;
    std::vector<size_t> parents; // by depth, the open folder tiles
    for (size_t t = 0; t < tiles.size(); ++t) {
        const TTile& tile = tiles[t];
        FUZZ_CHECK(Finite(tile.Rect) && tile.Rect.W >= 0 && tile.Rect.H >= 0, "tile %zu: %g %g %g %g", t, tile.Rect.X,
                   tile.Rect.Y, tile.Rect.W, tile.Rect.H);
        FUZZ_CHECK(Inside(tile.Rect, bounds, eps), "tile %zu outside the bounds", t);
        FUZZ_CHECK(tile.Node < tree.Count(), "tile %zu of node %u", t, tile.Node);
        if (t == 0) {
            FUZZ_CHECK(tile.Depth == 0 && tile.Node == 0, "the first tile is not the root's");
            parents.push_back(0);
            continue;
        }
        FUZZ_CHECK(tile.Depth >= 1 && tile.Depth <= parents.size(), "tile %zu at depth %u under %zu folders", t,
                   tile.Depth, parents.size());
        parents.resize(tile.Depth);
        const TTile& parent = tiles[parents.back()];
        FUZZ_CHECK(Inside(tile.Rect, parent.Rect, eps), "tile %zu (node %u) outside its parent's, node %u", t,
                   tile.Node, parent.Node);
        if (tile.OwnArea) {
            FUZZ_CHECK(tile.Node == parent.Node, "own area of node %u in node %u", tile.Node, parent.Node);
            continue;
        }
        FUZZ_CHECK(tile.Node > parent.Node && tile.Node < tree.End(parent.Node) && tree.Size(tile.Node) > 0,
                   "tile %zu: node %u in node %u", t, tile.Node, parent.Node);
        long double children = 0;
        for (uint32_t c = TSizeTree::FirstChild(parent.Node); c < tree.End(parent.Node); c = tree.NextSibling(c))
            children += tree.Size(c);
        const long double whole = std::max(children, static_cast<long double>(tree.Size(parent.Node)));
        const double expected = static_cast<double>(parent.Rect.Area() * (tree.Size(tile.Node) / whole));
        FUZZ_CHECK(std::fabs(tile.Rect.Area() - expected) <= areaTolerance,
                   "node %u has %.9g of area, its share is %.9g", tile.Node, tile.Rect.Area(), expected);
        if (tree.IsFolder(tile.Node))
            parents.push_back(t);
    }

    std::ostringstream out;
    WriteTreemapSvg(out, tree, tiles, width, height, [](int64_t bytes) { return std::to_string(bytes) + " B"; });
    const std::vector<TElement> elements = ReadSvg(out.str());
    size_t e = 0;
    for (const TTile& tile : tiles) {
        if (tile.OwnArea)
            continue;
        FUZZ_CHECK(e < elements.size(), "fewer elements than tiles");
        const TElement& element = elements[e++];
        FUZZ_CHECK(element.Tag == (tree.IsFolder(tile.Node) ? "g" : "rect"), "node %u is a <%s>", tile.Node,
                   element.Tag.c_str());
        FUZZ_CHECK(element.Attribute("data-size") == std::to_string(tree.Size(tile.Node)), "node %u: data-size %s",
                   tile.Node, element.Attribute("data-size").c_str());
        const std::string name(tree.Name(tile.Node));
        const std::string written = Unescaped(element.Attribute("data-name"));
        FUZZ_CHECK(!ReadsBackAsIs(name) || written == name, "node %u: '%s' reads back as '%s'", tile.Node,
                   fuzz::Escaped(name).c_str(), fuzz::Escaped(written).c_str());
        // The folder's own <rect> follows its <g>.
        const TElement& rect = element.Tag == "g" ? elements.at(e++) : element;
        FUZZ_CHECK(rect.Tag == "rect" && rect.HasTitle, "node %u without its <rect> and <title>", tile.Node);
        FUZZ_CHECK(Unescaped(rect.Title) == written + " " + std::to_string(tree.Size(tile.Node)) + " B",
                   "node %u: title '%s'", tile.Node, fuzz::Escaped(rect.Title).c_str());
        for (const char* coordinate : {"x", "y", "width", "height"}) {
            const std::string value = rect.Attribute(coordinate);
            char* end = nullptr;
            const double number = std::strtod(value.c_str(), &end);
            FUZZ_CHECK(!value.empty() && *end == 0 && std::isfinite(number), "node %u: %s=\"%s\"", tile.Node,
                       coordinate, value.c_str());
        }
    }
    FUZZ_CHECK(e == elements.size(), "%zu elements for %zu tiles", elements.size(), e);
    return 0;
}
