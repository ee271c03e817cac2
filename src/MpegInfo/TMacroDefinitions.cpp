/*
 * Expands template texts by replacing each delimited item with a value that is computed, re-cased
 * and then fitted to a width. Expand walks the template and copies the plain text. It hands each
 * item to Item, which tries the built-in names before the catalogue and calls Expand again for a
 * macro that is itself a template. A stack of the template macros in progress is passed down this
 * recursion to catch self-reference. Macros have to be added before a template that uses them is
 * expanded, since names are looked up during expansion.
 */
#include "MpegInfo/TMacroDefinitions.h"

#include "MpegInfo/TextHelpers.h"
#include "MpegInfo/Windows1252.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Function-local sets, so that an expansion run from another file's static initialiser
// never meets them unbuilt.
const TCharSet& OptionSeparator()
{
    static const TCharSet set(",");
    return set;
}

// Characters after which the "C" case option upper-cases a letter.
const TCharSet& WordBreaks()
{
    static const TCharSet set(" !(),./:;<>?");
    return set;
}

const char* const MissingEndText = "<<<ERROR!!! No end of item definition!>>>";

// The value and the formatting defaults that an item starts from.
struct TItemValue {
    std::string Value;
    int DefaultWidth = 0;
    char DefaultAlign = 'L';
    char DefaultCase = 'N';
};

// The items the engine knows without a catalogue entry. Name is upper-cased.
bool BuiltInItem(const std::string& name, TItemValue& item)
{
    // Full stops pass this test but not the integer parse, so "1.5" gives code 1, as does a number
    // too large for 32 bits. Codes wrap at 256: 321 gives 65, and 256 gives 0, which becomes 1. A
    // catalogue macro with such a name is never reached, because built-ins are tried first.
    if (IsNumericText(name)) {
        int number = 0;
        int code = TryParseInt(name, number) ? (number & 0xFF) : 1;
        if (code == 0)
            code = 1;
        // The code names a Windows-1252 character: 65 gives A, 229 gives å, 128 gives €.
        item.Value = Windows1252ToUtf8(std::string(1, static_cast<char>(code)));
        item.DefaultWidth = 1;
    } else if (name == "NEWLINE" || name == "NL") {
        item.Value = "\r\n";
        // Carriage return and line feed count as two characters; a smaller default width would cut
        // the pair in a plain "%NL%".
        item.DefaultWidth = 2;
    } else if (name == "SOFTNEWLINE" || name == "#") {
        item.Value.clear();
        item.DefaultWidth = 0;
    } else if (name == "TAB" || name == "TB") {
        item.Value = "\t";
        item.DefaultWidth = 1;
    } else {
        return false;
    }
    return true;
}

bool NeedsValueProc(TMacroKind kind)
{
    return kind != TMacroKind::mkNoExec && kind != TMacroKind::mkTemplate;
}

// True when the macro has a procedure of the form its kind calls.
bool HasMatchingProc(const TMacro& macro)
{
    // Tests both that the variant holds the form for this kind and that the function in it is not
    // empty, so the std::get calls in Item can neither throw nor call an empty function.
    switch (macro.Kind) {
    case TMacroKind::mkData: {
        const auto* proc = std::get_if<TMacroDataProc>(&macro.ValueProc);
        return proc != nullptr && *proc;
    }
    case TMacroKind::mkSystem: {
        const auto* proc = std::get_if<TMacroSystemProc>(&macro.ValueProc);
        return proc != nullptr && *proc;
    }
    case TMacroKind::mkList: {
        const auto* proc = std::get_if<TMacroListProc>(&macro.ValueProc);
        return proc != nullptr && *proc;
    }
    case TMacroKind::mkNoExec:
    case TMacroKind::mkTemplate:
        return true;
    }
    return false;
}

std::string Word(std::string_view inner, int n)
{
    // Stripping allows blanks around the commas, as in "%FN, R , 30%". A word that is absent comes
    // back empty, which the caller takes as "not given".
    return Strip(ExtractWord(inner, n, OptionSeparator()));
}

char FirstUpper(const std::string& s)
{
    // The NUL returned for an empty word matches no option letter, so the caller falls back to the
    // macro's default.
    return s.empty() ? '\0' : UpperCaseAscii(s.substr(0, 1))[0];
}

// The value padded to the item's width as its alignment says: no width (negative), as it
// is; 0, the macro's default width.
std::string Aligned(const std::string& value, char align, int width, int defaultWidth, const std::string& fill)
{
    if (width < 0)
        return value;
    if (width == 0)
        width = defaultWidth;
    switch (align) {
    case 'L':
        return PadRight(value, width, fill);
    case 'R':
        return PadLeft(value, width, fill);
    case 'C':
        return PadCenter(value, width, fill);
    // 'T' ends up here along with unknown letters: the value is neither filled nor cut, whatever
    // the width.
    default:
        return value;
    }
}

