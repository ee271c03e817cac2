/*
 * Orders and groups a list of files and streams them through a template cut into sections.
 * RenderReport drives the work: ListOf gathers the list-wide sums, OrderFiles rearranges the file
 * pointers and returns a group rank for each, and GroupFiles turns runs of equal rank into groups.
 * This sequence matters, because a group refers to its files by index in the final order. Every
 * expansion then reads the same TReportList through a TReportPlace, which says where in the report
 * it stands.
 */
#include "MpegInfo/Report.h"

#include "MpegInfo/FileSystem.h"
#include "MpegInfo/ReportCatalogue.h"
#include "MpegInfo/TMPEGAudio.h"
#include "MpegInfo/ValueEscape.h"

#include <algorithm>
#include <numeric>
#include <ostream>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

// Returns a pointer into `sections`, or nullptr when the line is ordinary text. The match is
// exact, so a marker with a trailing space or in capitals stays part of the current section. The
// caller passes the line without its line feed.
std::string* SectionNamed(TReportSections& sections, std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line == "[header]")
        return &sections.Header;
    if (line == "[group-header]")
        return &sections.GroupHeader;
    if (line == "[item]")
        return &sections.Item;
    if (line == "[group-footer]")
        return &sections.GroupFooter;
    if (line == "[footer]")
        return &sections.Footer;
    return nullptr;
}

// Keeps the caller's order and leaves Groups empty; those are filled once the order is final.
TReportList ListOf(const std::vector<const TMPEGAudio*>& files, const TReportSettings& settings)
{
    TReportList list;
    list.Files = files;
    std::unordered_set<std::string> artists;
    for (const TMPEGAudio* file : files) {
        list.Duration += file->Info().Duration;
        list.Length += file->Info().FileLength;
        // Artists count as distinct by exact text: "Abba" and "ABBA" make two, while all files
        // with an empty artist together make one.
        artists.insert(file->Artist());
    }
    list.ArtistCount = artists.size();
    list.TemplateName = ExtractFileName(settings.TemplateFile);
    if (settings.OutputFile)
        list.OutputFile = ExpandFileName(*settings.OutputFile);
    list.BaseFolder = list.OutputFile ? ExtractFilePath(*list.OutputFile) : AbsoluteFolder("");
    return list;
}

// The parts of each path, between its slashes, as ranks of the part texts.
std::vector<std::vector<std::size_t>> PathPartRanks(const std::vector<std::string>& paths, const TTextRanks& ranks)
{
    // The keys are views into `paths`, which must stay unchanged while this map is in use. Each
    // distinct part gets the index at which it is stored in `parts`.
    std::unordered_map<std::string_view, std::size_t> partIndex;
    std::vector<std::string> parts;
    std::vector<std::vector<std::size_t>> pathParts(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        // With <= a path that ends in a slash still yields its empty last part, and an empty path
        // yields one empty part. "/a/b" gives "", "a" and "b".
        for (std::size_t start = 0; start <= path.size();) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const auto [found, added] =
                partIndex.emplace(std::string_view(path).substr(start, end - start), parts.size());
            if (added)
                parts.emplace_back(found->first);
            pathParts[i].push_back(found->second);
            start = end + 1;
        }
    }
    // All distinct parts are ranked in one call, so ranks from different paths can be compared.
    // Comparing part by part differs from comparing whole strings: in byte order "a-x/1" comes
    // before "a/1", since '-' sorts before '/', but here folder "a" comes before "a-x".
    const std::vector<std::size_t> partRanks = ranks(parts);
    for (std::vector<std::size_t>& path : pathParts)
        for (std::size_t& part : path)
            part = partRanks[part];
    return pathParts;
}

