#pragma once
// One registered macro of the template engine, and the forms its value procedure takes.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <variant>

// How a macro's value is obtained.
enum class TMacroKind : std::uint8_t {
    mkData = 0,     // ValueProc(Data); needs a data object
    mkNoExec = 1,   // nothing: an item the engine handles itself, listed for documentation
    mkSystem = 2,   // ValueProc() with no input
    mkList = 3,     // ValueProc(ListContext); needs a list context other than 0
    mkTemplate = 4, // the expansion of the macro's own Template
};

// The data object a template is expanded against, or nil. The engine only tests it for
// presence and hands it on; each data procedure reads it as the type it was written for,
// and reading it as any other type raises std::logic_error instead of misreading memory.
class TMacroData {
public:
    TMacroData() = default;
    TMacroData(std::nullptr_t) {}
    template <class T> TMacroData(const T* object)
        : FObject(object)
        , FType(&typeid(T))
    {
    }

    bool IsNil() const { return FObject == nullptr; }

    template <class T> const T& As() const
    {
        if (FObject == nullptr || *FType != typeid(T))
            throw std::logic_error("Macro data object is not of the type the macro reads");
        return *static_cast<const T*>(FObject);
    }

private:
    const void* FObject = nullptr;
    const std::type_info* FType = nullptr;
};

// The list context of an expansion: a value the engine only passes on; 0 means none.
using TListContext = std::intptr_t;

using TMacroDataProc = std::function<std::string(const TMacroData& data)>;
using TMacroSystemProc = std::function<std::string()>;
using TMacroListProc = std::function<std::string(TListContext listContext)>;
// The value procedure of a macro: empty (monostate) or one of the three forms. A form
// that does not match the macro's kind counts as no procedure.
using TMacroValueProc = std::variant<std::monostate, TMacroDataProc, TMacroSystemProc, TMacroListProc>;

struct TMacro {
    std::string ShortName;   // short name used in templates, e.g. "FN"; may be empty
    std::string Name;        // long name, equally usable, e.g. "FileName"; may be empty
    int DefaultWidth = 0;    // width used when an item gives 0 or no valid alignment
    char DefaultAlign = 'L'; // 'L', 'R', 'C' or 'T'; any other letter: no fill, no cut
    char DefaultCase = 'N';  // 'N', 'C', 'F', 'L' or 'U'; any other letter: no change
    std::string Description; // human-readable; the engine never reads it
    std::string Group;       // caption of the macro's group; the engine never reads it
    TMacroKind Kind = TMacroKind::mkNoExec;
    TMacroValueProc ValueProc;
    std::string Template; // for mkTemplate: the template whose expansion is the value
};
