/*
 * Builds the Swedish texts of a status line from plain figures, with the locale's number and date
 * formats. StatNode comes first, as it fills in the facts from the disk; NodeStatusText then works
 * from the struct alone. The small text functions serve that line and the two scan lines alike, so
 * sizes and counts read the same in all of them.
 */
#include "Dirdelf/NodeStatus.h"

#include "MpegInfo/DateTimeFormat.h"
#include "MpegInfo/LocaleSettings.h"
#include "MpegInfo/NumberFormat.h"

#include <sys/stat.h>

#include <ctime>

namespace {

constexpr std::string_view Separator = " | ";

std::string Grouped(uint64_t count)
{
    return FormatCountN(count);
}

// Only a count of 1 takes the singular, so 0 gives "0 filer".
std::string CountText(uint64_t count, std::string_view one, std::string_view many)
{
    return Grouped(count) + ' ' + std::string(count == 1 ? one : many);
}

// The local time of `seconds` since the epoch in the locale's short date and long time.
std::string ModifiedText(int64_t seconds)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&time, &local))
        return {};
    TDateTime value = 0;
    // tm counts years from 1900 and months from 0, so 126 and 11 become 2026 and 12. A date that
    // cannot be encoded gives an empty text, and the caller then leaves the whole part out.
    if (!TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec, 0, value))
        return {};
    const TLocaleSettings& locale = LocaleSettings();
    return FormatDateTime(locale.ShortDateFormat + ' ' + locale.LongTimeFormat, value);
}

} // namespace

// On failure Modified and Links keep their earlier values, so they mean something only while
// Stated is true. An empty path fails without asking the disk.
bool StatNode(TNodeStatus& status)
{
    struct stat facts {};
    status.Stated = !status.Path.empty() && lstat(status.Path.c_str(), &facts) == 0;
    if (status.Stated) {
        status.Modified = facts.st_mtim.tv_sec;
        status.Links = facts.st_nlink;
    }
    return status.Stated;
}

std::string SizeInUnits(int64_t bytes)
{
    if (bytes < 1024)
        return Grouped(static_cast<uint64_t>(bytes < 0 ? 0 : bytes)) + " byte";
    static constexpr std::string_view Units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    long double value = static_cast<long double>(bytes) / 1024;
    // For example, 1048575 bytes are 1023.999 KB, which two decimals would show as 1024.00 KB; the
    // loop divides once more and the text becomes 1.00 MB.
    size_t unit = 0;
    // A value that two decimals round up to 1024 is shown in the next unit.
    while (value >= 1024 - 0.005L && unit + 1 < std::size(Units)) {
        value /= 1024;
        ++unit;
    }
    return FormatNumberN(value, 0, 2) + ' ' + std::string(Units[unit]);
}

std::string SizeWithBytes(int64_t bytes)
{
    const std::string exact = Grouped(static_cast<uint64_t>(bytes < 0 ? 0 : bytes)) + " byte";
    if (bytes < 1024)
        return exact;
    return SizeInUnits(bytes) + " (" + exact + ')';
}

std::string ShareText(int64_t part, int64_t whole)
{
    // Worked out in long double, as 100 times a large part would overflow int64_t. A whole of 0 or
    // less gives 0 instead of a division by zero.
    const long double share =
        whole > 0 ? 100.0L * static_cast<long double>(part < 0 ? 0 : part) / static_cast<long double>(whole) : 0;
    return FormatNumberF(share, 0, 1) + " %";
}

std::string FilesText(uint64_t count)
{
    return CountText(count, "fil", "filer");
}

std::string FoldersText(uint64_t count)
{
    return CountText(count, "mapp", "mappar");
}

std::string EntriesText(uint64_t count)
{
    return CountText(count, "post", "poster");
}

std::string NodeStatusText(const TNodeStatus& status)
{
    std::string text = status.Path;
    text += Separator;
    text += SizeWithBytes(status.Bytes);
    // A node without a parent gets only its share of the tree. When neither whole has bytes, the
    // separator is dropped too, so no empty part shows.
    std::string shares;
    if (status.HasParent && status.ParentBytes > 0)
        shares = ShareText(status.Bytes, status.ParentBytes) + " av mappen";
    if (status.RootBytes > 0)
        shares += (shares.empty() ? "" : ", ") + ShareText(status.Bytes, status.RootBytes) + " av hela trädet";
    if (!shares.empty()) {
        text += Separator;
        text += shares;
    }
    if (status.Folder && !status.Open) {
        text += Separator;
        text += FilesText(status.Files) + ", " + FoldersText(status.Folders);
    }
    // Links comes from the lstat, hence the test of Stated. A folder's link count says little
    // about other names for it, so it is not shown.
    if (!status.Folder && status.Stated && status.Links > 1) {
        text += Separator;
        text += Grouped(status.Links) + " hårda länkar";
    }
    if (status.Stated) {
        const std::string modified = ModifiedText(status.Modified);
        if (!modified.empty()) {
            text += Separator;
            text += "ändrad " + modified;
        }
    }
    return text;
}

std::string ScanProgressText(std::string_view folder, uint64_t entries, int64_t bytes)
{
    std::string text = "Läser ";
    text += folder;
    text += Separator;
    text += EntriesText(entries);
    text += Separator;
    text += SizeWithBytes(bytes);
    return text;
}

std::string ScanDoneText(std::string_view root, uint64_t files, uint64_t folders, int64_t bytes)
{
    std::string text = "Färdigt: ";
    text += root;
    text += Separator;
    text += FilesText(files) + ", " + FoldersText(folders);
    text += Separator;
    text += SizeWithBytes(bytes);
    return text;
}
