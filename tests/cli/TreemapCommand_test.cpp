// kvastra-cli treemap end to end: a PNG of the size asked for, an SVG whose sizes are the
// files' bytes, the same bytes on every run, programs in their own colour in both, and the
// errors named.
#include "CliRun.h"
#include "ScanFixture.h"

#include "Treemap/TreemapColours.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class TreemapCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeFile(Root() / "Music/a & b.mp3", 3000000);
        MakeFile(Root() / "Music/<tag>.flac", 1500000);
        MakeFile(Root() / "film.mkv", 2000000);
        MakeFile(Root() / "empty.txt", 0);
    }
    fs::path Root() const { return fs::path(tree.path().toStdString()); }
    std::string Out(const std::string& name) const { return out.filePath(QString::fromStdString(name)).toStdString(); }
    TCliRun Run(const std::vector<std::string>& args) { return RunCli(args, Out("stderr")); }
    QTemporaryDir tree, out;
};

TEST_F(TreemapCommandTest, PngOfTheSizeAskedForSameBytesEachRun)
{
    const TCliRun first = Run({"treemap", Root().string(), "-o", Out("a.png")});
    ASSERT_EQ(first.Status, 0) << first.Err;
    const QImage image(QString::fromStdString(Out("a.png")));
    EXPECT_EQ(image.size(), QSize(1600, 1000));
    ASSERT_EQ(Run({"treemap", Root().string(), "--size", "300x200", "-o", Out("b.png")}).Status, 0);
    ASSERT_EQ(Run({"treemap", Root().string(), "--size", "300x200", "-o", Out("c.png")}).Status, 0);
    EXPECT_EQ(QImage(QString::fromStdString(Out("b.png"))).size(), QSize(300, 200));
    EXPECT_EQ(ReadFile(Out("b.png")), ReadFile(Out("c.png")));
}

TEST_F(TreemapCommandTest, SvgHoldsEveryFileWithItsBytesSameBytesEachRun)
{
    ASSERT_EQ(Run({"treemap", Root().string(), "-o", Out("a.svg")}).Status, 0);
    ASSERT_EQ(Run({"treemap", Root().string() + "/", "-o", Out("b.SVG")}).Status, 0);
    const std::string svg = ReadFile(Out("a.svg"));
    EXPECT_EQ(svg, ReadFile(Out("b.SVG")));
    EXPECT_NE(svg.find("data-name=\"a &amp; b.mp3\" data-size=\"3000000\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("data-name=\"&lt;tag&gt;.flac\" data-size=\"1500000\""), std::string::npos);
    EXPECT_NE(svg.find("<g data-name=\"Music\" data-size=\"4500000\""), std::string::npos);
    // The outermost <g> is the folder scanned, by its absolute path, which ends in "/".
    EXPECT_NE(svg.find("<g data-name=\"" + Root().string() + "/\" data-size=\"6500000\""), std::string::npos);
    EXPECT_EQ(svg.find("empty.txt"), std::string::npos); // 0 bytes: no tile
}

TEST_F(TreemapCommandTest, DiskUsageDrawsAllocatedBytes)
{
    // The fixture's files are sparse: no blocks. A written file has its blocks.
    std::ofstream(Root() / "written.dat", std::ios::binary) << std::string(64 * 1024, 'x');
    ASSERT_EQ(Run({"treemap", Root().string(), "--disk-usage", "-o", Out("du.svg")}).Status, 0);
    const std::string svg = ReadFile(Out("du.svg"));
    EXPECT_EQ(svg.find("film.mkv"), std::string::npos) << svg; // sparse: 0 bytes on disk, no tile
    const std::string attribute = "data-name=\"written.dat\" data-size=\"";
    const size_t written = svg.find(attribute);
    ASSERT_NE(written, std::string::npos) << svg;
    EXPECT_GE(std::stoll(svg.substr(written + attribute.size())), 64 * 1024);
}

TEST_F(TreemapCommandTest, UsageAndFileErrors)
{
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        std::string Message;
    };
    const std::string root = Root().string();
    const std::vector<TCase> cases = {
        {{"treemap", root}, 2, "no output file given"},
        {{"treemap", "-o", Out("x.png")}, 2, "no folder given"},
        {{"treemap", root, "-o", Out("x.jpg")}, 2, "must end in .png or .svg"},
        {{"treemap", root, "-o", Out("x.png"), "--size", "0x10"}, 2, "--size takes"},
        {{"treemap", root, "-o", Out("x.png"), "--size", "wide"}, 2, "--size takes"},
        {{"treemap", root + "/missing", "-o", Out("x.png")}, 1, root + "/missing: No such file or directory"},
        {{"treemap", root + "/film.mkv", "-o", Out("x.png")}, 1, "not a folder"},
        {{"treemap", root, "-o", Out("no/such/folder/x.svg")},
         1,
         Out("no/such/folder/x.svg") + ": cannot create a file in its folder"},
        {{"treemap", root, "-o", Out("no/such/folder/x.png")},
         1,
         Out("no/such/folder/x.png") + ": cannot create a file in its folder"},
    };
    for (const TCase& c : cases) {
        const TCliRun run = Run(c.Args);
        EXPECT_EQ(run.Status, c.Status) << c.Message;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    }
}

