#include "updates/BackOff.h"
#include "updates/Checker.h"
#include "updates/UpdateReply.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using tarnel::updates::Checker;
using namespace tarnel::detail;

juce::String nested (int depth, const juce::String& inner = "1")
{
    return juce::String::repeatedString ("[", depth) + inner + juce::String::repeatedString ("]", depth);
}

struct ReplyCase
{
    const char* name;
    juce::String body;
    juce::String latest, page, download;
    friend void PrintTo (const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class ReplyCases : public ::testing::TestWithParam<ReplyCase>
{
};

TEST_P (ReplyCases, KeepsOnlyCheckedStrings)
{
    const auto& c = GetParam();
    const auto info = Checker::parseResponse (c.body, "Pruma", "1.0.0");
    EXPECT_EQ (info.product, "Pruma");
    EXPECT_EQ (info.version, "1.0.0");
    EXPECT_EQ (info.latest, c.latest);
    EXPECT_EQ (info.page, c.page);
    EXPECT_EQ (info.download, c.download);
    EXPECT_EQ (info.checkedAt, 0);
}

// The Linux build asks as "linux": its own version field and download member.
// clang-format off
INSTANTIATE_TEST_SUITE_P (Bodies, ReplyCases, ::testing::Values (
    ReplyCase { "full_reply_trimmed",
                R"({"latest":"  1.2.0 ","page":" https://t.example/p ","download":{"win":"https://t.example/w","mac":"https://t.example/m","linux":"https://t.example/l"}})",
                "1.2.0", "https://t.example/p", "https://t.example/l" },
    ReplyCase { "platform_version_when_latest_empty", R"({"latest":"","linuxVersion":"1.3.0","winVersion":"9.0"})", "1.3.0", "", "" },
    ReplyCase { "version_as_last_resort",             R"({"version":"1.4"})", "1.4", "", "" },
    ReplyCase { "other_platforms_ignored",            R"({"winVersion":"2.0","macVersion":"2.1","download":{"win":"https://t.example/w"}})", "", "", "" },
    ReplyCase { "download_as_plain_string",           R"({"latest":"1.2","download":"https://t.example/l"})", "1.2", "", "" },
    ReplyCase { "latest_object_falls_back",           R"({"latest":{"a":1},"version":"1.5"})", "1.5", "", "" },
    ReplyCase { "latest_number_is_no_version",        R"({"latest":2})", "", "", "" },
    ReplyCase { "latest_array_is_no_version",         R"({"latest":["9.9"]})", "", "", "" },
    ReplyCase { "latest_true_is_no_version",          R"({"latest":true})", "", "", "" },
    ReplyCase { "latest_with_space",                  R"({"latest":"Object 0x1"})", "", "", "" },
    ReplyCase { "latest_too_long",                    R"({"latest":"1.2.3.4.5.6.7.8.9.10.11.12.13.14.15"})", "", "", "" },
    ReplyCase { "latest_control_character",           R"({"latest":"1.2\u0007"})", "", "", "" },
    ReplyCase { "page_object_ignored",                R"({"latest":"1.2","page":{"u":"https://t.example"}})", "1.2", "", "" },
    ReplyCase { "download_member_number",             R"({"latest":"1.2","download":{"linux":7}})", "1.2", "", "" },
    ReplyCase { "page_command_substitution",          R"j({"latest":"1.2","page":"https://t.example/$(reboot)"})j", "1.2", "", "" },
    ReplyCase { "download_quote",                     R"({"latest":"1.2","download":{"linux":"https://t.example/\"; rm -rf ~; \""}})", "1.2", "", "" },
    ReplyCase { "page_plain_http",                    R"({"latest":"1.2","page":"http://t.example/p"})", "1.2", "", "" },
    ReplyCase { "top_level_array",                    R"([{"latest":"1.2"}])", "", "", "" },
    ReplyCase { "top_level_string",                   R"("1.2")", "", "", "" },
    ReplyCase { "malformed",                          R"({"latest":"1.2",)", "", "", "" },
    ReplyCase { "empty",                              "", "", "", "" },
    ReplyCase { "nesting_at_limit_parses",            "{\"latest\":\"1.2\",\"x\":" + nested (maxReplyNesting - 1) + "}", "1.2", "", "" },
    ReplyCase { "nesting_over_limit_refused",         "{\"latest\":\"1.2\",\"x\":" + nested (maxReplyNesting) + "}", "", "", "" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (ReplyNesting, CountsObjectsAndArraysButNotBracketsInStrings)
{
    EXPECT_FALSE (isNestedDeeperThan (nested (32), 32));
    EXPECT_TRUE (isNestedDeeperThan (nested (33), 32));
    EXPECT_TRUE (isNestedDeeperThan (juce::String::repeatedString ("{\"a\":", 33) + "1", 32));
    EXPECT_FALSE (isNestedDeeperThan ("{\"a\":\"" + juce::String::repeatedString ("[{", 100) + "\"}", 32));
    EXPECT_FALSE (isNestedDeeperThan ("{\"a\\\"[[[[\":\"\\\\\"}", 2));
    // Closing brackets never bring the count below zero, so they cannot hide deeper opening ones.
    EXPECT_TRUE (isNestedDeeperThan (juce::String::repeatedString ("]", 50) + nested (33), 32));
}

TEST (ReplyNesting, AReplyFarTooDeepIsRefusedWithoutCrashing)
{
    const auto info = Checker::parseResponse (nested (200000, "{\"latest\":\"1.2\"}"), "P", "1.0");
    EXPECT_TRUE (info.latest.isEmpty());
}

struct VersionCase
{
    const char* name;
    juce::String latest, current;
    bool newer;
    friend void PrintTo (const VersionCase& c, std::ostream* os) { *os << c.name; }
};

class VersionCases : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P (VersionCases, ComparesPartByPart)
{
    EXPECT_EQ (isNewerVersion (GetParam().latest, GetParam().current), GetParam().newer);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Versions, VersionCases, ::testing::Values (
    VersionCase { "numeric_parts",          "1.0.10", "1.0.9",   true },
    VersionCase { "missing_parts_are_zero", "1.1",    "1.1.0",   false },
    VersionCase { "major_wins",             "2.0",    "1.9.9",   true },
    VersionCase { "text_parts",             "1.0.3b", "1.0.3a",  true },
    VersionCase { "equal",                  "1.0",    "1.0",     false },
    VersionCase { "older",                  "1.0.9",  "1.0.10",  false },
    VersionCase { "leading_zeros",          "1.010",  "1.9",     true },
    VersionCase { "zeros_equal",            "1.00",   "1.0",     false },
    VersionCase { "huge_part_no_overflow",  "1.99999999999999999999999", "1.4294967296", true },
    VersionCase { "huge_part_smaller",      "1.4294967296", "1.99999999999999999999999", false },
    VersionCase { "overflowing_int_32",     "4294967297", "1",   true },
    VersionCase { "trimmed",                " 1.2 ",  "1.1",     true },
    VersionCase { "empty_latest",           "",       "1.0",     false },
    VersionCase { "empty_current",          "1.0",    "",        false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (BackOffTable, DoublesFromOneMinuteAndStopsAtSixHours)
{
    const std::int64_t minute = 60000;
    const std::int64_t expected[] = { 1, 2, 4, 8, 16, 32, 64, 128, 256, 360, 360, 360 };
    for (int n = 0; n < 12; ++n)
    {
        EXPECT_EQ (backOffDelayMs (n), expected[n] * minute) << "after " << n << " failures";
        EXPECT_EQ (backOffSpreadMs (n), expected[n] * minute / 4) << "after " << n << " failures";
    }
    EXPECT_EQ (backOffDelayMs (maxCountedFailures), 21600000);
    EXPECT_EQ (backOffDelayMs (1000000), 21600000);
}
} // namespace
