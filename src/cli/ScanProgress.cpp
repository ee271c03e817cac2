/*
 * Sits between a scan and the sink it feeds, keeping running totals and the path of the open
 * folder, and shows them as one terminal line rewritten in place. Each callback updates that
 * state, passes the change on and then lets MaybeDraw decide by the clock whether to draw. Erase
 * clears the line before a listing failure is passed on, when the last open folder closes and on
 * destruction; FDrawn makes it do nothing when no line is showing.
 */
#include "ScanProgress.h"

#include "MpegInfo/TextHelpers.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Also the delay before the first drawing, so a scan that ends sooner shows no line at all.
constexpr std::chrono::milliseconds DrawInterval{100};

int TerminalWidth(std::FILE* terminal)
{
    winsize size{};
    if (ioctl(fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace

TScanProgress::TScanProgress(TScanSink& inner, std::FILE* terminal)
    : FInner(inner)
    , FTerminal(terminal)
    , FNextDraw(std::chrono::steady_clock::now() + DrawInterval)
{
}

TScanProgress::~TScanProgress()
{
    Erase();
}

bool TScanProgress::Wanted()
{
    return isatty(STDERR_FILENO) != 0;
}

// The unit changes above 1024 MB: 1610612736 bytes are 1536 MB and read "1.50 GB", while exactly
// 1024 MB still reads "1024.0 MB".
std::string TScanProgress::Line(uint64_t entries, int64_t bytes, std::string_view folder, int width)
{
    char figures[96];
    const double mebibytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
    if (mebibytes > 1024)
        std::snprintf(figures, sizeof figures, "%llu entries, %.2f GB: ", static_cast<unsigned long long>(entries),
                      mebibytes / 1024);
    else
        std::snprintf(figures, sizeof figures, "%llu entries, %.1f MB: ", static_cast<unsigned long long>(entries),
                      mebibytes);
    std::string line = figures;
    line += folder;
    // The last column stays free, so the cursor never wraps to a new line.
    return std::string(FirstChars(line, std::max(width - 1, 0)));
}

void TScanProgress::Root(std::string_view path, const TEntryFacts& facts)
{
    FPath.Root(path);
    FInner.Root(path, facts);
    MaybeDraw();
}

void TScanProgress::File(std::string_view name, int64_t bytes, const TEntryFacts& facts)
{
    ++FEntries;
    FBytes = AddSizes(FBytes, bytes);
    FInner.File(name, bytes, facts);
    MaybeDraw();
}

void TScanProgress::Folder(std::string_view name, const TEntryFacts& facts)
{
    ++FEntries;
    FPath.Enter(name);
    FInner.Folder(name, facts);
    MaybeDraw();
}

void TScanProgress::FinishFolder(int64_t total, int listError)
{
    FPath.Leave();
    // A folder that could not be listed is named on standard error by the sink inside: its
    // line starts on a clean line, and the progress is drawn again below it.
    if (listError > 0)
        Erase();
    FInner.FinishFolder(total, listError);
    if (!FPath.AnyOpen())
        Erase();
    else
        MaybeDraw();
}

void TScanProgress::MaybeDraw()
{
    const auto now = std::chrono::steady_clock::now();
    if (now < FNextDraw)
        return;
    FNextDraw = now + DrawInterval;
    const std::string line = Line(FEntries, FBytes, FPath.Path(), TerminalWidth(FTerminal));
    // The text overwrites the old line from its first column; the escape sequence after it clears
    // what a longer old line left behind.
    std::fprintf(FTerminal, "\r%s\033[K", line.c_str());
    std::fflush(FTerminal);
    FDrawn = true;
}

void TScanProgress::Erase()
{
    if (!FDrawn)
        return;
    std::fputs("\r\033[K", FTerminal);
    std::fflush(FTerminal);
    FDrawn = false;
}
