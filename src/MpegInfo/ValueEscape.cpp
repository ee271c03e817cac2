#include "MpegInfo/ValueEscape.h"

#include <algorithm>

namespace {

bool IsUnreserved(unsigned char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' ||
           ch == '_' || ch == '~';
}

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

} // namespace

std::string CsvField(std::string_view value)
{
    if (value.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(value);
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
    if (!value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos)
        return CsvField("'" + std::string(value));
    return CsvField(value);
}

std::string HtmlText(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    for (const char ch : value) {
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
    for (const char ch : value) {
        const auto byte = static_cast<unsigned char>(ch);
        if (IsUnreserved(byte) || ch == '/') {
            url += ch;
        } else {
            url += '%';
            url += hex[byte >> 4];
            url += hex[byte & 0xF];
        }
    }
    return url;
}

std::string RelativeUrl(std::string_view value)
{
    if (value.starts_with("//"))
        value.remove_prefix(std::min(value.find_first_not_of('/'), value.size()) - 1);
    const bool isPath = value.starts_with('/') || value.starts_with("./") || value.starts_with("../");
    return (isPath ? std::string() : std::string("./")) + PercentEncoded(value);
}

void THtmlPlace::Read(std::string_view text)
{
    for (const char ch : text)
        Step(ch);
}

THtmlPlace::TPlace THtmlPlace::Place() const
{
    const bool inValue =
        FState == TState::BeforeValue || FState == TState::QuotedValue || FState == TState::UnquotedValue;
    if (!inValue || !FUrlName)
        return TPlace::Text;
    return FValueStarted ? TPlace::UrlInside : TPlace::UrlStart;
}

void THtmlPlace::Step(char ch)
{
    const auto startName = [this](char first) {
        FState = TState::Name;
        FName.assign(1, LowerAscii(first));
    };
    const auto endValue = [this](TState next) {
        FState = next;
        FUrlName = false;
    };
    switch (FState) {
    case TState::Text:
        if (ch == '<')
            FState = TState::TagOpen;
        break;
    case TState::TagOpen:
        if (ch == '!') {
            FState = TState::MarkupOpen;
            FDashes = 0;
        } else if (ch == '/') {
            FState = TState::EndTagOpen;
        } else if (ch == '?') {
            FState = TState::Bogus;
        } else if (IsAsciiLetter(ch)) {
            FState = TState::TagName;
        } else if (ch != '<') {
            FState = TState::Text;
        }
        break;
    case TState::EndTagOpen:
        FState = IsAsciiLetter(ch) ? TState::TagName : ch == '>' ? TState::Text : TState::Bogus;
        break;
    case TState::MarkupOpen:
        if (ch == '-' && ++FDashes == 2) {
            // "<!-->" and "<!--->" close at once, as if the opening dashes closed it.
            FState = TState::Comment;
        } else if (ch != '-') {
            FState = ch == '>' ? TState::Text : TState::Bogus;
        }
        break;
    case TState::Comment:
        // "-->" or "--!>" ends it; FDashes -1 stands for "--!".
        if (ch == '>' && (FDashes >= 2 || FDashes == -1))
            FState = TState::Text;
        else if (ch == '-')
            FDashes = FDashes < 0 ? 1 : FDashes + 1;
        else
            FDashes = ch == '!' && FDashes >= 2 ? -1 : 0;
        break;
    case TState::Bogus:
        if (ch == '>')
            FState = TState::Text;
        break;
    case TState::TagName:
        if (IsHtmlBlank(ch) || ch == '/')
            FState = TState::BeforeName;
        else if (ch == '>')
            FState = TState::Text;
        break;
    case TState::BeforeName:
        if (ch == '>')
            FState = TState::Text;
        else if (!IsHtmlBlank(ch) && ch != '/')
            startName(ch);
        break;
    case TState::Name:
        if (IsHtmlBlank(ch)) {
            FState = TState::AfterName;
        } else if (ch == '/') {
            FState = TState::BeforeName;
        } else if (ch == '>') {
            FState = TState::Text;
        } else if (ch == '=') {
            FState = TState::BeforeValue;
            FUrlName = FName == "href" || FName == "src";
            FValueStarted = false;
        } else if (FName.size() < 5) {
            FName += LowerAscii(ch);
        }
        break;
    case TState::AfterName:
        if (ch == '/') {
            FState = TState::BeforeName;
        } else if (ch == '>') {
            FState = TState::Text;
        } else if (ch == '=') {
            FState = TState::BeforeValue;
            FUrlName = FName == "href" || FName == "src";
            FValueStarted = false;
        } else if (!IsHtmlBlank(ch)) {
            startName(ch);
        }
        break;
    case TState::BeforeValue:
        if (ch == '"' || ch == '\'') {
            FState = TState::QuotedValue;
            FQuote = ch;
        } else if (ch == '>') {
            endValue(TState::Text);
        } else if (!IsHtmlBlank(ch)) {
            FState = TState::UnquotedValue;
            FValueStarted = static_cast<unsigned char>(ch) > ' ';
        }
        break;
    case TState::QuotedValue:
        if (ch == FQuote)
            endValue(TState::BeforeName);
        else if (static_cast<unsigned char>(ch) > ' ')
            FValueStarted = true;
        break;
    case TState::UnquotedValue:
        if (IsHtmlBlank(ch))
            endValue(TState::BeforeName);
        else if (ch == '>')
            endValue(TState::Text);
        else if (static_cast<unsigned char>(ch) > ' ')
            FValueStarted = true;
        break;
    }
}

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
    switch (FPlace.Place()) {
    case THtmlPlace::TPlace::Text:
        text = HtmlText(value);
        break;
    case THtmlPlace::TPlace::UrlStart:
        text = HtmlText(RelativeUrl(value));
        break;
    case THtmlPlace::TPlace::UrlInside:
        text = HtmlText(PercentEncoded(value));
        break;
    }
    FPlace.Read(text);
    return text;
}
