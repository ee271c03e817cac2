// kvastra-cli treemap: scans a folder into a size tree and writes its squarified treemap,
// shaded as a PNG or flat as an SVG; apparent sizes, or allocated bytes with --disk-usage.
#include "CliOptions.h"
#include "ScanRun.h"

#include "MpegInfo/FileSystem.h"
#include "MpegInfo/TextHelpers.h"
#include "SpinThread/SizeLabel.h"
#include "Treemap/TSizeTreeSink.h"
#include "Treemap/TreemapSvg.h"
#include "TreemapPaint/TreemapPicture.h"

#include <QGuiApplication>

#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

constexpr int MaxSide = 16384;

// "WxH", each side from 1 to 16384 pixels.
std::optional<QSize> ParseSize(const std::string& text)
{
    const size_t x = text.find('x');
    int width = 0, height = 0;
    if (x == std::string::npos || !TryParseInt(text.substr(0, x), width) || !TryParseInt(text.substr(x + 1), height))
        return std::nullopt;
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        return std::nullopt;
    return QSize(width, height);
}

bool EndsWith(const std::string& text, std::string_view ending)
{
    return text.size() >= ending.size() && LowerCaseAscii(text.substr(text.size() - ending.size())) == ending;
}

bool WriteSvg(const std::string& fileName, const TSizeTree& tree, QSize size)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (out) {
        const std::vector<TTile> tiles =
            SquarifiedLayout(tree, {0, 0, static_cast<double>(size.width()), static_cast<double>(size.height())});
        WriteTreemapSvg(out, tree, tiles, size.width(), size.height(), [](int64_t bytes) { return SizeLabel(bytes); });
        out.close();
    }
    return static_cast<bool>(out);
}

} // namespace

int RunTreemap(const CliArgs& args)
{
    const std::optional<TCliOptions> options = ParseCliOptions(
        "treemap", args, {{"-o", true}, {"--size", true}, {"-x"}, {"--one-file-system"}, {"--disk-usage"}});
    if (!options)
        return 2;
    if (options->Operands.empty())
        return UsageError("treemap: no folder given");
    if (options->Operands.size() > 1)
        return UsageError("treemap: more than one folder given");
    const std::optional<std::string> output = options->Value("-o");
    if (!output)
        return UsageError("treemap: no output file given (-o FILE.png or -o FILE.svg)");
    const bool svg = EndsWith(*output, ".svg");
    if (!svg && !EndsWith(*output, ".png"))
        return UsageError("treemap: the output file '" + *output + "' must end in .png or .svg");
    const std::optional<QSize> size = ParseSize(options->Value("--size").value_or("1600x1000"));
    if (!size)
        return UsageError("treemap: --size takes WIDTHxHEIGHT, each from 1 to 16384 pixels");
    const std::string& dir = options->Operands.front();
    if (!CheckScanFolder("treemap", dir))
        return 1;

    // Text on the picture needs a GUI application; the offscreen platform needs no display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "kvastra-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    TSizeTree tree;
    try {
        TSizeTreeSink sink(tree);
        RunScan(AbsoluteFolder(dir), sink, ScanOptionsOf(*options));
    } catch (const std::exception& e) {
        std::cerr << "kvastra-cli: treemap: the scan of " << dir << " ended early: " << e.what() << '\n';
        return 1;
    }
    tree.CloseAll();
    const bool written = svg ? WriteSvg(*output, tree, *size) : PaintTreemap(tree, *size).save(QString::fromStdString(*output), "PNG");
    if (!written) {
        std::cerr << "kvastra-cli: treemap: cannot write " << *output << '\n';
        return 1;
    }
    return 0;
}
