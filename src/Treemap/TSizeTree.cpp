/*
 * Builds the tree as parallel arrays indexed by node, appended in pre-order, with FOpen holding
 * the path of folders still being filled. A file's size reaches its parent when it is added, a
 * folder's only when it closes, which is also when its subtree end becomes final. Sizes and ends
 * of an open folder are therefore provisional.
 */
#include "Treemap/TSizeTree.h"

#include "Scan/TScanSink.h"

#include <stdexcept>

std::string_view TSizeTree::Name(uint32_t node) const
{
    if (!FWithNames)
        return {};
    // Only the ends are stored: with ends 1 and 4, node 1's name is bytes 1 to 3.
    const uint32_t begin = node ? FNameEnds[node - 1] : 0;
    return std::string_view(FNames.data() + begin, FNameEnds[node] - begin);
}

int64_t TSizeTree::OwnSize(uint32_t folder) const
{
    int64_t children = 0;
    for (uint32_t child = FirstChild(folder); child < FEnds[folder]; child = FEnds[child])
        children = AddSizes(children, FSizes[child]);
    // Zero also covers a children's sum that reached the folder's size by saturating.
    return FSizes[folder] > children ? FSizes[folder] - children : 0;
}

void TSizeTree::AddNode(std::string_view name, int64_t bytes, uint8_t flags)
{
    // Both limits are checked before anything is appended, so these throws leave the arrays
    // equally long. Node numbers, ends and name offsets must all fit 32 bits.
    if (FSizes.size() >= UINT32_MAX - 1)
        throw std::length_error("a treemap holds at most 4294967294 entries");
    if (FNames.size() + name.size() > UINT32_MAX)
        throw std::length_error("a treemap holds at most 4 GiB of names");
    if (!FOpen.empty() || FSizes.empty()) {
        const uint32_t node = Count();
        FSizes.push_back(bytes);
        // Final for a file; CloseFolder overwrites it for a folder.
        FEnds.push_back(node + 1);
        FFlags.push_back(flags);
        if (FWithNames) {
            FNames.append(name.data(), name.size());
            FNameEnds.push_back(static_cast<uint32_t>(FNames.size()));
        }
        if (!FOpen.empty()) // a folder's size reaches its parent when it closes
            FSizes[FOpen.back()] = AddSizes(FSizes[FOpen.back()], bytes);
        return;
    }
    throw std::logic_error("a size tree has one root");
}

void TSizeTree::OpenFolder(std::string_view name)
{
    AddNode(name, 0, FolderFlag);
    FOpen.push_back(Count() - 1);
}

void TSizeTree::AddFile(std::string_view name, int64_t bytes, TFileKind kind)
{
    AddNode(name, bytes > 0 ? bytes : 0, static_cast<uint8_t>(kind));
}

void TSizeTree::CloseFolder(int64_t total)
{
    if (FOpen.empty())
        throw std::logic_error("no open folder to close");
    const uint32_t folder = FOpen.back();
    FOpen.pop_back();
    FEnds[folder] = Count();
    // With children of 10, a total of 14 gives 14, while -1 leaves 10.
    if (total > FSizes[folder])
        FSizes[folder] = total;
    if (!FOpen.empty())
        FSizes[FOpen.back()] = AddSizes(FSizes[FOpen.back()], FSizes[folder]);
}

void TSizeTree::CloseAll()
{
    while (!FOpen.empty())
        CloseFolder();
}

void TSizeTree::DropChildren(uint32_t folder)
{
    while (!FOpen.empty() && FOpen.back() != folder)
        FOpen.pop_back();
    if (FOpen.empty())
        throw std::logic_error("the folder to empty is not open");
    // An open folder's size is the sum of what has been added below it.
    FSizes.shrink(folder + 1);
    FEnds.shrink(folder + 1);
    FFlags.shrink(folder + 1);
    // No ancestor needs correcting, because an open folder has not yet added its size to its
    // parent.
    FSizes[folder] = 0;
    if (FWithNames) {
        FNameEnds.shrink(folder + 1);
        // The folder's own name ends here, so it is kept.
        FNames.shrink(FNameEnds[folder]);
    }
}

void TSizeTree::DropSizes()
{
    // Assigning an empty array unmaps the storage, where shrink would keep it. The flags stay, so
    // Count still works.
    FSizes = {};
    FEnds = {};
}

void TSizeTree::Reserve(size_t nodes)
{
    FSizes.reserve(nodes);
    FEnds.reserve(nodes);
    FFlags.reserve(nodes);
    if (FWithNames)
        FNameEnds.reserve(nodes);
}
