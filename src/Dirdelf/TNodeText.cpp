/*
 * Converts node labels between the bytes kept in the arena and the text that readers see. A label
 * whose head has a pair of blanks on each side is stored without them and marked by SpacedBit;
 * TNodeText puts them back in a buffer of its own, while other labels are viewed in place. SetText
 * and PrependText tell the observers before and after a change, and StoreText picks the form.
 * Bytes and bit must change together, since Text goes by the bit alone.
 */
#include "Dirdelf/TTreeModel.h"

#include <algorithm>
#include <ostream>
#include <string>

// Labels: how a node's label is kept (in the arena, a spaced label without its four
// blanks), read back and changed.

TNodeText::TNodeText(std::string_view stored, bool spaced)
{
    if (!spaced) {
        FView = stored;
        return;
    }
    char* p = FBuffer;
    p = std::copy(TwoBlanks.begin(), TwoBlanks.end(), p);
    p = std::copy_n(stored.begin(), SpacedHead, p);
    p = std::copy(TwoBlanks.begin(), TwoBlanks.end(), p);
    p = std::copy(stored.begin() + SpacedHead, stored.end(), p);
    FView = {FBuffer, static_cast<size_t>(p - FBuffer)};
}

TNodeText::TNodeText(const TNodeText& other)
{
    // Only a view of outside bytes can be shared; a rebuilt label is copied, because the other
    // object's buffer goes with that object.
    if (other.InPlace()) {
        FView = other.FView;
        return;
    }
    std::copy(other.FView.begin(), other.FView.end(), FBuffer);
    FView = {FBuffer, other.FView.size()};
}

std::ostream& operator<<(std::ostream& out, const TNodeText& text)
{
    return out << text.FView;
}

void TNodeTexts::Add(const TTreeNode* node)
{
    const TNodeText text = node->Text();
    if (text.InPlace()) {
        FPieces.push_back({text.View().data(), 0, text.size()});
    } else {
        // The rebuilt label ends with `text`, so its bytes go to FJoined. The piece holds an
        // offset and a null pointer, as FJoined may move while it grows.
        FPieces.push_back({nullptr, FJoined.size(), text.size()});
        FJoined += text.View();
    }
}

TNodeText TTreeNode::Text() const
{
    return TNodeText(Model().Stored(this), (FRow & SpacedBit) != 0);
}

bool TTreeModel::Spaced(std::string_view text)
{
    // The length test must come first: it keeps substr within the text, and its upper bound lets
    // the squeezed label fit StoreText's buffer.
    return text.size() >= 2 * TNodeText::TwoBlanks.size() + TNodeText::SpacedHead && text.size() <= TNodeText::Room &&
           text.starts_with(TNodeText::TwoBlanks) &&
           text.substr(TNodeText::TwoBlanks.size() + TNodeText::SpacedHead).starts_with(TNodeText::TwoBlanks);
}

std::string_view TTreeModel::Squeeze(std::string_view text, char* buffer)
{
    char* p = std::copy_n(text.begin() + TNodeText::TwoBlanks.size(), TNodeText::SpacedHead, buffer);
    p = std::copy(text.begin() + 2 * TNodeText::TwoBlanks.size() + TNodeText::SpacedHead, text.end(), p);
    return {buffer, static_cast<size_t>(p - buffer)};
}

void TTreeModel::SetText(TTreeNode* node, std::string_view text)
{
    Notify([&](TTreeObserver* o) { o->TextChanging(node); });
    StoreText(node, text);
    Notify([&](TTreeObserver* o) { o->TextChanged(node); });
}

void TTreeModel::StoreText(TTreeNode* node, std::string_view text)
{
    // `text` may be a view of this very label: Squeeze copies it first.
    char buffer[TNodeText::Room];
    const bool spaced = Spaced(text);
    const std::string_view stored = spaced ? Squeeze(text, buffer) : text;
    // A label no longer than the stored one overwrites it and keeps any room in front. A longer
    // one is added elsewhere without room, so the bit must go, or a later Prepend would write over
    // the bytes before it.
    if (uint32_t& ref = TextRef(node); !FText.Replace(ref, stored)) {
        ref = FText.Add(stored);
        node->FRow &= ~TTreeNode::PrefixRoomBit;
    }
    node->FRow = spaced ? (node->FRow | TTreeNode::SpacedBit) : (node->FRow & ~TTreeNode::SpacedBit);
}

void TTreeModel::PrependText(TTreeNode* node, std::string_view prefix)
{
    Notify([&](TTreeObserver* o) { o->TextChanging(node); });
    // The room in front is used once; a label moved elsewhere has none. A size text of
    // the spaced form goes in without its blanks.
    if (node->FRow & TTreeNode::PrefixRoomBit) {
        const std::string_view name = Stored(node);
        // The prefix must be exactly blanks, head, blanks: its bare head followed by a 10-byte
        // name then reads back as the head and 14 bytes more.
        const bool spaced = prefix.size() == 2 * TNodeText::TwoBlanks.size() + TNodeText::SpacedHead &&
                            Spaced(prefix) && prefix.size() + name.size() <= TNodeText::Room;
        const std::string_view put =
            spaced ? prefix.substr(TNodeText::TwoBlanks.size(), TNodeText::SpacedHead) : prefix;
        if (FText.Prepend(TextRef(node), put, PrefixRoom)) {
            node->FRow &= ~TTreeNode::PrefixRoomBit;
            if (spaced)
                node->FRow |= TTreeNode::SpacedBit;
            Notify([&](TTreeObserver* o) { o->TextChanged(node); });
            return;
        }
    }
    const TNodeText old = node->Text();
    std::string text(prefix);
    text += old.View();
    StoreText(node, text);
    Notify([&](TTreeObserver* o) { o->TextChanged(node); });
}