std::string ApplyCase(const std::string& value, char caseLetter)
{
    switch (caseLetter) {
    case 'C':
        return CapitalizeWords(value, WordBreaks());
    case 'F':
        return UpperFirst(value);
    case 'L':
        return LowerCaseAscii(value);
    case 'U':
        return UpperCaseAscii(value);
    default:
        return value;
    }
}

} // namespace

int TMacroDefinitions::AddMacro(std::string shortName, std::string name, int defaultWidth, char defaultAlign,
                                char defaultCase, std::string description, std::string group, TMacroKind kind,
                                TMacroValueProc valueProc, std::string templateText)
{
    // Both entries are written before the push, while Count() is still the index the new macro
    // will get. Overwriting an existing key is what makes the last registration of a name win. The
    // push may move the stored macros, so a reference obtained from Macros() does not outlive the
    // next AddMacro.
    FLastIndexByName[UpperCaseAscii(shortName)] = Count();
    FLastIndexByName[UpperCaseAscii(name)] = Count();
    FMacros.push_back(TMacro{std::move(shortName), std::move(name), defaultWidth, defaultAlign, defaultCase,
                             std::move(description), std::move(group), kind, std::move(valueProc),
                             std::move(templateText)});
    return Count() - 1;
}

const TMacro& TMacroDefinitions::Macros(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("Macro index " + std::to_string(index) + " is out of range");
    return FMacros[static_cast<std::size_t>(index)];
}

int TMacroDefinitions::FindMacro(std::string_view name) const
{
    const auto found = FLastIndexByName.find(UpperCaseAscii(name));
    return found == FLastIndexByName.end() ? -1 : found->second;
}

std::string TMacroDefinitions::ExpandTemplate(std::string_view templateText, const TMacroData& data,
                                              TListContext listContext, TValueEscape escape) const
{
    TActiveTemplates active;
    if (!escape)
        return Expand(templateText, data, listContext, active);
    // The same escape wherever a value stands.
    class TPlainEscape final : public TPlacedEscape {
    public:
        explicit TPlainEscape(TValueEscape escape)
            : FEscape(escape)
        {
        }
        // A plain escape does not depend on position, so the template's own text needs no
        // tracking.
        void Own(std::string_view) override {}
        std::string Value(std::string_view value) override { return FEscape(value); }

    private:
        TValueEscape FEscape;
    } plain(escape);
    return Expand(templateText, data, listContext, active, &plain);
}

std::string TMacroDefinitions::ExpandTemplate(std::string_view templateText, const TMacroData& data,
                                              TListContext listContext, TPlacedEscape& escape) const
{
    TActiveTemplates active;
    return Expand(templateText, data, listContext, active, &escape);
}

std::string TMacroDefinitions::ExpandItem(std::string_view itemText, const TMacroData& data,
                                          TListContext listContext) const
{
    TActiveTemplates active;
    return Item(itemText, data, listContext, active);
}

std::string TMacroDefinitions::Expand(std::string_view templateText, const TMacroData& data, TListContext listContext,
                                      TActiveTemplates& active, TPlacedEscape* escape) const
{
    std::string output;
    // The values of adjacent items, escaped together as one value when the run ends.
    std::string run;
    // Kept apart from the run's text because a run of empty values is still a value and must reach
    // the escape. It is set only when there is an escape, so endRun may dereference the pointer.
    bool inRun = false;
    const auto endRun = [&] {
        if (inRun)
            output += escape->Value(run);
        run.clear();
        inRun = false;
    };
    // The template's own text; an escape follows the document through it.
    const auto own = [&](std::string_view text) {
        // The pending run has to be written first, so that the escape meets values and text in
        // document order. With A giving "1" and B giving "2", "%A%%B%;" calls Value("12") and then
        // Own(";").
        endRun();
        if (escape)
            escape->Own(text);
        output.append(text);
    };
    std::size_t p = 0;
    while (p < templateText.size()) {
        const std::size_t open = templateText.find(FDelimiter, p);
        const std::string_view text =
            templateText.substr(p, open == std::string_view::npos ? std::string_view::npos : open - p);
        if (!text.empty())
            own(text);
        if (open == std::string_view::npos)
            break;
        const std::size_t close = templateText.find(FDelimiter, open + 1);
        if (close == std::string_view::npos) {
            // Everything after the unmatched delimiter is dropped: "50% off" gives "50" followed
            // by the error text.
            own(MissingEndText);
            break;
        }
        bool isValue = false;
        const std::string item = Item(templateText.substr(open, close - open + 1), data, listContext, active, &isValue);
        if (escape && isValue) {
            run += item;
            inRun = true;
        } else if (escape) {
            own(item);
        } else {
            output += item;
        }
        p = close + 1;
    }
    // A template that ends in an item still has its last run pending here.
    endRun();
    return output;
}

