#pragma once
// A scanned-looking tree built in memory for the model benchmarks: the shape of
// gen_tree.py (fan-out from 3 to 3,000 entries per folder, one entry in ten a folder, one
// file in ten an MP3) with size labels in front of the names.
#include "Dirdelf/TTreeModel.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

inline void BuildSyntheticTree(TTreeModel& tree, int entries, unsigned seed = 1)
{
    static const char* const words[] = {"Album", "Live",    "Demo", "Best",    "Of",     "Greatest", "Hits",
                                        "Remix", "Session", "Tour", "Archive", "Photos", "Work"};
    static const char* const exts[] = {".mp3", ".jpg", ".jpg", ".txt", ".pdf", ".dat", ".png", ".doc", ".flac", ".jpg"};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    auto name = [&](int index, bool folder) {
        std::string words3;
        const int n = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < n; ++i)
            words3 += std::string(i ? " " : "") + words[rng() % 13];
        if (folder)
            return "  123.4  " + words3 + " " + std::to_string(index);
        char number[16];
        std::snprintf(number, sizeof number, "%04d ", index);
        return "    4.5  " + std::string(number) + words3 + exts[rng() % 10];
    };
    std::vector<TTreeNode*> queue{tree.Add(" 1.23 GB /tmp/kvastra-tree/")};
    size_t head = 0;
    int made = 0;
    while (made < entries && head < queue.size()) {
        TTreeNode* folder = queue[head++];
        const int count = std::min(static_cast<int>(std::lround(3 * std::pow(1000.0, unit(rng)))), entries - made);
        for (int i = 0; i < count; ++i) {
            const bool isFolder = unit(rng) < 0.1 || (head == queue.size() && i == count - 1);
            TTreeNode* node = tree.AddChild(folder, name(i, isFolder));
            if (isFolder)
                queue.push_back(node);
            ++made;
        }
    }
}
