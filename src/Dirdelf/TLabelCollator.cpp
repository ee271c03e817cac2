#include "Dirdelf/TLabelCollator.h"

#include "Dirdelf/TTextCollator.h"
#include "MpegInfo/TextHelpers.h"

#include <QString>

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The collation of TTextCollator's QCollator: its locale, normalization on, no numeric
// ordering, punctuation not ignorable, and the strength that QCollator gives the case
// setting.
UCollator* OpenCollator(const QLocale& locale, UColAttributeValue strength)
{
    QByteArray name = locale.bcp47Name().toLatin1();
    // ICU locale names join their parts with underscores where BCP 47 has hyphens: sv-SE becomes
    // sv_SE.
    name.replace('-', '_');
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status))
        throw std::runtime_error("cannot open the collation of locale " + name.toStdString());
    // ICU calls do nothing once status holds a failure, so a single check after the four settings
    // catches an error in any of them.
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, strength, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        throw std::runtime_error("cannot set up the collation of locale " + name.toStdString());
    }
    return collator;
}

bool IsUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const TUtf8Char c = ReadUtf8Char(text, i);
        if (!c.WellFormed)
            return false;
        i += c.Length;
    }
    return true;
}

std::u16string ToUtf16(std::string_view text)
{
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return {reinterpret_cast<const char16_t*>(s.constData()), static_cast<size_t>(s.size())};
}

struct TSetCloser {
    void operator()(USet* set) const { uset_close(set); }
};
using TSet = std::unique_ptr<USet, TSetCloser>;

} // namespace

QLocale TLabelCollator::DefaultLocale()
{
    return TTextCollator::CollationLocale();
}

TLabelCollator::TLabelCollator(Qt::CaseSensitivity caseSensitivity, const QLocale& locale)
    : FCollator(OpenCollator(locale, caseSensitivity == Qt::CaseSensitive ? UCOL_DEFAULT_STRENGTH : UCOL_SECONDARY))
{
    // A destructor does not run for an object whose constructor throws, so the collator has to be
    // closed here.
    try {
        RankAsciiCharacters(locale);
    } catch (...) {
        ucol_close(FCollator);
        throw;
    }
}

TLabelCollator::~TLabelCollator()
{
    ucol_close(FCollator);
}

void TLabelCollator::RankAsciiCharacters(const QLocale& locale)
{
    // Which printable ASCII characters take part in a contraction or expand to several
    // weights in this locale: those are not ranked (or, when a contraction only joins them
    // to a non-ASCII follower, ranked only before an ASCII character).
    UErrorCode status = U_ZERO_ERROR;
    const TSet contractions(uset_openEmpty());
    const TSet expansions(uset_openEmpty());
    ucol_getContractionsAndExpansions(FCollator, contractions.get(), expansions.get(), true, &status);
    if (U_FAILURE(status))
        return; // nothing ranked: every comparison goes to Compare
    std::array<bool, 128> joined{};
    std::vector<UChar> text(64);
    for (int32_t i = 0, count = uset_getItemCount(contractions.get()); i < count; ++i) {
        UChar32 start, end;
        status = U_ZERO_ERROR;
        int32_t length =
            uset_getItem(contractions.get(), i, &start, &end, text.data(), static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(static_cast<size_t>(length));
            status = U_ZERO_ERROR;
            length = uset_getItem(contractions.get(), i, &start, &end, text.data(), length, &status);
        }
        if (U_FAILURE(status) || length < 2)
            continue;
        if (text[0] < 128 && text[1] >= 128) {
            FNeedsAsciiNext[text[0]] = true;
            continue;
        }
        for (int32_t k = 0; k < length; ++k)
            if (text[k] < 128)
                joined[text[k]] = true;
    }

    // The primary weights of the rest, ranked: characters of one weight share a rank.
    const std::unique_ptr<UCollator, void (*)(UCollator*)> primary(OpenCollator(locale, UCOL_PRIMARY), ucol_close);
    std::vector<std::pair<std::string, char>> weights;
    for (char c = 0x20; c < 0x7F; ++c) {
        const auto ch = static_cast<unsigned char>(c);
        if (joined[ch] || uset_contains(expansions.get(), ch))
            continue;
        const UChar u = ch;
        uint8_t key[64];
        const int32_t size = ucol_getSortKey(primary.get(), &u, 1, key, sizeof key);
        if (size <= 1 || size > static_cast<int32_t>(sizeof key))
            continue; // ignorable, or a weight too long to be plain
        weights.emplace_back(std::string(reinterpret_cast<const char*>(key), static_cast<size_t>(size)), c);
    }
    std::sort(weights.begin(), weights.end());
    uint8_t rank = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (i == 0 || weights[i].first != weights[i - 1].first)
            ++rank;
        FRank[static_cast<unsigned char>(weights[i].second)] = rank;
    }
}

