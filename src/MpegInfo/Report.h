#pragma once
// A report over a list of analysed MPEG audio files, rendered from a template of five
// sections: the header once, then for each group its group header, one item per file and
// its group footer, then the footer once.

#include "MpegInfo/TMacroDefinitions.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TMPEGAudio;

struct TReportSections {
    std::string Header;
    std::string GroupHeader;
    std::string Item;
    std::string GroupFooter;
    std::string Footer;
};

// Splits a template into its sections. A section starts after a line that is exactly
// "[header]", "[group-header]", "[item]", "[group-footer]" or "[footer]" (a carriage return
// before its line feed allowed) and runs to the next such line, its line breaks kept. Text
// before the first such line belongs to the item; a section named twice gets both texts,
// in order.
TReportSections SplitReportSections(std::string_view templateText);

// The ranks of texts in an order: a text that orders before another has a lower rank, and
// texts that the order holds equal share one.
using TTextRanks = std::function<std::vector<std::size_t>(const std::vector<std::string>& texts)>;
// Ranks by byte order.
std::vector<std::size_t> ByteOrderRanks(const std::vector<std::string>& texts);

struct TReportSettings {
    std::string TemplateFile;              // the template's path; TN gives its name
    std::optional<std::string> OutputFile; // the output document; FPR is relative to its folder
    std::string GroupBy;                   // an item such as "%GA,T%"; empty: one group
    std::string SortBy;                    // an item; empty: no sort key
    TTextRanks Ranks = ByteOrderRanks;     // the order of keys and paths
    // What each inserted value passes through (CsvField, SpreadsheetField, HtmlText). With
    // HtmlText the report is HTML, and a value that the template's own text puts in an href
    // or src attribute is made a URL first (TDocumentEscape in ValueEscape.h): a file named
    // "javascript:x.mp3" gives href="./javascript%3Ax.mp3".
    TValueEscape Escape = nullptr;
};

// An error that expanding the group or the sort key of TReportSettings raised (a width too
// large, say): the key comes from the caller, not from the template, and `Key` says which.
struct EReportKeyError : std::runtime_error {
    enum class TKey { GroupBy, SortBy };
    EReportKeyError(TKey key, const std::string& message)
        : std::runtime_error(message)
        , Key(key)
    {
    }
    TKey Key;
};

// The report over `files`, analysed MPEG audio files, given in list order. With a group or
// sort key, the files are ordered by their rendered group key, then their rendered sort
// key, then their path folder by folder and then by name (the order of an alphabetised
// tree), and a group is a run of files with the same group key. Without a group key the
// list is one group; without either key it keeps its order. The report is written to `out`
// section by section as it is rendered, so that no more than one section's text is held.
// The escape follows the document as it is written, from the header to the footer: an
// attribute that one section opens holds the values of the next. An error of a value
// procedure is not caught: it ends the report part way; one raised by a key's expansion
// leaves as EReportKeyError, before anything is written.
void RenderReport(const TReportSections& sections, const std::vector<const TMPEGAudio*>& files,
                  const TReportSettings& settings, std::ostream& out);
