// info --json's "Modified": the file's modification time in ISO 8601, local time with its
// offset, right after the packed "FileDate"; "" for a file the read found no time for.
#include "CliRun.h"
#include "InfoJson.h"
#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace {

// The process's time zone set to `zone` (a POSIX TZ text), and put back at the end.
class TTimeZone {
public:
    explicit TTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            FOld = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TTimeZone()
    {
        if (FOld)
            ::setenv("TZ", FOld->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> FOld;
};

constexpr const char* Stockholm = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST(InfoJson, IsoLocalTimeHasTheZonesOffsetAtThatMoment)
{
    const struct {
        const char* Zone;
        int64_t Seconds;
        const char* Text;
    } cases[] = {
        {"UTC0", 0, "1970-01-01T00:00:00+00:00"},
        {"UTC0", -62135596800, "0001-01-01T00:00:00+00:00"}, // four digits of year
        {Stockholm, 1798757998, "2026-12-31T23:59:58+01:00"},
        {Stockholm, 1782900000, "2026-07-01T12:00:00+02:00"}, // summer time
        {"NST3:30NDT,M3.2.0,M11.1.0", 1800014400, "2027-01-15T08:30:00-03:30"},
        {"IST-5:30", 1800014400, "2027-01-15T17:30:00+05:30"},
    };
    for (const auto& c : cases) {
        const TTimeZone zone(c.Zone);
        EXPECT_EQ(IsoLocalTime(c.Seconds), c.Text) << c.Zone << " " << c.Seconds;
    }
}

TEST(InfoJson, ModifiedFollowsFileDateEndToEnd)
{
    TTempFolder dir;
    WriteBytes(dir.File("song.mp3"), Frames(3));
    const timespec times[2] = {{1798757998, 0}, {1798757998, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.File("song.mp3").c_str(), times, 0), 0);
    WriteBytes(dir.File("tiny.mp3"), "abc");

    const TCliRun run = RunCli({"info", "--json", dir.File("song.mp3"), dir.File("tiny.mp3"), dir.File("missing.mp3")},
                               dir.File("err"), {"env", std::string("TZ=") + Stockholm});
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = run.Out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(run.Out.substr(start, end - start));
    ASSERT_EQ(lines.size(), 3u) << run.Out;
    // 2026-12-31 23:59:58 packed as a DOS date and time.
    const int32_t packed = (46 << 25) | (12 << 21) | (31 << 16) | (23 << 11) | (59 << 5) | (58 / 2);
    EXPECT_NE(lines[0].find(",\"FileDate\":" + std::to_string(packed) +
                            ",\"Modified\":\"2026-12-31T23:59:58+01:00\",\"VolumeLabel\":"),
              std::string::npos)
        << lines[0];
    for (const std::string& line : {lines[1], lines[2]})
        EXPECT_NE(line.find(",\"Modified\":\"\",\"VolumeLabel\":"), std::string::npos) << line;
}

} // namespace
