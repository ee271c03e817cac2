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
    static const TCharSet Set(",");
    return Set;
}

// Characters after which the "C" case option upper-cases a letter.
const TCharSet& WordBreaks()
{
    static const TCharSet Set(" !(),./:;<>?");
    return Set;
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
bool BuiltInItem(const std::string& Name, TItemValue& Item)
{
    if (IsNumericText(Name)) {
        int Number = 0;
        int Code = TryParseInt(Name, Number) ? (Number & 0xFF) : 1;
        if (Code == 0)
            Code = 1;
        // The code names a Windows-1252 character: 65 gives A, 229 gives å, 128 gives €.
        Item.Value = Windows1252ToUtf8(std::string(1, static_cast<char>(Code)));
        Item.DefaultWidth = 1;
    } else if (Name == "NEWLINE" || Name == "NL") {
        Item.Value = "\r\n";
        Item.DefaultWidth = 2;
    } else if (Name == "SOFTNEWLINE" || Name == "#") {
        Item.Value.clear();
        Item.DefaultWidth = 0;
    } else if (Name == "TAB" || Name == "TB") {
        Item.Value = "\t";
        Item.DefaultWidth = 1;
    } else {
        return false;
    }
    return true;
}

bool NeedsValueProc(TMacroKind Kind)
{
    return Kind != TMacroKind::mkNoExec && Kind != TMacroKind::mkTemplate;
}

// True when the macro has a procedure of the form its kind calls.
bool HasMatchingProc(const TMacro& Macro)
{
    switch (Macro.Kind) {
    case TMacroKind::mkData: {
        const auto* Proc = std::get_if<TMacroDataProc>(&Macro.ValueProc);
        return Proc != nullptr && *Proc;
    }
    case TMacroKind::mkSystem: {
        const auto* Proc = std::get_if<TMacroSystemProc>(&Macro.ValueProc);
        return Proc != nullptr && *Proc;
    }
    case TMacroKind::mkList: {
        const auto* Proc = std::get_if<TMacroListProc>(&Macro.ValueProc);
        return Proc != nullptr && *Proc;
    }
    case TMacroKind::mkNoExec:
    case TMacroKind::mkTemplate:
        return true;
    }
    return false;
}

std::string Word(std::string_view Inner, int N)
{
    return Strip(ExtractWord(Inner, N, OptionSeparator()));
}

char FirstUpper(const std::string& S)
{
    return S.empty() ? '\0' : UpperCaseAscii(S.substr(0, 1))[0];
}

std::string ApplyCase(const std::string& Value, char Case)
{
    switch (Case) {
    case 'C':
        return CapitalizeWords(Value, WordBreaks());
    case 'F':
        return UpperFirst(Value);
    case 'L':
        return LowerCaseAscii(Value);
    case 'U':
        return UpperCaseAscii(Value);
    default:
        return Value;
    }
}

} // namespace

int TMacroDefinitions::AddMacro(std::string ShortName, std::string Name, int DefaultWidth,
                                char DefaultAlign, char DefaultCase, std::string Description,
                                std::string Group, TMacroKind Kind, TMacroValueProc ValueProc,
                                std::string Template)
{
    FLastIndexByName[UpperCaseAscii(ShortName)] = Count();
    FLastIndexByName[UpperCaseAscii(Name)] = Count();
    FMacros.push_back(TMacro{std::move(ShortName), std::move(Name), DefaultWidth, DefaultAlign,
                             DefaultCase, std::move(Description), std::move(Group), Kind,
                             std::move(ValueProc), std::move(Template)});
    return Count() - 1;
}

const TMacro& TMacroDefinitions::Macros(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("Macro index " + std::to_string(Index) + " is out of range");
    return FMacros[static_cast<std::size_t>(Index)];
}

int TMacroDefinitions::FindMacro(std::string_view Name) const
{
    const auto Found = FLastIndexByName.find(UpperCaseAscii(Name));
    return Found == FLastIndexByName.end() ? -1 : Found->second;
}

std::string TMacroDefinitions::ExpandTemplate(std::string_view Template, const TMacroData& Data,
                                              TListContext ListContext) const
{
    TActiveTemplates Active;
    return Expand(Template, Data, ListContext, Active);
}

std::string TMacroDefinitions::ExpandItem(std::string_view ItemText, const TMacroData& Data,
                                          TListContext ListContext) const
{
    TActiveTemplates Active;
    return Item(ItemText, Data, ListContext, Active);
}