// The PNG is drawn by a module found beside the program (or where it is installed): a
// program that has none says so, names the module, writes nothing, and still writes SVG.
TEST_F(TreemapCommandTest, WithoutItsPngModuleThePngFailsAndTheSvgIsWritten)
{
    const fs::path alone = fs::path(Out("bin")) / "kvastra-cli";
    fs::create_directories(alone.parent_path());
    fs::copy_file(KVASTRA_CLI, alone);
    const std::string png = Out("x.png");
    const TCliRun run = RunShell(ShellQuote(alone.string()) + " treemap " + ShellQuote(Root().string()) + " -o " +
                                 ShellQuote(png) + " 2>&1");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("kvastra-cli: treemap: "), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("kvastra-cli-png.so: the PNG writer is not installed"), std::string::npos) << run.Out;
    EXPECT_FALSE(fs::exists(png));
    EXPECT_EQ(RunShell(ShellQuote(alone.string()) + " treemap " + ShellQuote(Root().string()) + " -o " +
                       ShellQuote(Out("x.svg")))
                  .Status,
              0);
    EXPECT_TRUE(fs::exists(Out("x.svg")));
}

} // namespace

namespace {

// A point inside the <rect> whose data-name is `name` in an SVG, near its lower left corner
// (where no name is written on it), or (-1, -1).
QPoint SvgTilePoint(const std::string& svg, const std::string& name)
{
    const size_t at = svg.find("data-name=\"" + name + "\"");
    const size_t rect = at == std::string::npos ? at : svg.rfind("<rect", at);
    if (rect == std::string::npos)
        return {-1, -1};
    double x, y, w, h;
    if (std::sscanf(svg.c_str() + rect, "<rect x=\"%lf\" y=\"%lf\" width=\"%lf\" height=\"%lf\"", &x, &y, &w, &h) != 4)
        return {-1, -1};
    return {int(x + 3), int(y + h - 4)};
}

// The fill colour of the <rect> whose data-name is `name`.
std::string SvgFill(const std::string& svg, const std::string& name)
{
    const size_t at = svg.find("data-name=\"" + name + "\"");
    const size_t fill = at == std::string::npos ? at : svg.find("fill=\"", at);
    return fill == std::string::npos ? "" : svg.substr(fill + 6, 7);
}

TEST_F(TreemapCommandTest, ProgramsByModeAndByNameInTheSvgAndThePng)
{
    const fs::path bin = Root() / "bin";
    MakeFile(bin / "tool", 900000);
    fs::permissions(bin / "tool", fs::perms::owner_exec, fs::perm_options::add);
    MakeFile(bin / "libx.so.6.0.1", 800000);
    MakeFile(bin / "x.o", 700000);
    MakeFile(bin / "run.sh", 600000);
    fs::permissions(bin / "run.sh", fs::perms::others_exec, fs::perm_options::add);
    MakeFile(bin / "x.so.txt", 500000);
    MakeFile(bin / "plain", 400000);
    fs::create_directory(bin / "sub");
    MakeFile(bin / "sub/data.bin", 300000); // a folder with x bits holds it: the folder is no program
    // The SVG fills its whole size; the PNG keeps a legend strip of 22 pixels below the tiles.
    ASSERT_EQ(Run({"treemap", Root().string(), "--size", "600x378", "-o", Out("k.svg")}).Status, 0);
    ASSERT_EQ(Run({"treemap", Root().string(), "--size", "600x400", "-o", Out("k.png")}).Status, 0);
    const std::string svg = ReadFile(Out("k.svg"));
    const QImage png(QString::fromStdString(Out("k.png")));
    ASSERT_FALSE(png.isNull());
    const struct {
        const char* Name;
        TFileKind Kind;
    } cases[] = {
        {"tool", TFileKind::Program},   {"libx.so.6.0.1", TFileKind::Program}, {"x.o", TFileKind::Program},
        {"run.sh", TFileKind::Program}, {"x.so.txt", TFileKind::Document},     {"plain", TFileKind::Other},
        {"data.bin", TFileKind::Other}, {"a &amp; b.mp3", TFileKind::Audio},
    };
    for (const auto& c : cases) {
        const TColour colour = KindColour(c.Kind);
        EXPECT_EQ(SvgFill(svg, c.Name), colour.Hex()) << c.Name;
        // The PNG lays out the same tiles: the tile is a shade of its kind's colour.
        const QPoint point = SvgTilePoint(svg, c.Name);
        ASSERT_NE(point, QPoint(-1, -1)) << c.Name;
        const QRgb pixel = png.pixel(point);
        const double f = double(qGreen(pixel)) / colour.G;
        EXPECT_NEAR(qRed(pixel), f * colour.R, 3) << c.Name;
        EXPECT_NEAR(qBlue(pixel), f * colour.B, 3) << c.Name;
    }
}

} // namespace
