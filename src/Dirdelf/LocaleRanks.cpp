/*
 * Reduces the texts to their distinct values through ByteOrderRanks, builds and sorts one
 * collation key for each, then translates every byte rank into a locale rank.
 */
#include "Dirdelf/LocaleRanks.h"

#include "Dirdelf/TTextCollator.h"
#include "MpegInfo/Report.h"

#include <algorithm>
#include <numeric>

std::vector<std::size_t> LocaleRanks(const std::vector<std::string>& texts)
{
    std::vector<std::size_t> ranks = ByteOrderRanks(texts);
    const std::size_t count = ranks.empty() ? 0 : *std::max_element(ranks.begin(), ranks.end()) + 1;
    if (count <= 1)
        return ranks;
    std::vector<const std::string*> distinct(count);
    // Equal texts share a slot, so a repeat only overwrites the pointer with one to an equal text.
    for (std::size_t i = 0; i < texts.size(); ++i)
        distinct[ranks[i]] = &texts[i];
    const TTextCollator collator(Qt::CaseSensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(count);
    for (const std::string* text : distinct)
        keys.push_back(collator.SortKey(*text));
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    // If order is 2, 0, 1 and keys 0 and 1 compare equal, text 2 keeps rank 0 and both others get
    // 1.
    std::vector<std::size_t> localeRank(count, 0);
    for (std::size_t i = 1, rank = 0; i < count; ++i) {
        if (keys[order[i]].compare(keys[order[i - 1]]) != 0)
            ++rank;
        localeRank[order[i]] = rank;
    }
    for (std::size_t& rank : ranks)
        rank = localeRank[rank];
    return ranks;
}
