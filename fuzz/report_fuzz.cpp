// The report: a template split into its sections, group and sort keys, and the escapes of
// the values, over a few file records made from the input (no file is read).
//
// The input's first byte picks the escape (none, CSV, CSV for a spreadsheet, HTML) and
// whether the report has an output document; the rest is split at NUL bytes into: the
// template, the group key, the sort key, and then a name (a path), an artist and a title
// for each of up to three files. Nothing may leave the report but the errors it documents:
// EReportKeyError from a key, the engine's std::runtime_error and EConvertError from a
// value's time conversion.
//
// Every text of the input (each field, and each file's values as the report gives them)
// is also checked against the escapes' rules, with readers written here apart from the
// code under test:
//   - a CSV field reads back, by RFC 4180, as one field holding exactly the value;
//   - a spreadsheet field reads back as the value, with a "'" in front when the value
//     begins with = + - @ TAB or CR, so that no cell begins with one of them;
//   - HTML text holds no raw < > " ' and no "&" but the five references it writes, and
//     reads back as the value;
//   - a URL holds only unreserved characters, "%" with two hex digits and "/", starts
//     with "./", "../" or a single "/", and decodes to the path, "./" in front or not;
//   - in the report, a run that the template puts in an href or src attribute is the URL
//     of the path it gives without an escape, and a run in the text its HTML text.
// Templates are capped at 512 bytes, so that their text alone cannot make a large output.
#include "FuzzCheck.h"

#include "MpegInfo/Report.h"
#include "MpegInfo/ReportCatalogue.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/TextHelpers.h"
#include "MpegInfo/ValueEscape.h"

#include <array>
#include <memory>
#include <optional>
#include <sstream>
#include <typeinfo>
#include <vector>

