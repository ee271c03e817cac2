#pragma once
#include <QLocale>

#include <array>
#include <cstdint>
#include <string_view>

struct UCollator;

// The tree's locale order on UTF-8 labels, straight through ICU with the settings of
// TTextCollator (its locale, normalization on, blanks and punctuation counted; case
// ignored or not), and so the order of TTextCollator's sort keys. Main thread only.
//
// Sorting a folder calls Compare n log n times; most of those calls are decided by the
// first few characters. A Prefix holds the collation ranks of a label's first characters
// as long as they are ASCII characters whose weight does not depend on their neighbours
// (no contraction, no expansion, not ignorable: the ASCII letters, digits, blanks and
// punctuation in every common locale, as ICU reports it for the locale at hand), so that
// two prefixes can tell most orders by one integer comparison; ComparePrefixes says when
// they cannot, and Compare decides those.
class TLabelCollator {
public:
    // `locale`: TTextCollator::CollationLocale() unless a test asks for another.
    explicit TLabelCollator(Qt::CaseSensitivity caseSensitivity, const QLocale& locale = DefaultLocale());
    ~TLabelCollator();
    TLabelCollator(const TLabelCollator&) = delete;
    TLabelCollator& operator=(const TLabelCollator&) = delete;

    // Negative, zero or positive as a orders before, with or after b. Text that is not
    // UTF-8 is read as QString::fromUtf8 reads it.
    int Compare(std::string_view a, std::string_view b) const;

    struct TPrefix {
        uint64_t Ranks = 0; // per character from the top, 7 bits each, 1 and up
        uint8_t Length = 0; // characters ranked (at most MaxPrefix)
        bool Whole = false; // the label ends after them
    };
    static constexpr int MaxPrefix = 9;
    TPrefix Prefix(std::string_view text) const;
    // The sign of Compare when the two prefixes decide it (their first characters differ
    // in weight, or one label is a shorter start of the other), else 0.
    static int ComparePrefixes(const TPrefix& a, const TPrefix& b);
    // Compare(a, b) for two labels that are the same up to `start` bytes, characters that
    // weigh on their own (a size text, or nothing), with `pa` and `pb` the prefixes of what
    // follows: the prefixes decide where they can, and two prefixes of MaxPrefix characters
    // of equal weights hand over to the prefixes of what follows them.
    int CompareWith(std::string_view a, std::string_view b, size_t start, const TPrefix& pa, const TPrefix& pb) const;
    // True when every character of `text` is an ASCII character of its own weight, whatever
    // follows it: then two labels that start with `text` order as what follows it.
    bool StandsAlone(std::string_view text) const;

private:
    static QLocale DefaultLocale();
    void RankAsciiCharacters(const QLocale& locale);

    UCollator* FCollator = nullptr;
    std::array<uint8_t, 128> FRank{};        // 0: not rankable
    std::array<bool, 128> FNeedsAsciiNext{}; // a contraction may join a non-ASCII follower
};
