#include "Treemap/TreemapSvg.h"

#include "MpegInfo/TextHelpers.h"
#include "Treemap/TSizeTree.h"
#include "Treemap/TreemapColours.h"

#include <cstdio>

std::string XmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&':
            out += "&amp;";
            ++i;
            continue;
        case '<':
            out += "&lt;";
            ++i;
            continue;
        case '>':
            out += "&gt;";
            ++i;
            continue;
        case '"':
            out += "&quot;";
            ++i;
            continue;
        case '\'':
            out += "&apos;";
            ++i;
            continue;
        // Raw in an attribute value, a reader would turn these into spaces (and a CR in
        // text into a line feed): as character references they read back as they were.
        case '\t':
            out += "&#9;";
            ++i;
            continue;
        case '\n':
            out += "&#10;";
            ++i;
            continue;
        case '\r':
            out += "&#13;";
            ++i;
            continue;
        default:
            break;
        }
        const TUtf8Char ch = ReadUtf8Char(text, i);
        if (ch.WellFormed && ch.CodePoint >= 0x20 && ch.CodePoint != 0xFFFE && ch.CodePoint != 0xFFFF)
            out.append(text, i, ch.Length);
        else
            out += "\xEF\xBF\xBD";
        i += ch.WellFormed ? ch.Length : 1;
    }
    return out;
}

namespace {

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

void WriteTreemapSvg(std::ostream& out, const TSizeTree& tree, const std::vector<TTile>& tiles, int width, int height,
                     const std::function<std::string(int64_t)>& sizeLabel)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n";
    // The folders' <g> still open; a tile's parent is the last tile one level up. Each
    // element carries its own name only, so that the file grows with the tiles, not with
    // the depth of each.
    size_t open = 0;
    std::string name, rect;
    for (const TTile& tile : tiles) {
        if (tile.OwnArea) // the folder's <rect> shows there
            continue;
        for (; open > tile.Depth; --open)
            out << "</g>\n";
        name = XmlEscaped(tree.Name(tile.Node));
        const int64_t size = tree.Size(tile.Node);
        rect = "<rect x=\"" + Number(tile.Rect.X) + "\" y=\"" + Number(tile.Rect.Y) + "\" width=\"" +
               Number(tile.Rect.W) + "\" height=\"" + Number(tile.Rect.H) + "\"";
        const auto attributes = [&] {
            out << " data-name=\"" << name << "\" data-size=\"" << std::to_string(size) << '"';
        };
        const auto title = [&] { out << "<title>" << name << ' ' << XmlEscaped(sizeLabel(size)) << "</title>"; };
        if (tree.IsFolder(tile.Node)) {
            out << "<g";
            attributes();
            out << '>' << rect << " fill=\"" << FolderColour().Hex() << "\" stroke=\"#404040\" stroke-width=\"0.5\">";
            title();
            out << "</rect>\n";
            ++open;
        } else {
            out << rect;
            attributes();
            out << " fill=\"" << KindColour(tree.Kind(tile.Node)).Hex()
                << "\" stroke=\"#404040\" stroke-width=\"0.25\">";
            title();
            out << "</rect>\n";
        }
    }
    for (; open > 0; --open)
        out << "</g>\n";
    out << "</svg>\n";
}