// Puts the files in report order and returns the rank of each one's group key, in that
// order.
std::vector<std::size_t> OrderFiles(TReportList& list, const TReportSettings& settings)
{
    const std::size_t count = list.Files.size();
    const TMacroDefinitions keys = BuildReportCatalogue(TReportScope::Key, list.OutputFile.has_value());
    const auto render = [&](EReportKeyError::TKey key, const std::string& item, std::size_t i) {
        // A key that is not set gives every file the same empty text, so it never separates two
        // files.
        if (item.empty())
            return std::string();
        // FileNo and GroupNo stay 0 here, as neither number exists until the files are ordered and
        // grouped.
        const TReportPlace place{&list, list.Files[i]};
        try {
            return keys.ExpandTemplate(item, list.Files[i], ListContextOf(place));
        } catch (const std::exception& error) {
            throw EReportKeyError(key, error.what());
        }
    };
    std::vector<std::string> groupKeys(count), sortKeys(count);
    for (std::size_t i = 0; i < count; ++i) {
        groupKeys[i] = render(EReportKeyError::TKey::GroupBy, settings.GroupBy, i);
        sortKeys[i] = render(EReportKeyError::TKey::SortBy, settings.SortBy, i);
    }
    // From here on keys are compared by rank alone, so texts that the order holds equal fall into
    // the same group even if their bytes differ.
    const std::vector<std::size_t> groupRanks = settings.Ranks(groupKeys);
    const std::vector<std::size_t> sortRanks = settings.Ranks(sortKeys);
    const auto sameKeys = [&](std::size_t a, std::size_t b) {
        return groupRanks[a] == groupRanks[b] && sortRanks[a] == sortRanks[b];
    };
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The original index as last criterion leaves no two elements equal, so std::sort gives a
    // repeatable result and files with equal keys stay in list order.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(groupRanks[a], sortRanks[a], a) < std::tie(groupRanks[b], sortRanks[b], b);
    });

    // The paths decide among files with equal keys, folder by folder and then by name, as in
    // the alphabetised tree. Only the paths of such files are ranked.
    std::vector<std::size_t> tied;
    // After the sort, files with equal keys are neighbours, so looking one place to each side
    // finds them all.
    for (std::size_t i = 0; i < count; ++i)
        if ((i > 0 && sameKeys(order[i], order[i - 1])) || (i + 1 < count && sameKeys(order[i], order[i + 1])))
            tied.push_back(order[i]);
    if (!tied.empty()) {
        std::vector<std::string> paths;
        for (std::size_t file : tied)
            paths.push_back(list.Files[file]->FileName());
        // Indexed by file like the ranks. Files with unique keys keep an empty entry, which is
        // never compared because their run has length one.
        std::vector<std::vector<std::size_t>> pathParts(count);
        std::vector<std::vector<std::size_t>> tiedParts = PathPartRanks(paths, settings.Ranks);
        for (std::size_t k = 0; k < tied.size(); ++k)
            pathParts[tied[k]] = std::move(tiedParts[k]);
        for (auto run = order.begin(); run != order.end();) {
            const auto end = std::find_if(run, order.end(), [&](std::size_t f) { return !sameKeys(f, *run); });
            // The stable sort keeps list order among files whose paths rank equal, such as a file
            // listed twice. It stays within one run, so the key order is not disturbed.
            std::stable_sort(run, end, [&](std::size_t a, std::size_t b) { return pathParts[a] < pathParts[b]; });
            run = end;
        }
    }

    std::vector<const TMPEGAudio*> files(count);
    std::vector<std::size_t> ordered(count);
    for (std::size_t i = 0; i < count; ++i) {
        files[i] = list.Files[order[i]];
        // The ranks are permuted together with the files, so that GroupFiles can read both with
        // the same index.
        ordered[i] = groupRanks[order[i]];
    }
    list.Files = std::move(files);
    return ordered;
}

