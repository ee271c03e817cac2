#include "CliRun.h"
#include "TagFixture.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> PlaylistLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (text.compare(start, 8, "#EXTINF:") == 0)
            lines.push_back(text.substr(start, end - start));
    return lines;
}

// Every kind of tag of the shared table in the example playlist: by default (--tags best) a
// file without an ID3v1 tag is named by its ID3v2 or APE tag; a damaged tag, no tag or
// --tags v1 give the line of the ID3v1 reading.
TEST(CliReportTags, PlaylistOfEveryKindOfTag)
{
    TTempFolder dir;
    const std::vector<tagfixture::TTagCase> cases = tagfixture::TagCases();
    for (std::size_t i = 0; i < cases.size(); ++i)
        WriteBytes(dir.File("case" + std::to_string(i) + ".mp3"), cases[i].Bytes);
    const std::string playlist = std::string(KVASTRA_EXAMPLES) + "/playlist.m3u.tpl";
    const TCliRun best = RunCli({"report", "--template", playlist, dir.Path.string()}, dir.File("err"));
    const TCliRun v1 = RunCli({"report", "--tags", "v1", "--template", playlist, dir.Path.string()}, dir.File("err"));
    ASSERT_EQ(best.Status, 0) << best.Err;
    ASSERT_EQ(v1.Status, 0) << v1.Err;
    const std::vector<std::string> bestLines = PlaylistLines(best.Out), v1Lines = PlaylistLines(v1.Out);
    ASSERT_EQ(bestLines.size(), cases.size());
    ASSERT_EQ(v1Lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        const std::string source = cases[i].Source;
        if (source.empty() || source == "v1")
            EXPECT_EQ(bestLines[i], v1Lines[i]);
        else
            EXPECT_EQ(bestLines[i], std::string("#EXTINF:0,") + cases[i].Artist + " - " + cases[i].Title);
        if (source == "v1")
            EXPECT_EQ(v1Lines[i], std::string("#EXTINF:0,") + cases[i].Artist + " - " + cases[i].Title);
        else
            EXPECT_NE(v1Lines[i].find("Unknown"), std::string::npos) << v1Lines[i];
    }

    const TCliRun bad = RunCli({"report", "--tags", "v2", "--template", playlist, dir.Path.string()}, dir.File("err"));
    EXPECT_EQ(bad.Status, 2);
    EXPECT_NE(bad.Err.find("unknown --tags 'v2' (v1 or best)"), std::string::npos) << bad.Err;
}

// info: --tags best renders the values to use through a template, and --json gives the
// ID3v2 tag beside the ID3v1 record.
TEST(CliInfoTags, TemplateAndJson)
{
    TTempFolder dir;
    const std::vector<tagfixture::TTagCase> cases = tagfixture::TagCases();
    WriteBytes(dir.File("v24.mp3"), cases[2].Bytes);
    const TCliRun v1 = RunCli({"info", "--template", "%A,T%|%T,T%|%ALB,T%", dir.File("v24.mp3")}, dir.File("err"));
    EXPECT_EQ(v1.Out, "Unknown Artist|Unknown Title|[notag]\n");
    const TCliRun best = RunCli(
        {"info", "--tags", "best", "--template", "%A,T%|%T,T%|%ALB,T%|%Y,T%", dir.File("v24.mp3")}, dir.File("err"));
    EXPECT_EQ(best.Out, "Ólafur Arnalds|Þú ert jörðin|Living Room Songs|2011\n");
    const TCliRun json = RunCli({"info", "--json", dir.File("v24.mp3")}, dir.File("err"));
    EXPECT_NE(json.Out.find(",\"ID3v2\":{\"Version\":4,\"Revision\":0,\"Artist\":\"Ólafur Arnalds\",\"Title\":"
                            "\"Þú ert jörðin\",\"Album\":\"Living Room Songs\",\"Year\":\"2011\",\"Track\":2,"
                            "\"Genre\":\"Ambient\",\"Comment\":\"\"}}"),
              std::string::npos)
        << json.Out;
    EXPECT_EQ(RunCli({"info", "--json", "--tags", "best", dir.File("v24.mp3")}, dir.File("err")).Status, 2);
}

} // namespace