namespace {

bool StartsFormula(std::string_view value)
{
    return !value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos;
}

// One field of a CSV record by RFC 4180, the whole of `field`: quoted, with each inner
// quote doubled, or plain, without a comma, a quote, a CR or an LF. Nothing when `field`
// is no such field.
std::optional<std::string> ReadCsvField(std::string_view field)
{
    if (!field.starts_with('"')) {
        if (field.find_first_of(",\"\r\n") != std::string_view::npos)
            return std::nullopt;
        return std::string(field);
    }
    std::string value;
    for (std::size_t i = 1; i < field.size(); ++i) {
        if (field[i] != '"') {
            value += field[i];
        } else if (i + 1 == field.size()) {
            return value;
        } else if (field[i + 1] == '"') {
            value += '"';
            ++i;
        } else {
            return std::nullopt; // a lone quote inside the field
        }
    }
    return std::nullopt; // no closing quote
}

// HTML text read back: nothing when it holds a raw < > " ' or an "&" that starts none of
// the references the escape writes.
std::optional<std::string> ReadHtmlText(std::string_view text)
{
    static const std::pair<std::string_view, char> references[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string value;
    for (std::size_t i = 0; i < text.size();) {
        const char ch = text[i];
        if (ch == '<' || ch == '>' || ch == '"' || ch == '\'')
            return std::nullopt;
        if (ch != '&') {
            value += ch;
            ++i;
            continue;
        }
        bool known = false;
        for (const auto& [reference, character] : references)
            if (text.substr(i).starts_with(reference)) {
                value += character;
                i += reference.size();
                known = true;
                break;
            }
        if (!known)
            return std::nullopt;
    }
    return value;
}

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// A URL's path decoded: nothing when it holds a byte other than the unreserved
// characters, "/" and "%" with two upper-case hex digits.
std::optional<std::string> DecodeUrl(std::string_view url)
{
    std::string value;
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto ch = static_cast<unsigned char>(url[i]);
        const bool unreserved = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                                ch == '-' || ch == '.' || ch == '_' || ch == '~';
        if (unreserved || ch == '/') {
            value += static_cast<char>(ch);
        } else if (ch == '%' && i + 2 < url.size() && HexDigit(url[i + 1]) >= 0 && HexDigit(url[i + 2]) >= 0) {
            value += static_cast<char>(HexDigit(url[i + 1]) * 16 + HexDigit(url[i + 2]));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return value;
}

void CheckEscapes(std::string_view value)
{
    const std::string shown = fuzz::Escaped(value);
    const std::string csv = CsvField(value);
    FUZZ_CHECK(ReadCsvField(csv) == std::string(value), "'%s' as CSV: '%s'", shown.c_str(), fuzz::Escaped(csv).c_str());

    const std::string cell = SpreadsheetField(value);
    const std::optional<std::string> read = ReadCsvField(cell);
    FUZZ_CHECK(read.has_value(), "'%s' for a spreadsheet: '%s' is no field", shown.c_str(),
               fuzz::Escaped(cell).c_str());
    FUZZ_CHECK(*read == (StartsFormula(value) ? "'" : "") + std::string(value) && !StartsFormula(*read),
               "'%s' for a spreadsheet: '%s'", shown.c_str(), fuzz::Escaped(cell).c_str());

    const std::string html = HtmlText(value);
    FUZZ_CHECK(ReadHtmlText(html) == std::string(value), "'%s' as HTML: '%s'", shown.c_str(),
               fuzz::Escaped(html).c_str());

    const std::string encoded = PercentEncoded(value);
    FUZZ_CHECK(DecodeUrl(encoded) == std::string(value), "'%s' encoded: '%s'", shown.c_str(),
               fuzz::Escaped(encoded).c_str());

    const std::string url = RelativeUrl(value);
    const std::optional<std::string> path = DecodeUrl(url);
    FUZZ_CHECK(path.has_value(), "'%s' as a URL: '%s'", shown.c_str(), fuzz::Escaped(url).c_str());
    FUZZ_CHECK((url.starts_with('/') && !url.starts_with("//")) || url.starts_with("./") || url.starts_with("../"),
               "'%s' as a URL starts '%s'", shown.c_str(), fuzz::Escaped(url).c_str());
    // The path itself, a leading run of slashes as one, "./" in front where it starts
    // otherwise than with "/", "./" or "../".
    std::string_view expected = value;
    if (expected.starts_with("//"))
        expected.remove_prefix(std::min(expected.find_first_not_of('/'), expected.size()) - 1);
    const bool isPath = expected.starts_with('/') || expected.starts_with("./") || expected.starts_with("../");
    FUZZ_CHECK(*path == (isPath ? "" : "./") + std::string(expected), "'%s' as a URL: '%s'", shown.c_str(),
               fuzz::Escaped(url).c_str());
    FUZZ_CHECK(HtmlText(url) == url, "'%s' as a URL: '%s'", shown.c_str(), fuzz::Escaped(url).c_str());
}

// The report, or nothing when it raised one of the errors it documents.
std::optional<std::string> Render(const TReportSections& sections, const std::vector<const TMPEGAudio*>& files,
                                  const TReportSettings& settings)
{
    std::ostringstream out;
    try {
        RenderReport(sections, files, settings, out);
        return out.str();
    } catch (const EReportKeyError&) {
    } catch (const EConvertError&) {
    } catch (const std::runtime_error& error) {
        FUZZ_CHECK(typeid(error) == typeid(std::runtime_error), "the report raised %s: %s", typeid(error).name(),
                   error.what());
    } catch (const std::exception& error) {
        FUZZ_CHECK(false, "the report raised %s: %s", typeid(error).name(), error.what());
    }
    return std::nullopt;
}

// The sections hold the template's text but for its section lines, so no more than it.
void CheckSections(std::string_view text, const TReportSections& s)
{
    const std::size_t size =
        s.Header.size() + s.GroupHeader.size() + s.Item.size() + s.GroupFooter.size() + s.Footer.size();
    FUZZ_CHECK(size <= text.size(), "'%s' gave %zu bytes of sections", fuzz::Escaped(text).c_str(), size);
    if (text.find('[') == std::string_view::npos)
        FUZZ_CHECK(s.Item == text && size == text.size(), "'%s' has no section line", fuzz::Escaped(text).c_str());
}

// The files' links and titles on an HTML page against their values without an escape:
// the folder and name (FPR relative to the page's folder, as the report gives it), the
// name and the title.
void CheckPlacedValues(const std::vector<const TMPEGAudio*>& files)
{
    static const TMacroDefinitions catalogue = BuildReportCatalogue(TReportScope::Key, true);
    TReportList list;
    list.Files = files;
    list.OutputFile = "/music/lists/page.html";
    list.BaseFolder = "/music/lists/";
    std::string expected;
    for (const TMPEGAudio* file : files) {
        const TReportPlace place{&list, file};
        const auto value = [&](std::string_view item) {
            return catalogue.ExpandTemplate(item, file, ListContextOf(place));
        };
        const std::string path = value("%FPR,T%%FN,T%"), name = value("%FN,T%"), title = value("%GT,T%");
        for (const std::string* text : {&path, &name, &title})
            CheckEscapes(*text);
        expected += "<a href=\"" + RelativeUrl(path) + "\">" + HtmlText(title) + "</a><IMG SRC='" + RelativeUrl(name) +
                    "'><a href=" + RelativeUrl(name) + ">x</a><a href=\"music/" + PercentEncoded(name) + "\" title=\"" +
                    HtmlText(name) + "\">\n";
    }
    TReportSettings settings;
    settings.TemplateFile = "page.tpl";
    settings.OutputFile = list.OutputFile;
    settings.Escape = HtmlText;
    const std::optional<std::string> page = Render(SplitReportSections("<a href=\"%FPR,T%%FN,T%\">%GT,T%</a>"
                                                                       "<IMG SRC='%FN,T%'><a href=%FN,T%>x</a>"
                                                                       "<a href=\"music/%FN,T%\" title=\"%FN,T%\">\n"),
                                                   files, settings);
    FUZZ_CHECK(page == expected, "the page gave '%s', not '%s'", fuzz::Escaped(page.value_or("")).c_str(),
               fuzz::Escaped(expected).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 2048)
        return 0;
    const uint8_t options = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string_view> fields;
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        fields.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };
    for (const std::string_view text : fields)
        CheckEscapes(text);

    std::vector<std::unique_ptr<TMPEGAudio>> records;
    std::vector<const TMPEGAudio*> files;
    for (std::size_t i = 3; i < fields.size() && records.size() < 3; i += 3) {
        auto audio = std::make_unique<TMPEGAudio>();
        audio->SetOnOpenError(nullptr);
        audio->SetAutoRead(false);
        audio->SetDefaultArtist("");
        audio->SetDefaultTitle("");
        audio->SetFileName(std::string(field(i)));
        audio->SetArtist(std::string(field(i + 1)));
        audio->SetTitle(std::string(field(i + 2)));
        files.push_back(audio.get());
        records.push_back(std::move(audio));
    }
    if (!files.empty())
        CheckPlacedValues(files);

    const std::string_view templateText = field(0);
    if (templateText.size() > 512)
        return 0;
    const TReportSections sections = SplitReportSections(templateText);
    CheckSections(templateText, sections);
    TReportSettings settings;
    settings.TemplateFile = "fuzz.tpl";
    if (options & 4)
        settings.OutputFile = "lists/out.txt";
    settings.GroupBy = std::string(field(1));
    settings.SortBy = std::string(field(2));
    const TValueEscape escapes[] = {nullptr, &CsvField, &SpreadsheetField, &HtmlText};
    settings.Escape = escapes[options & 3];
    const std::optional<std::string> report = Render(sections, files, settings);
    // Without an item anywhere, the sections come out as they are, each in its place (in
    // one group when the group key is a constant text).
    if (report && templateText.find('%') == std::string_view::npos && settings.GroupBy.find('%') == std::string::npos) {
        const std::size_t groups = files.empty() ? 0 : 1;
        const std::size_t expected = sections.Header.size() + sections.Footer.size() +
                                     groups * (sections.GroupHeader.size() + sections.GroupFooter.size()) +
                                     files.size() * sections.Item.size();
        FUZZ_CHECK(report->size() == expected, "'%s' over %zu files gave '%s'", fuzz::Escaped(templateText).c_str(),
                   files.size(), fuzz::Escaped(*report).c_str());
    }
    return 0;
}
