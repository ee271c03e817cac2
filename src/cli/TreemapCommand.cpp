// kvastra-cli treemap: scans a folder into a size tree and writes its squarified treemap,
// shaded as a PNG or flat as an SVG; apparent sizes, or allocated bytes with --disk-usage.
// With --from the size tree is read from an ncdu export instead, with --from-list from a
// file list of another engine.
#include "CliFailure.h"
#include "CliOutput.h"
#include "Commands.h"
#include "PngWriter.h"
#include "ScanRun.h"

#include "Dirdelf/SizeLabel.h"
#include "MpegInfo/TextHelpers.h"
#include "Treemap/SquarifiedLayout.h"
#include "Treemap/TSizeTreeSink.h"
#include "Treemap/TreemapSvg.h"

#include <QCoreApplication>
#include <QSize>

#include <memory>

namespace {

// The limit is also spelled out in the usage error of RunTreemap, so both must change together.
constexpr int MaxSide = 16384;

// "WxH", each side from 1 to 16384 pixels.
std::optional<QSize> ParseSize(const std::string& text)
{
    // The first lower-case x splits the text: "1600x1000" gives 1600 and 1000, while "1600X1000"
    // has no split and is refused.
    const size_t x = text.find('x');
    int width = 0, height = 0;
    // The npos test must come first: x + 1 would wrap to 0 and both substrings would be the whole
    // text, so "1600" would pass as 1600 by 1600.
    if (x == std::string::npos || !TryParseInt(text.substr(0, x), width) || !TryParseInt(text.substr(x + 1), height))
        return std::nullopt;
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        return std::nullopt;
    return QSize(width, height);
}

// Only the text is lowered, so the ending must be given in lower case: "A.PNG" matches ".png". The
// length test comes first because the unsigned subtraction would wrap for a text shorter than the
// ending.
bool EndsWith(const std::string& text, std::string_view ending)
{
    return text.size() >= ending.size() && LowerCaseAscii(text.substr(text.size() - ending.size())) == ending;
}

// The layout and the SVG get the same width and height, so the tiles' coordinates are the
// picture's pixels.
void WriteSvg(std::ostream& out, const TSizeTree& tree, QSize size)
{
    const std::vector<TTile> tiles =
        SquarifiedLayout(tree, {0, 0, static_cast<double>(size.width()), static_cast<double>(size.height())});
    WriteTreemapSvg(out, tree, tiles, size.width(), size.height(), [](int64_t bytes) { return SizeLabel(bytes); });
}

// The tree is given up to the writer and must not be used afterwards. The PNG module also returns
// true when the stream has failed, so false means that the encoding failed; main reports the
// exception.
void WritePng(std::ostream& out, const TPngWriter& writer, TSizeTree&& tree, QSize size)
{
    if (!writer.WritePng(std::move(tree), size.width(), size.height(), out))
        throw TCliFailure("the picture", "cannot be encoded as PNG");
}

int RunTreemap(const TCliOptions& options)
{
    const std::optional<std::string> output = options.Value("-o");
    if (!output)
        return UsageError(TreemapCommand.Usage, "no output file given (-o FILE.png or -o FILE.svg)");
    const bool svg = EndsWith(*output, ".svg");
    if (!svg && !EndsWith(*output, ".png"))
        return UsageError(TreemapCommand.Usage, "the output file '" + *output + "' must end in .png or .svg");
    const std::optional<QSize> size = ParseSize(options.Value("--size").value_or("1600x1000"));
    if (!size)
        return UsageError(TreemapCommand.Usage, "--size takes WIDTHxHEIGHT, each from 1 to 16384 pixels");
    int status = 0;
    const std::optional<TScanSource> source = ScanSourceOf(TreemapCommand.Usage, options, status);
    if (!source)
        return status;
    TCliOutput out(*output); // before the scan: a picture that cannot be written fails at once

    // Text on the picture needs a GUI application, which the PNG writer makes.
    const TPngWriter* writer = svg ? nullptr : &LoadPngWriter();
    TCliAppArgs args;
    const std::unique_ptr<QCoreApplication> app(writer ? writer->CreateApplication(args.Argc, args.Argv)
                                                       : new QCoreApplication(args.Argc, args.Argv));

    TSizeTree tree;
    try {
        TSizeTreeSink sink(tree);
        RunScan(*source, sink);
    } catch (const std::exception& e) {
        throw SourceFailure(*source, e);
    }
    tree.CloseAll();
    if (svg)
        WriteSvg(out.Stream(), tree, *size);
    else
        WritePng(out.Stream(), *writer, std::move(tree), *size);
    out.Commit();
    return 0;
}

} // namespace

// clang-format off
const TCommand TreemapCommand{
    {"treemap", "DIR",
     "write a folder's treemap as a PNG or SVG picture",
     "Scans a folder and writes its squarified treemap: a cushion-shaded PNG with names and a\n"
     "legend of the kinds of files, or a flat SVG with one element per file and folder\n"
     "(data-name, data-size). Each tile's area is proportional to the entry's size.",
     {
         {"-o", "FILE", "the picture to write: FILE.png or FILE.svg"},
         {"--size", "WxH", "the picture's size in pixels (default 1600x1000)"},
         FromExportOption,
         FromListOption,
         ListFormatOption,
         OneFileSystemOption,
         DiskUsageOption,
         ThreadsOption,
     }},
    RunTreemap};
// clang-format on
