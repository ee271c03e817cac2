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
        default:
            break;
        }
        const TUtf8Char ch = ReadUtf8Char(text, i);
        const bool xmlChar =
            ch.CodePoint >= 0x20 || ch.CodePoint == '\t' || ch.CodePoint == '\n' || ch.CodePoint == '\r';
        if (ch.WellFormed && xmlChar && ch.CodePoint != 0xFFFE && ch.CodePoint != 0xFFFF)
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
    // The paths of the open folders, by depth; a tile's parent is the last tile one level up.
    std::vector<std::string> paths;
    for (const TTile& tile : tiles) {
        if (tile.OwnArea) // the folder's <rect> shows there
            continue;
        while (paths.size() > tile.Depth) {
            paths.pop_back();
            out << "</g>\n";
        }
        const std::string path = tile.Depth == 0   ? std::string(".")
                                 : tile.Depth == 1 ? std::string(tree.Name(tile.Node))
                                                   : paths.back() + "/" + std::string(tree.Name(tile.Node));
        const std::string escapedPath = XmlEscaped(path);
        const int64_t size = tree.Size(tile.Node);
        const std::string attributes = " data-path=\"" + escapedPath + "\" data-size=\"" + std::to_string(size) + "\"";
        const std::string rect = "<rect x=\"" + Number(tile.Rect.X) + "\" y=\"" + Number(tile.Rect.Y) + "\" width=\"" +
                                 Number(tile.Rect.W) + "\" height=\"" + Number(tile.Rect.H) + "\"";
        const std::string title = "<title>" + escapedPath + " " + XmlEscaped(sizeLabel(size)) + "</title>";
        if (tree.IsFolder(tile.Node)) {
            out << "<g" << attributes << ">" << rect << " fill=\"" << FolderColour().Hex()
                << "\" stroke=\"#404040\" stroke-width=\"0.5\">" << title << "</rect>\n";
            paths.push_back(path);
        } else {
            out << rect << attributes << " fill=\"" << KindColour(tree.Kind(tile.Node)).Hex()
                << "\" stroke=\"#404040\" stroke-width=\"0.25\">" << title << "</rect>\n";
        }
    }
    for (; !paths.empty(); paths.pop_back())
        out << "</g>\n";
    out << "</svg>\n";
}
