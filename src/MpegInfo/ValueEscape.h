#pragma once
// Values put into documents of a format, so that a value is read back as it is and is never
// taken for the format's own syntax (a field separator, markup, a link's scheme).

#include "MpegInfo/TMacroDefinitions.h"

#include <cstdint>
#include <string>
#include <string_view>

// One CSV field (RFC 4180): the value itself, or, when it holds a comma, a double quote, a
// CR or an LF, the value in double quotes with each inner quote doubled. A value that
// begins with "=", "+", "-" or "@" is kept as it is: the field is data, read back exactly
// by any CSV reader.
std::string CsvField(std::string_view value);

// One CSV field for a table that a spreadsheet opens: a value that begins with "=", "+",
// "-", "@", a TAB or a CR, which a spreadsheet would evaluate as a formula, gets a "'" in
// front, and the result is CsvField's (so the "'" stands inside the quotes of a quoted
// field). Any other value is CsvField's.
std::string SpreadsheetField(std::string_view value);

// HTML text and attribute values: "&", "<", ">", '"' and "'" become character references.
std::string HtmlText(std::string_view value);

// A value as part of a URL's path: every byte outside the unreserved characters of a URL
// (A-Z, a-z, 0-9, "-", ".", "_", "~") and "/" becomes "%" and two upper-case hex digits, so
// that "#", "?", "%", ":" and blanks stand for themselves; a UTF-8 letter is encoded byte by
// byte ("ä" is "%C3%A4"). The "/" between a path's parts stays.
std::string PercentEncoded(std::string_view value);

// A value, a path, as a whole URL: a leading run of "/" becomes one (a Linux path means the
// same, and "//" would start a host name), the rest is PercentEncoded, and "./" goes in
// front unless the value starts with "/", "./" or "../", so that nothing but a path can
// start the address (no scheme such as "javascript:"). The empty value gives "./", the
// folder itself.
std::string RelativeUrl(std::string_view value);

// Where an HTML document has got to, as far as the escape of a value there needs to know:
// it reads the document's text as written (tags, attributes, comments, as HTML's tokenizer
// takes them; the content of script and style elements is read the same way, so an href
// written in a script counts as one) and tells whether the next value stands in the value
// of an href or src attribute (names in any letter case, the value quoted with " or ' or
// unquoted) and whether that value is still empty (blanks and control characters aside).
class THtmlPlace {
public:
    enum class TPlace {
        Text,      // anywhere else: text, another attribute, a comment
        UrlStart,  // an href or src value with nothing in it yet
        UrlInside, // an href or src value after text of its own
    };

    void Read(std::string_view text);
    TPlace Place() const;

private:
    enum class TState : unsigned char {
        Text,
        TagOpen,       // after "<"
        EndTagOpen,    // after "</"
        MarkupOpen,    // after "<!", FDashes counts the dashes of a comment's "<!--"
        Comment,       // FDashes counts the dashes before a ">"
        Bogus,         // "<?...>", "<!...>" and the like, up to ">"
        TagName,       // "<" and a letter: a start or end tag's name
        BeforeName,    // between attributes
        Name,          // FName holds the name so far
        AfterName,     // blanks after a name
        BeforeValue,   // after "=" and blanks
        QuotedValue,   // FQuote ends it
        UnquotedValue, // a blank or ">" ends it
    };

    TState FState = TState::Text;
    char FQuote = 0;
    int FDashes = 0;
    uint64_t FName = 0; // the attribute's name in lower case, a byte a letter, cut after 5
    int FNameLength = 0;
    bool FUrlName = false;      // the attribute whose value is being read is href or src
    bool FValueStarted = false; // that value holds more than blanks and control characters
};

// The escape of one document's values. With HtmlText, the document is HTML and the escape
// follows it through the template's own text and the values it writes: a value that stands
// in an href or src attribute is taken as a path and made a URL, RelativeUrl where it
// starts the attribute's value and PercentEncoded after text of the template's own
// (href="music/%FN,T%"), and then HtmlText. Every other escape is the same everywhere.
class TDocumentEscape final : public TPlacedEscape {
public:
    explicit TDocumentEscape(TValueEscape escape);
    void Own(std::string_view text) override;
    std::string Value(std::string_view value) override;

private:
    TValueEscape FEscape;
    bool FHtml;
    THtmlPlace FPlace;
};
