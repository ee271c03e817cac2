#include "Dirdelf/Id3Annotation.h"

#include "Dirdelf/NodePath.h"
#include "Dirdelf/TTreeModel.h"
#include "Dirdelf/TTreeObserver.h"
#include "FileTags/FileTags.h"
#include "MpegInfo/Hooks.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/TextHelpers.h"

#include <QString>

#include <chrono>

namespace {

// Forgets its node when the node, or a subtree holding it, is removed from the tree.
class TNodeWatch : private TTreeObserver {
public:
    explicit TNodeWatch(TTreeModel& tree)
        : FTree(tree)
    {
        FTree.AddObserver(this);
    }
    ~TNodeWatch() override { FTree.RemoveObserver(this); }
    TNodeWatch(const TNodeWatch&) = delete;
    TNodeWatch& operator=(const TNodeWatch&) = delete;

    void Watch(TTreeNode* node) { FNode = node; }
    TTreeNode* Node() const { return FNode; }

private:
    void NodeRemoving(TTreeNode* removed) override
    {
        if (FNode && TTreeModel::IsInSubtree(FNode, removed))
            FNode = nullptr;
    }

    TTreeModel& FTree;
    TTreeNode* FNode = nullptr;
};

class TUpdateScope {
public:
    explicit TUpdateScope(TTreeModel& tree)
        : FTree(tree)
    {
        FTree.BeginUpdate();
    }
    ~TUpdateScope() { FTree.EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TTreeModel& FTree;
};

} // namespace

bool HasMp3Ending(std::string_view path)
{
    // Upper-casing maps characters one by one, so only the path's last few characters can
    // decide the ending; eight leave room for characters that upper-case into several.
    const std::string_view ending = LastChars(path, 8);
    return QString::fromUtf8(ending.data(), static_cast<qsizetype>(ending.size()))
        .toUpper()
        .endsWith(QLatin1String(".MP3"));
}

void AnnotateId3Tags(TTreeModel& tree, const TOpenErrorHandler& onOpenError)
{
    TMPEGAudio audio;
    audio.SetOnOpenError(onOpenError);
    TUpdateScope update(tree);
    TNodeWatch watch(tree);

    // The reading pumps window messages only within a long frame search, so a collection of
    // files whose audio starts at once would hold the window for the whole pass: between two
    // nodes, the messages are also pumped once 20 ms have passed since they last were.
    using TClock = std::chrono::steady_clock;
    constexpr auto PumpInterval = std::chrono::milliseconds(20);
    TClock::time_point lastPump = TClock::now();
    const int count = tree.Count();
    for (int index = 0; index < count && index < tree.Count(); ++index) {
        if (HasMessagePump() && TClock::now() - lastPump >= PumpInterval) {
            PumpMessages();
            lastPump = TClock::now();
            if (index >= tree.Count())
                break;
        }
        TTreeNode* node = tree.GetNodeFromIndex(index);
        // A node path ends with the node's own trimmed label (an ancestor only adds text
        // ending in "/" before it), so the label alone decides the ending: the path is
        // built only for the nodes that have one.
        if (const TNodeText text = node->Text(); !HasMp3Ending(TrimControls(text)))
            continue;
        const std::string path = NodePath(node);
        watch.Watch(node);
        audio.SetFileName(path);
        if (!watch.Node())
            continue;
        if (audio.IsTagged()) {
            tree.SetText(node, std::string(node->Text()) + " (" + audio.Artist() + " / " + audio.Title() + ")");
            continue;
        }
        // A file without an ID3v1 tag is named by its ID3v2 (or APE) tag when that names an
        // artist or a title; only a file that begins with "ID3" or ends with an APE tag is
        // read again for it. A failed read left no file to look at.
        if (!audio.IsValid())
            continue;
        const TFileTags tags = ReadFileTags(audio);
        if (tags.UsesOtherTag() && tags.Best().HasArtistOrTitle())
            tree.SetText(node, std::string(node->Text()) + " (" + tags.Best().Artist + " / " + tags.Best().Title + ")");
    }
}