// Divides the files, in report order, into runs of equal group rank.
void GroupFiles(TReportList& list, const std::vector<std::size_t>& groupRanks)
{
    for (std::size_t i = 0; i < list.Files.size(); ++i) {
        // Comparing with the previous file is enough because equal ranks are adjacent. Ranks 0, 0,
        // 1 give a group with First 0 and Count 2, then one with First 2 and Count 1. An empty
        // list gets no group.
        if (i == 0 || groupRanks[i] != groupRanks[i - 1])
            list.Groups.push_back(TReportGroup{i});
        TReportGroup& group = list.Groups.back();
        ++group.Count;
        group.Duration += list.Files[i]->Info().Duration;
        group.Length += list.Files[i]->Info().FileLength;
    }
}

} // namespace

TReportSections SplitReportSections(std::string_view templateText)
{
    TReportSections sections;
    std::string* current = &sections.Item;
    std::size_t start = 0;
    while (start < templateText.size()) {
        std::size_t end = templateText.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? templateText.size() : end + 1;
        if (end == std::string_view::npos)
            end = templateText.size();
        // The marker test sees the line without its line feed, while the copy runs to `next` and
        // so keeps it. A last line without a line feed is handled the same way.
        if (std::string* named = SectionNamed(sections, templateText.substr(start, end - start)))
            current = named;
        else
            current->append(templateText.substr(start, next - start));
        start = next;
    }
    return sections;
}

// Equal texts share a rank and the ranks have no gaps: "b", "a", "b" gives 1, 0, 1.
std::vector<std::size_t> ByteOrderRanks(const std::vector<std::string>& texts)
{
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
    std::vector<std::size_t> ranks(texts.size());
    for (std::size_t i = 0, rank = 0; i < order.size(); ++i) {
        if (i > 0 && texts[order[i]] != texts[order[i - 1]])
            ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

void RenderReport(const TReportSections& sections, const std::vector<const TMPEGAudio*>& files,
                  const TReportSettings& settings, std::ostream& out)
{
    TReportList list = ListOf(files, settings);
    // Equal ranks for all files make GroupFiles put the whole list into one group when neither key
    // is set.
    std::vector<std::size_t> groupRanks(files.size(), 0);
    if (!settings.GroupBy.empty() || !settings.SortBy.empty())
        groupRanks = OrderFiles(list, settings);
    GroupFiles(list, groupRanks);

    const bool hasOutput = list.OutputFile.has_value();
    const TMacroDefinitions document = BuildReportCatalogue(TReportScope::Document, hasOutput);
    const TMacroDefinitions group = BuildReportCatalogue(TReportScope::Group, hasOutput);
    const TMacroDefinitions item = BuildReportCatalogue(TReportScope::Item, hasOutput);

    // One escape follows the whole document, section after section.
    TDocumentEscape escape(settings.Escape);
    const auto write = [&](const TMacroDefinitions& scope, const std::string& section, const TReportPlace& place) {
        if (settings.Escape)
            out << scope.ExpandTemplate(section, place.File, ListContextOf(place), escape);
        else
            out << scope.ExpandTemplate(section, place.File, ListContextOf(place));
    };
    // The header and footer have no data object, so File stays null. With an empty list they are
    // all that is written.
    const TReportPlace whole{&list};
    write(document, sections.Header, whole);
    for (std::size_t g = 0; g < list.Groups.size(); ++g) {
        const TReportGroup& run = list.Groups[g];
        // A group header is expanded with the group's first file as data object and the footer
        // below with its last, so file macros there describe those files.
        write(group, sections.GroupHeader, TReportPlace{&list, list.Files[run.First], 0, g + 1});
        // The file number runs on through the whole list and does not restart with each group.
        for (std::size_t i = run.First; i < run.First + run.Count; ++i)
            write(item, sections.Item, TReportPlace{&list, list.Files[i], i + 1, g + 1});
        write(group, sections.GroupFooter, TReportPlace{&list, list.Files[run.First + run.Count - 1], 0, g + 1});
    }
    write(document, sections.Footer, whole);
}