std::string TMacroDefinitions::Expand(std::string_view Template, const TMacroData& Data,
                                      TListContext ListContext, TActiveTemplates& Active) const
{
    std::string Output;
    std::size_t P = 0;
    while (P < Template.size()) {
        const std::size_t Open = Template.find(FDelimiter, P);
        Output.append(Template.substr(P, Open == std::string_view::npos ? std::string_view::npos : Open - P));
        if (Open == std::string_view::npos)
            break;
        const std::size_t Close = Template.find(FDelimiter, Open + 1);
        if (Close == std::string_view::npos) {
            Output += MissingEndText;
            break;
        }
        Output += Item(Template.substr(Open, Close - Open + 1), Data, ListContext, Active);
        P = Close + 1;
    }
    return Output;
}

std::string TMacroDefinitions::Item(std::string_view ItemText, const TMacroData& Data,
                                    TListContext ListContext, TActiveTemplates& Active) const
{
    const std::string_view Inner =
        ItemText.size() >= 2 ? ItemText.substr(1, ItemText.size() - 2) : std::string_view();
    const std::string Name = UpperCaseAscii(Word(Inner, 1));
    if (Name.empty())
        return std::string(1, FDelimiter);

    TItemValue V;
    bool ReadOptions = true;
    if (!BuiltInItem(Name, V)) {
        const int Index = FindMacro(Name);
        const TMacro* Macro = Index < 0 ? nullptr : &FMacros[static_cast<std::size_t>(Index)];
        if (Macro == nullptr || (Macro->Kind == TMacroKind::mkData && Data.IsNil())
            || (Macro->Kind == TMacroKind::mkList && ListContext == 0)) {
            // Unregistered: the item comes out exactly as written.
            V.Value = std::string(1, FDelimiter) + std::string(Inner) + FDelimiter;
            V.DefaultAlign = 'T';
            V.DefaultWidth = -1;
            ReadOptions = false;
        } else if (NeedsValueProc(Macro->Kind) && !HasMatchingProc(*Macro)) {
            V.Value = Name + " association error!!! ";
            V.DefaultWidth = CharCount(V.Value);
        } else {
            V.DefaultWidth = Macro->DefaultWidth;
            V.DefaultAlign = Macro->DefaultAlign;
            V.DefaultCase = Macro->DefaultCase;
            switch (Macro->Kind) {
            case TMacroKind::mkData:
                V.Value = Strip(std::get<TMacroDataProc>(Macro->ValueProc)(Data));
                break;
            case TMacroKind::mkSystem:
                V.Value = Strip(std::get<TMacroSystemProc>(Macro->ValueProc)());
                break;
            case TMacroKind::mkList:
                V.Value = Strip(std::get<TMacroListProc>(Macro->ValueProc)(ListContext));
                break;
            case TMacroKind::mkNoExec:
                V.Value = Name + "is NoExec Item!";
                V.DefaultWidth = CharCount(V.Value);
                break;
            case TMacroKind::mkTemplate: {
                if (std::find(Active.begin(), Active.end(), Macro) != Active.end())
                    throw std::runtime_error("The template of macro " + Name + " refers to itself");
                Active.push_back(Macro);
                V.Value = Expand(Macro->Template, Data, ListContext, Active);
                Active.pop_back();
                break;
            }
            }
        }
    }

    const std::string_view Options = ReadOptions ? Inner : std::string_view();
    int Width = -1;
    if (!TryParseInt(Word(Options, 3), Width))
        Width = -1;
    char Align = FirstUpper(Word(Options, 2));
    if (Align != 'C' && Align != 'L' && Align != 'R' && Align != 'T') {
        Align = V.DefaultAlign;
        Width = 0;
    }
    const std::string FillWord = Word(Options, 4);
    const std::string Fill = FillWord.empty() ? std::string(" ") : LeftPart(FillWord, 1);
    char Case = FirstUpper(Word(Options, 5));
    if (Case != 'C' && Case != 'F' && Case != 'L' && Case != 'N' && Case != 'U')
        Case = V.DefaultCase;

    std::string Value = ApplyCase(V.Value, Case);
    if (Width < 0)
        return Value;
    if (Width == 0)
        Width = V.DefaultWidth;
    switch (Align) {
    case 'L':
        return PadRight(Value, Width, Fill);
    case 'R':
        return PadLeft(Value, Width, Fill);
    case 'C':
        return PadCenter(Value, Width, Fill);
    default:
        return Value;
    }
}