int TLabelCollator::Compare(std::string_view a, std::string_view b) const
{
    UErrorCode status = U_ZERO_ERROR;
    int result;
    // Well-formed UTF-8 goes to ICU without a conversion. If either label is malformed, both are
    // converted, so that they are compared in the same form.
    if (IsUtf8(a) && IsUtf8(b)) {
        result = ucol_strcollUTF8(FCollator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                  static_cast<int32_t>(b.size()), &status);
    } else {
        const std::u16string ua = ToUtf16(a), ub = ToUtf16(b);
        result = ucol_strcoll(FCollator, reinterpret_cast<const UChar*>(ua.data()), static_cast<int32_t>(ua.size()),
                              reinterpret_cast<const UChar*>(ub.data()), static_cast<int32_t>(ub.size()));
    }
    if (U_FAILURE(status))
        throw std::runtime_error("the collation failed on the label " + std::string(a));
    return result;
}

bool TLabelCollator::StandsAlone(std::string_view text) const
{
    // An empty text passes. A character that needs an ASCII follower fails even in the middle, as
    // this test does not look at neighbours.
    return std::all_of(text.begin(), text.end(), [&](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 128 && FRank[c] != 0 && !FNeedsAsciiNext[c];
    });
}

TLabelCollator::TPrefix TLabelCollator::Prefix(std::string_view text) const
{
    TPrefix prefix;
    uint64_t ranks = 0;
    size_t i = 0;
    for (; i < text.size() && prefix.Length < MaxPrefix; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 128 || FRank[c] == 0)
            break;
        if (FNeedsAsciiNext[c] && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 128)
            break;
        ranks = (ranks << 7) | FRank[c];
        ++prefix.Length;
    }
    prefix.Whole = i == text.size();
    // Ranks are moved up so that the first character is at the same bits whatever the length. With
    // ranks 40 and 41 for "ab", the value 40 * 128 + 41 moves up by 49 bits, which puts the 40 in
    // bits 56 to 62. Nine characters fill 63 bits, so the top bit stays clear.
    prefix.Ranks = ranks << (7 * (MaxPrefix - prefix.Length));
    return prefix;
}

int TLabelCollator::CompareWith(std::string_view a, std::string_view b, size_t start, const TPrefix& pa,
                                const TPrefix& pb) const
{
    if (const int byPrefix = ComparePrefixes(pa, pb))
        return byPrefix;
    // Characters that weigh on their own, of equal weights: the order is the order of what
    // follows them (a prefix's characters are ASCII, one byte each).
    TPrefix nextA = pa, nextB = pb;
    // Both prefixes are full here, so each label has at least MaxPrefix more bytes and substr
    // stays in range. The loop ends when a prefix comes out shorter, at the latest at the end of a
    // label.
    for (size_t offset = start; nextA.Ranks == nextB.Ranks && nextA.Length == MaxPrefix && nextB.Length == MaxPrefix;) {
        offset += MaxPrefix;
        nextA = Prefix(a.substr(offset));
        nextB = Prefix(b.substr(offset));
        if (const int byPrefix = ComparePrefixes(nextA, nextB))
            return byPrefix;
    }
    // The whole labels are compared, not just the rest: "Abc" and "abc" have equal ranks, and a
    // difference of case or accent in the part already passed may still decide.
    return Compare(a, b);
}

int TLabelCollator::ComparePrefixes(const TPrefix& a, const TPrefix& b)
{
    if (a.Ranks == b.Ranks)
        return 0;
    // The first character (from the top, 7 bits each below the unused top bit) that differs.
    const int position = (std::countl_zero(a.Ranks ^ b.Ranks) - 1) / 7;
    if (position < a.Length && position < b.Length)
        return a.Ranks < b.Ranks ? -1 : 1;
    // One label ends where the other goes on with a character of weight.
    if (position == a.Length && a.Whole && position < b.Length)
        return -1;
    if (position == b.Length && b.Whole && position < a.Length)
        return 1;
    // A prefix that stopped at an unranked character, or at MaxPrefix with more to come, says
    // nothing about what follows, so the caller must compare further.
    return 0;
}
