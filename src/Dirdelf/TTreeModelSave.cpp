#include "Dirdelf/TTreeModel.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <sys/uio.h>

// The tree as text: one line per node in pre-order, its depth in TABs, ending in CR LF,
// written from the arena without a copy per line.

namespace {

// A line end followed by the TABs of the next line, as one piece of the output.
constexpr size_t MaxTabsAPiece = 254;
const std::string LineEndAndTabs = "\r\n" + std::string(MaxTabsAPiece, '\t');

// Pieces of the saved text gathered for one writev call.
class TPieceWriter {
public:
    explicit TPieceWriter(int fd)
        : FFd(fd)
    {
    }
    void operator()(const char* data, size_t size)
    {
        if (size == 0)
            return;
        FPieces[FCount++] = {const_cast<char*>(data), size};
        if (FCount == std::size(FPieces))
            Flush();
    }
    void Flush()
    {
        iovec* piece = FPieces;
        int left = static_cast<int>(FCount);
        FCount = 0;
        while (left > 0 && !FFailed) {
            const ssize_t written = writev(FFd, piece, left);
            if (written < 0) {
                FFailed = errno != EINTR;
                continue;
            }
            // A short write: go on from where it stopped.
            auto done = static_cast<size_t>(written);
            while (left > 0 && done >= piece->iov_len) {
                done -= piece->iov_len;
                ++piece;
                --left;
            }
            if (left > 0) {
                piece->iov_base = static_cast<char*>(piece->iov_base) + done;
                piece->iov_len -= done;
            }
        }
    }
    bool Failed() const { return FFailed; }

private:
    int FFd;
    iovec FPieces[1024];
    size_t FCount = 0;
    bool FFailed = false;
};

} // namespace

template <class Sink> void TTreeModel::Write(Sink& sink) const
{
    // Pre-order walk that keeps the depth as it goes down and comes back up. Each label
    // goes out from the arena as it is; between two labels, one piece holds the line end
    // and the next line's TABs.
    const TTreeNode* n = GetFirstNode();
    size_t level = 0;
    const auto lineEnd = [&](size_t nextLevel) {
        const size_t first = std::min(nextLevel, MaxTabsAPiece);
        sink(LineEndAndTabs.data(), 2 + first);
        for (size_t tabs = first; tabs < nextLevel; tabs += MaxTabsAPiece)
            sink(LineEndAndTabs.data() + 2, std::min(nextLevel - tabs, MaxTabsAPiece));
    };
    while (n) {
        // A spaced label goes out in four pieces, its blanks from here.
        const std::string_view stored = Stored(n);
        if (n->FRow & TTreeNode::SpacedBit) {
            sink(TNodeText::TwoBlanks.data(), TNodeText::TwoBlanks.size());
            sink(stored.data(), TNodeText::SpacedHead);
            sink(TNodeText::TwoBlanks.data(), TNodeText::TwoBlanks.size());
            sink(stored.data() + TNodeText::SpacedHead, stored.size() - TNodeText::SpacedHead);
        } else {
            sink(stored.data(), stored.size());
        }
        if (ChildCountOf(n)) {
            n = ChildOf(n, 0);
            ++level;
        } else {
            while (n != FTop && n->Row() + 1 >= ChildCountOf(RawParent(n))) {
                n = RawParent(n);
                --level;
            }
            n = n == FTop ? nullptr : ChildOf(RawParent(n), n->Row() + 1);
        }
        lineEnd(n ? level : 0);
    }
}

std::string TTreeModel::SaveToString() const
{
    std::string text;
    auto sink = [&](const char* data, size_t size) { text.append(data, size); };
    Write(sink);
    return text;
}

void TTreeModel::SaveToFile(const std::string& fileName) const
{
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file)
        throw std::runtime_error("Cannot create file " + fileName);
    try {
        WriteToFile(file, fileName);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    // A full disk must not pass for a saved tree.
    if (std::fclose(file) != 0)
        throw std::runtime_error("Cannot write file " + fileName);
}

void TTreeModel::WriteToFile(std::FILE* stream, const std::string& name) const
{
    // What the stream holds goes first; then the pieces go straight to its file.
    bool failed = std::fflush(stream) != 0;
    if (const int fd = fileno(stream); fd >= 0 && !failed) {
        TPieceWriter writer(fd);
        Write(writer);
        writer.Flush();
        failed = writer.Failed();
    } else if (!failed) {
        auto sink = [&](const char* data, size_t size) {
            if (!failed && std::fwrite(data, 1, size, stream) != size)
                failed = true;
        };
        Write(sink);
        failed = std::fflush(stream) != 0 || failed;
    }
    if (failed)
        throw std::runtime_error("Cannot write file " + name);
}

void TTreeModel::SaveToStream(std::ostream& stream) const
{
    auto sink = [&](const char* data, size_t size) { stream.write(data, static_cast<std::streamsize>(size)); };
    Write(sink);
}
