#include "Dirdelf/TLabelCollator.h"

#include <QCollator>
#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

int Sign(int x)
{
    return (x > 0) - (x < 0);
}

// Labels built from pieces that the shortcut must get right or leave to the collation:
// case, accents composed and decomposed, Swedish and Danish letters, contractions of some
// locales (ch, aa, ll), blanks, punctuation, digits, control characters, bytes that are not
// UTF-8, and labels that are starts of one another.
std::vector<std::string> Labels(unsigned seed)
{
    // clang-format off
    const std::vector<std::string> pieces = {
        "a", "A", "b", "B", "c", "h", "ch", "Ch", "aa", "Aa", "l", "ll", "v", "w", "z", "Z", "o",
        "e", " ", "  ", ".", ",", "-", "_", "0", "1", "9", "10", "\t", "\x01", "\xc3\xa5", "\xc3\x85",
        "a\xcc\x8a", "\xc3\xa4", "\xc3\xb6", "\xc3\xa9", "e\xcc\x81", "\xc3\x9f", "ss", "\xc3\xa6",
        "\xc2\xa0", "\xff", "\xe2\x82", "\xed\xa0\x80", "\xef\xbd\x81", "\xe4\xb8\xad", "GB ",
    };
    // clang-format on
    std::mt19937 random(seed);
    std::vector<std::string> labels = {"", "a", "ab", "abc", "abcdefghij", "abcdefghijk", "abcdefghi"};
    for (int i = 0; i < 300; ++i) {
        std::string label;
        const int length = static_cast<int>(random() % 14);
        for (int k = 0; k < length; ++k)
            label += pieces[random() % pieces.size()];
        labels.push_back(label);
    }
    return labels;
}

} // namespace

// For every pair of labels, the prefixes either decide as ICU's sort keys (the order of
// QCollator, which the tree used before) do, or leave it to Compare, which agrees with the
// keys too; in locales with contractions and expansions of ASCII letters as well.
TEST(LabelCollator, PrefixesAndCompareOrderAsQtSortKeys)
{
    for (const char* name : {"en_US", "sv_SE", "da_DK", "cs_CZ", "ja_JP", "de_DE", "es_ES", "hr_HR"}) {
        for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            const QLocale locale(QString::fromLatin1(name));
            const TLabelCollator collator(sensitivity, locale);
            QCollator reference(locale);
            reference.setCaseSensitivity(sensitivity);
            reference.setNumericMode(false);
            reference.setIgnorePunctuation(false);
            const std::vector<std::string> labels = Labels(sensitivity == Qt::CaseSensitive ? 1 : 2);
            std::vector<QCollatorSortKey> keys;
            std::vector<TLabelCollator::TPrefix> prefixes;
            for (const std::string& label : labels) {
                keys.push_back(
                    reference.sortKey(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))));
                prefixes.push_back(collator.Prefix(label));
            }
            int decided = 0;
            for (size_t i = 0; i < labels.size(); ++i) {
                for (size_t j = 0; j < labels.size(); ++j) {
                    const int expected = Sign(keys[i].compare(keys[j]));
                    const int byPrefix = TLabelCollator::ComparePrefixes(prefixes[i], prefixes[j]);
                    if (byPrefix != 0) {
                        ++decided;
                        ASSERT_EQ(byPrefix, expected) << name << ": '" << labels[i] << "' '" << labels[j] << "'";
                    }
                    ASSERT_EQ(Sign(collator.Compare(labels[i], labels[j])), expected)
                        << name << ": '" << labels[i] << "' '" << labels[j] << "'";
                }
            }
            // The shortcut is worth having: it decides a good share of the pairs.
            EXPECT_GT(decided, static_cast<int>(labels.size() * labels.size() / 5)) << name;
        }
    }
}

// Contractions keep their letters out of the shortcut where they could apply: Danish "aa"
// and Czech "ch" are letters of their own, Swedish "a" + ring is "å".
TEST(LabelCollator, ContractionsAreLeftToTheCollation)
{
    const TLabelCollator danish(Qt::CaseSensitive, QLocale(QStringLiteral("da_DK")));
    EXPECT_EQ(danish.Prefix("aa").Length, 0);
    EXPECT_GT(danish.Compare("aa", "z"), 0);
    const TLabelCollator czech(Qt::CaseSensitive, QLocale(QStringLiteral("cs_CZ")));
    EXPECT_GT(czech.Compare("ch", "hz"), 0);
    EXPECT_EQ(TLabelCollator::ComparePrefixes(czech.Prefix("ch"), czech.Prefix("hz")), 0);
    const TLabelCollator swedish(Qt::CaseInsensitive, QLocale(QStringLiteral("sv_SE")));
    EXPECT_EQ(swedish.Prefix("a\xcc\x8a").Length, 0);
    EXPECT_EQ(swedish.Prefix("ab").Length, 2);
    EXPECT_GT(swedish.Compare("a\xcc\x8a", "z"), 0);
    EXPECT_TRUE(swedish.StandsAlone("    0.0  "));
    EXPECT_FALSE(swedish.StandsAlone("  1\xc2\xa0"
                                     "000,0  "));
}