std::string TMacroDefinitions::Item(std::string_view itemText, const TMacroData& data, TListContext listContext,
                                    TActiveTemplates& active, bool* isValue) const
{
    // The first and last byte are taken as the delimiters without being compared. "%%", a blank
    // name as in "% %", and a text shorter than two bytes all lead to an empty name and so to a
    // single delimiter.
    const std::string_view inner = itemText.size() >= 2 ? itemText.substr(1, itemText.size() - 2) : std::string_view();
    const std::string name = UpperCaseAscii(Word(inner, 1));
    if (name.empty())
        return std::string(1, FDelimiter);

    TItemValue v;
    if (!BuiltInItem(name, v)) {
        const int index = FindMacro(name);
        const TMacro* macro = index < 0 ? nullptr : &FMacros[static_cast<std::size_t>(index)];
        if (macro == nullptr || (macro->Kind == TMacroKind::mkData && data.IsNil()) ||
            (macro->Kind == TMacroKind::mkList && listContext == 0)) {
            // Unregistered: the item comes out exactly as written.
            return std::string(1, FDelimiter) + std::string(inner) + FDelimiter;
        } else if (NeedsValueProc(macro->Kind) && !HasMatchingProc(*macro)) {
            v.Value = name + " association error!!! ";
            // The default width is set to the message's own length so that default formatting
            // shows it whole; a width given in the item can still cut it.
            v.DefaultWidth = CharCount(v.Value);
        } else {
            v.DefaultWidth = macro->DefaultWidth;
            v.DefaultAlign = macro->DefaultAlign;
            v.DefaultCase = macro->DefaultCase;
            switch (macro->Kind) {
            case TMacroKind::mkData:
                v.Value = Strip(std::get<TMacroDataProc>(macro->ValueProc)(data));
                break;
            case TMacroKind::mkSystem:
                v.Value = Strip(std::get<TMacroSystemProc>(macro->ValueProc)());
                break;
            case TMacroKind::mkList:
                v.Value = Strip(std::get<TMacroListProc>(macro->ValueProc)(listContext));
                break;
            case TMacroKind::mkNoExec:
                v.Value = name + "is NoExec Item!";
                v.DefaultWidth = CharCount(v.Value);
                break;
            case TMacroKind::mkTemplate: {
                // Only macros still being expanded are on the stack, so a template may use the
                // same macro twice side by side. If an error skips the pop, the stack is discarded
                // with the public call that owns it.
                if (std::find(active.begin(), active.end(), macro) != active.end())
                    throw std::runtime_error("The template of macro " + name + " refers to itself");
                active.push_back(macro);
                // No escape is passed down: the nested values come back raw, and the outer Expand
                // escapes the whole expansion once, as one value.
                v.Value = Expand(macro->Template, data, listContext, active);
                active.pop_back();
                break;
            }
            }
        }
    }

    const std::string_view options = inner;
    // -1 stands for "no width given" and leaves the value at its own length: "%FN,R%" is not
    // padded, while "%FN,R,0%" takes the macro's default width.
    int width = -1;
    if (!TryParseInt(Word(options, 3), width))
        width = -1;
    char align = FirstUpper(Word(options, 2));
    if (align != 'C' && align != 'L' && align != 'R' && align != 'T') {
        align = v.DefaultAlign;
        // Without a valid alignment the item's width is ignored too: "%FN,X,30%" is laid out by
        // the macro's default alignment and width.
        width = 0;
    }
    // Checks only a width given in the item together with a valid alignment; the macro's default
    // width is not limited here.
    if (width > MaxItemWidth)
        throw std::runtime_error("The item " + std::string(itemText) + " asks for a width above " +
                                 std::to_string(MaxItemWidth) + " characters");
    const std::string fillWord = Word(options, 4);
    const std::string fill = fillWord.empty() ? std::string(" ") : LeftPart(fillWord, 1);
    char caseLetter = FirstUpper(Word(options, 5));
    // An explicit 'N' counts as a choice and switches off the macro's default case.
    if (caseLetter != 'C' && caseLetter != 'F' && caseLetter != 'L' && caseLetter != 'N' && caseLetter != 'U')
        caseLetter = v.DefaultCase;

    // The early returns above do not get here, so the lone delimiter and items left as written
    // keep the caller's false and are treated as the template's own text.
    if (isValue)
        *isValue = true;
    // Case goes before filling so that fill characters are not re-cased: "ab" with R, 4, x, F
    // gives "xxAb", where the reverse order would give "Xxab".
    return Aligned(ApplyCase(v.Value, caseLetter), align, width, v.DefaultWidth, fill);
}
