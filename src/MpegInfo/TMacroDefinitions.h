#pragma once
// The template engine: a catalogue of macros and the expansion of template texts.
//
// A template is text in which "%" opens and closes items such as "%FN%" or "%A,R,30,*,U%".
// An item's words, separated by commas, are: name, alignment (C, L, R, T), width, fill
// character and case (C, F, L, N, U). Text outside items is copied unchanged; "%%" gives
// a percent sign. Names that match no macro stay in the output exactly as written.
// A width above MaxItemWidth characters is an error (std::runtime_error quoting the item),
// raised before anything is filled, so that a mistyped width cannot ask for gigabytes.

#include "MpegInfo/TMacro.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The widest field an item may ask for: far beyond any real template's line.
constexpr int MaxItemWidth = 4096;

// Turns a value into the text that stands for it in a document of some format (a CSV field,
// HTML character data).
using TValueEscape = std::string (*)(std::string_view value);

// An escape whose text for a value depends on where in the document the value stands (in
// HTML, a value in a link's address is escaped otherwise than one in the text). The
// expansion shows it the template's own text as it writes it (text outside items, "%%",
// items that stay as written), so that it can follow the document, and asks it for the
// text of each value in turn.
class TPlacedEscape {
public:
    virtual void Own(std::string_view text) = 0;
    virtual std::string Value(std::string_view value) = 0;

protected:
    ~TPlacedEscape() = default;
};

class TMacroDefinitions {
public:
    // An empty catalogue with the delimiter "%".
    TMacroDefinitions() = default;

    // Appends a macro and returns its 0-based index. Nothing is validated: duplicate or
    // empty names and an empty value procedure are accepted.
    int AddMacro(std::string shortName, std::string name, int defaultWidth, char defaultAlign, char defaultCase,
                 std::string description, std::string group, TMacroKind kind, TMacroValueProc valueProc,
                 std::string templateText);

    int Count() const { return static_cast<int>(FMacros.size()); }
    // The macro at a 0-based index; std::out_of_range outside 0 .. Count() - 1.
    const TMacro& Macros(int index) const;
    // Index of the last macro whose name or short name equals name, ignoring ASCII case;
    // -1 when none does.
    int FindMacro(std::string_view name) const;
    char Delimiter() const { return FDelimiter; }

    // Expands every item of templateText. An error raised by a value procedure is not caught:
    // it leaves this call and the partial output is dropped. A macro template that refers
    // to itself, directly or through others, raises std::runtime_error naming the macro.
    // With `escape`, the values of items pass through it: an item's finished text (formatted,
    // padded; a macro template's whole expansion), or that of a run of items with no text
    // between them ("%FPR,T%%FN,T%"), which make one value. Text outside items, "%%" and
    // items that stay as written are the template's own and pass as they are.
    std::string ExpandTemplate(std::string_view templateText, const TMacroData& data, TListContext listContext,
                               TValueEscape escape = nullptr) const;
    // The same with an escape that follows the document: it is shown the template's own text
    // and the values in the order they are written. One escape may follow several
    // expansions that write one document after another.
    std::string ExpandTemplate(std::string_view templateText, const TMacroData& data, TListContext listContext,
                               TPlacedEscape& escape) const;
    // Expands one item given with both its delimiters, e.g. "%A,R,30%".
    std::string ExpandItem(std::string_view itemText, const TMacroData& data, TListContext listContext) const;

private:
    using TActiveTemplates = std::vector<const TMacro*>;

    std::string Expand(std::string_view templateText, const TMacroData& data, TListContext listContext,
                       TActiveTemplates& active, TPlacedEscape* escape = nullptr) const;
    // `isValue` (if given) is set when the item gave a value rather than staying as written.
    std::string Item(std::string_view itemText, const TMacroData& data, TListContext listContext,
                     TActiveTemplates& active, bool* isValue = nullptr) const;

    std::vector<TMacro> FMacros;
    // Upper-cased Name or ShortName -> index of the last macro that carries it.
    std::unordered_map<std::string, int> FLastIndexByName;
    char FDelimiter = '%';
};

// The process-wide catalogue, filled with the program's macros (MacroCatalogue.cpp). It is
// built on the first call, which the program makes at start before any window or other
// thread exists, and is only read afterwards; it lives until the process ends.
const TMacroDefinitions& MacroDefinitions();

// While an override lives, MacroDefinitions() gives its catalogue instead, so that a test
// can render objects through a catalogue of its own. Overrides nest; they are meant for
// single-threaded tests and must end in the reverse order of their start.
class TMacroCatalogueOverride {
public:
    explicit TMacroCatalogueOverride(const TMacroDefinitions& catalogue);
    ~TMacroCatalogueOverride();
    TMacroCatalogueOverride(const TMacroCatalogueOverride&) = delete;
    TMacroCatalogueOverride& operator=(const TMacroCatalogueOverride&) = delete;

private:
    const TMacroDefinitions* FPrevious;
};
