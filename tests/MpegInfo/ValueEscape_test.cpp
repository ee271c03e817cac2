// The escapes of inserted values: a path as a URL.
#include "MpegInfo/ValueEscape.h"

#include <gtest/gtest.h>

namespace {

// A path as the whole address (RelativeUrl) and as the rest of one (PercentEncoded); in an
// HTML attribute both then pass through HtmlText, which finds nothing left to change.
TEST(ValueEscape, PathsAsUrls)
{
    const struct {
        std::string Value, Url, Encoded;
    } cases[] = {
        // No scheme can start the address: ":" is encoded and "./" comes first.
        {"javascript:alert(document.domain);x.mp3", "./javascript%3Aalert%28document.domain%29%3Bx.mp3",
         "javascript%3Aalert%28document.domain%29%3Bx.mp3"},
        {"a#b.mp3", "./a%23b.mp3", "a%23b.mp3"}, // not a fragment
        {"a?b.mp3", "./a%3Fb.mp3", "a%3Fb.mp3"}, // not a query
        {"50%.mp3", "./50%25.mp3", "50%25.mp3"}, // not the start of an escape
        {"Beta/Kväll nr 2.mp3", "./Beta/Kv%C3%A4ll%20nr%202.mp3", "Beta/Kv%C3%A4ll%20nr%202.mp3"},
        {"x\"y'<&>\\\t", "./x%22y%27%3C%26%3E%5C%09", "x%22y%27%3C%26%3E%5C%09"},
        {"~a_b-c.d", "./~a_b-c.d", "~a_b-c.d"}, // the unreserved characters stay
        // A path that starts with "/", "./" or "../" keeps its start.
        {"../x", "../x", "../x"},
        {"/abs/x", "/abs/x", "/abs/x"},
        {"./", "./", "./"},
        {"./a b", "./a%20b", "./a%20b"},
        {"..x/y", "./..x/y", "..x/y"},
        {"..", "./..", ".."},
        // "//" would start a host name: a leading run of slashes is one, as in a Linux path.
        {"//host/x", "/host/x", "//host/x"},
        {"///", "/", "///"},
        {"a//b", "./a//b", "a//b"},
        // The folder itself.
        {"", "./", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RelativeUrl(c.Value), c.Url) << c.Value;
        EXPECT_EQ(PercentEncoded(c.Value), c.Encoded) << c.Value;
        EXPECT_EQ(HtmlText(RelativeUrl(c.Value)), c.Url) << c.Value;
    }
}

} // namespace
