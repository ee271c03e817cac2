/*
 * Turns values into text that CSV, spreadsheets, HTML and URLs read back unchanged. The free
 * functions are stateless, and the narrower ones build on the general ones: the spreadsheet form
 * ends in the CSV form, the relative URL in percent-encoding. HTML also needs context, so a small
 * state machine reads the document's characters in order and remembers, from one call to the next,
 * whether it stands in an href or src value. The document escape asks it for the place, picks the
 * encoding, then feeds it the text it produced. Template text and values must therefore arrive in
 * document order.
 */
#include "MpegInfo/ValueEscape.h"

#include <algorithm>

namespace {

// The bytes that stand for themselves in a URL's path: the unreserved characters and "/".
struct TUrlSafe {
    bool Byte[256] = {};
    constexpr TUrlSafe()
    {
        // Runs over all 256 byte values, so a lookup needs no range check as long as the index is
        // an unsigned byte.
        for (int ch = 0; ch < 256; ++ch)
            Byte[ch] = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
                       ch == '.' || ch == '_' || ch == '~' || ch == '/';
    }
};
constexpr TUrlSafe UrlSafe;

// The blanks of HTML's tokenizer: TAB, LF, FF, CR and space.
bool IsHtmlBlank(char ch)
{
    return ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r' || ch == ' ';
}

bool IsAsciiLetter(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

char LowerAscii(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// An attribute's name, packed as THtmlPlace keeps it, is href or src.
bool IsUrlName(uint64_t name, int length)
{
    // The first letter ends up in the highest byte used, the order in which THtmlPlace shifts
    // letters in. The length is compared too, because a leading NUL in a name would not change the
    // packed number.
    constexpr uint64_t href = uint64_t{'h'} << 24 | uint64_t{'r'} << 16 | uint64_t{'e'} << 8 | 'f';
    constexpr uint64_t src = uint64_t{'s'} << 16 | uint64_t{'r'} << 8 | 'c';
    return (length == 4 && name == href) || (length == 3 && name == src);
}

} // namespace

std::string CsvField(std::string_view value)
{
    if (value.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(value);
    // The surrounding quotes make commas and line breaks plain content, so only inner quotes need
    // work: a"b becomes "a""b".
    std::string field = "\"";
    for (const char ch : value) {
        if (ch == '"')
            field += '"';
        field += ch;
    }
    return field + '"';
}

std::string SpreadsheetField(std::string_view value)
{
    // The empty test comes first because front() needs a character. The apostrophe is added before
    // CsvField runs, so =1,2 becomes "'=1,2" with the apostrophe inside the quotes.
    if (!value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos)
        return CsvField("'" + std::string(value));
    return CsvField(value);
}

std::string HtmlText(std::string_view value)
{
    const auto plain = [](char ch) { return ch != '&' && ch != '<' && ch != '>' && ch != '"' && ch != '\''; };
    if (std::all_of(value.begin(), value.end(), plain))
        return std::string(value);
    std::string text;
    text.reserve(value.size());
    for (const char ch : value) {
        // Each input character is looked at once and the output is never scanned again, so the "&"
        // of an inserted reference is not escaped a second time: "<" gives "&lt;", not "&amp;lt;".
        switch (ch) {
        case '&':
            text += "&amp;";
            break;
        case '<':
            text += "&lt;";
            break;
        case '>':
            text += "&gt;";
            break;
        case '"':
            text += "&quot;";
            break;
        case '\'':
            text += "&#39;";
            break;
        default:
            text += ch;
        }
    }
    return text;
}

std::string PercentEncoded(std::string_view value)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string url;
    url.reserve(value.size());
    std::size_t safe = 0; // the start of the bytes that stand for themselves
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Where char is signed, a byte from 0x80 up would be a negative index into the table. As
        // unsigned, 0xC3 splits into 12 and 3 and is written "%C3".
        const auto byte = static_cast<unsigned char>(value[i]);
        if (UrlSafe.Byte[byte])
            continue;
        // Copies the pending run of safe bytes in one go. For "a b" this appends "a" at i = 1,
        // then "%20", and leaves the run starting at 2 for the final append.
        url.append(value, safe, i - safe);
        const char escape[3] = {'%', hex[byte >> 4], hex[byte & 0xF]};
        url.append(escape, 3);
        safe = i + 1;
    }
    // The start of the last run is at most value.size(), which append accepts: it then adds
    // nothing.
    return url.append(value, safe);
}

std::string RelativeUrl(std::string_view value)
{
    // Keeps the last slash of the run: "///music" has its first other character at 3, so 2 are
    // removed. For a value of slashes alone the search finds nothing, and the size takes its
    // place: "//" loses 1 and becomes "/".
    if (value.starts_with("//"))
        value.remove_prefix(std::min(value.find_first_not_of('/'), value.size()) - 1);
    // Can be judged before encoding, since "." and "/" pass through PercentEncoded unchanged.
    // "a:b" matches none of the three and becomes "./a%3Ab".
    const bool isPath = value.starts_with('/') || value.starts_with("./") || value.starts_with("../");
    return (isPath ? std::string() : std::string("./")) + PercentEncoded(value);
}

THtmlPlace::TPlace THtmlPlace::Place() const
{
    // The state after "=" counts as inside the value, because a value written there without quotes
    // becomes the attribute's value itself.
    const bool inValue =
        FState == TState::BeforeValue || FState == TState::QuotedValue || FState == TState::UnquotedValue;
    if (!inValue || !FUrlName)
        return TPlace::Text;
    return FValueStarted ? TPlace::UrlInside : TPlace::UrlStart;
}

void THtmlPlace::Read(std::string_view text)
{
    // The state is worked on in a copy, which the compiler keeps in registers.
    THtmlPlace place = *this;
    const auto startName = [&place](char first) {
        place.FState = TState::Name;
        // The cast to unsigned keeps a byte from 0x80 up from being sign-extended over the upper
        // bytes of the packed name.
        place.FName = static_cast<unsigned char>(LowerAscii(first));
        place.FNameLength = 1;
    };
    const auto startValue = [&place] {
        place.FState = TState::BeforeValue;
        // Decided once, at the "=", while the packed name is still that of this attribute; it
        // holds until endValue clears it.
        place.FUrlName = IsUrlName(place.FName, place.FNameLength);
        place.FValueStarted = false;
    };
    const auto endValue = [&place](TState next) {
        place.FState = next;
        place.FUrlName = false;
    };
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        // Text up to a "<", a tag's name and a quoted value up to its quote leave the state
        // as it is: a short loop passes over them.
        if (place.FState == TState::Text) {
            while (at < end && *at != '<')
                ++at;
        } else if (place.FState == TState::TagName) {
            while (at < end && !IsHtmlBlank(*at) && *at != '/' && *at != '>')
                ++at;
        } else if (place.FState == TState::QuotedValue) {
            // Runs until the first character above a space marks the value as started, or the
            // quote is met. The second loop then needs to look for the quote only.
            for (; !place.FValueStarted && at < end && *at != place.FQuote; ++at)
                place.FValueStarted = static_cast<unsigned char>(*at) > ' ';
            while (at < end && *at != place.FQuote)
                ++at;
        }
        // The text may end in the middle of a tag or value. Leaving the loop, rather than the
        // method, lets the copy be stored, so the next call goes on from this state.
        if (at == end)
            break;
        const char ch = *at++;
        switch (place.FState) {
        case TState::Text:
            if (ch == '<')
                place.FState = TState::TagOpen;
            break;
        case TState::TagOpen:
            if (ch == '!') {
                place.FState = TState::MarkupOpen;
                place.FDashes = 0;
            } else if (ch == '/') {
                place.FState = TState::EndTagOpen;
            } else if (ch == '?') {
                place.FState = TState::Bogus;
            } else if (IsAsciiLetter(ch)) {
                // Only a letter opens a tag: in "a < b" the blank leads back to text, while in
                // "<<b" the second "<" stays here and may open one itself.
                place.FState = TState::TagName;
            } else if (ch != '<') {
                place.FState = TState::Text;
            }
            break;
        case TState::EndTagOpen:
            place.FState = IsAsciiLetter(ch) ? TState::TagName : ch == '>' ? TState::Text : TState::Bogus;
            break;
        case TState::MarkupOpen:
            // The first dash only raises the count. The second enters the comment with the count
            // at 2, which already satisfies the test for a closing ">".
            if (ch == '-' && ++place.FDashes == 2) {
                // "<!-->" and "<!--->" close at once, as if the opening dashes closed it.
                place.FState = TState::Comment;
            } else if (ch != '-') {
                place.FState = ch == '>' ? TState::Text : TState::Bogus;
            }
            break;
        case TState::Comment:
            // "-->" or "--!>" ends it; place.FDashes -1 stands for "--!".
            if (ch == '>' && (place.FDashes >= 2 || place.FDashes == -1))
                place.FState = TState::Text;
            else if (ch == '-')
                place.FDashes = place.FDashes < 0 ? 1 : place.FDashes + 1;
            else
                place.FDashes = ch == '!' && place.FDashes >= 2 ? -1 : 0;
            break;
        case TState::Bogus:
            if (ch == '>')
                place.FState = TState::Text;
            break;
        case TState::TagName:
            if (IsHtmlBlank(ch) || ch == '/')
                place.FState = TState::BeforeName;
            else if (ch == '>')
                place.FState = TState::Text;
            break;
        case TState::BeforeName:
            if (ch == '>')
                place.FState = TState::Text;
            else if (!IsHtmlBlank(ch) && ch != '/')
                startName(ch);
            break;
        case TState::Name:
            if (IsHtmlBlank(ch)) {
                place.FState = TState::AfterName;
            } else if (ch == '/') {
                place.FState = TState::BeforeName;
            } else if (ch == '>') {
                place.FState = TState::Text;
            } else if (ch == '=') {
                startValue();
            } else if (place.FNameLength < 5) {
                // Five letters take 40 of the 64 bits. Later ones are dropped but the length stays
                // 5, so "hreflang" cannot pass for "href".
                place.FName = place.FName << 8 | static_cast<unsigned char>(LowerAscii(ch));
                ++place.FNameLength;
            }
            break;
        case TState::AfterName:
            if (ch == '/') {
                place.FState = TState::BeforeName;
            } else if (ch == '>') {
                place.FState = TState::Text;
            } else if (ch == '=') {
                // Blanks may stand before the "=", so in "src = x" the value still belongs to the
                // name kept from before them.
                startValue();
            } else if (!IsHtmlBlank(ch)) {
                startName(ch);
            }
            break;
        case TState::BeforeValue:
            if (ch == '"' || ch == '\'') {
                place.FState = TState::QuotedValue;
                place.FQuote = ch;
            } else if (ch == '>') {
                endValue(TState::Text);
            } else if (!IsHtmlBlank(ch)) {
                place.FState = TState::UnquotedValue;
                // An unquoted value has no opening delimiter, so this character is already part of
                // it and may start it.
                place.FValueStarted = static_cast<unsigned char>(ch) > ' ';
            }
            break;
        case TState::QuotedValue:
            if (ch == place.FQuote)
                endValue(TState::BeforeName);
            else if (static_cast<unsigned char>(ch) > ' ')
                place.FValueStarted = true;
            break;
        case TState::UnquotedValue:
            // A "/" does not end an unquoted value, unlike a tag or attribute name: href=a/b is
            // one value.
            if (IsHtmlBlank(ch))
                endValue(TState::BeforeName);
            else if (ch == '>')
                endValue(TState::Text);
            else if (static_cast<unsigned char>(ch) > ' ')
                place.FValueStarted = true;
            break;
        }
    }
    *this = place;
}

// HTML is recognized by the function's address, so another function that merely calls HtmlText
// would be treated as a plain escape, without tracking of the place.
TDocumentEscape::TDocumentEscape(TValueEscape escape)
    : FEscape(escape)
    , FHtml(escape == &HtmlText)
{
}

void TDocumentEscape::Own(std::string_view text)
{
    if (FHtml)
        FPlace.Read(text);
}

std::string TDocumentEscape::Value(std::string_view value)
{
    if (!FHtml)
        return FEscape(value);
    std::string text;
    // The place is asked before the value is read, since it describes the position where the value
    // will begin.
    switch (FPlace.Place()) {
    case THtmlPlace::TPlace::Text:
        text = HtmlText(value);
        break;
    case THtmlPlace::TPlace::UrlStart:
        // The URL is built first and the HTML escape goes around it, in the reverse order of a
        // browser's decoding.
        text = HtmlText(RelativeUrl(value));
        break;
    case THtmlPlace::TPlace::UrlInside:
        text = HtmlText(PercentEncoded(value));
        break;
    }
    // The escaped text is read as it will stand in the document, so a second value in the same
    // href finds it started and gets no "./" of its own.
    FPlace.Read(text);
    return text;
}
