/*
 * Checks how an update reply is turned from raw bytes into a few strings, and the version
 * comparison and retry delays that go with it. The tests follow a reply's path: bytes become text
 * in replyText, findJsonHazard refuses text that JUCE's parser could not take, and parseResponse
 * keeps only the fields that pass its checks. Most of the rules live in tables of named cases,
 * each run by one parameterised test. A new rule therefore usually needs just a new row, with a
 * name that is unique in its table, since the name becomes part of the test's name.
 */
#include "updates/BackOff.h"
#include "updates/Checker.h"
#include "updates/UpdateReply.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using tarnel::updates::Checker;
using namespace tarnel::detail;

// Wraps inner in depth pairs of brackets, so nested (2) gives [[1]]. Inside reply() the
// surrounding object adds one more level, which is why the row at the limit uses maxReplyNesting -
// 1.
juce::String nested (int depth, const juce::String& inner = "1")
{
    return juce::String::repeatedString ("[", depth) + inner + juce::String::repeatedString ("]", depth);
}

// One reply body and the three strings that must be left of it; an empty string means that the
// field was missing or refused.
struct ReplyCase
{
    const char* name;
    juce::String body;
    juce::String latest, page, download;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure,
    // instead of a dump of the object's bytes.
    friend void PrintTo (const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class ReplyCases : public ::testing::TestWithParam<ReplyCase>
{
};

// The version comes from "latest", then from the platform's own field, then from "version"; a
// candidate that is empty or an object lets the next one have its turn, so
// {"latest":{"a":1},"version":"1.5"} gives 1.5. Fields are judged one by one: a page with plain
// http is dropped while the version 1.2 beside it stays. Text that is malformed or has no object
// at the top gives three empty strings.
TEST_P (ReplyCases, KeepsOnlyCheckedStrings)
{
    const auto& c = GetParam();
    const auto info = Checker::parseResponse (c.body, "Pruma", "1.0.0");
    // Product and version are the caller's own arguments and come back unchanged even when the
    // body is empty or malformed.
    EXPECT_EQ (info.product, "Pruma");
    EXPECT_EQ (info.version, "1.0.0");
    EXPECT_EQ (info.latest, c.latest);
    EXPECT_EQ (info.page, c.page);
    EXPECT_EQ (info.download, c.download);
    // Parsing does not stamp a time, not even for a good reply.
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
    ReplyCase { "empty",                              "", "", "", "" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

//==============================================================================
juce::String reply (const juce::String& extraMember) { return "{\"latest\":\"1.2\",\"x\":" + extraMember + "}"; }

// A text, the hazard that the scan must report for it, and the version that parseResponse must
// then give. In the rows, JsonHazard::none goes with "1.2" and each real hazard with an empty
// version.
struct HazardCase
{
    const char* name;
    juce::String json;
    JsonHazard hazard;
    juce::String latest;
    friend void PrintTo (const HazardCase& c, std::ostream* os) { *os << c.name; }
};

class JsonHazards : public ::testing::TestWithParam<HazardCase>
{
};

// Each text also goes the whole way through parseResponse: in the sanitizer build a text that slips
// past the check shows as a stack overflow, a read past the end or a signed overflow inside JUCE.
TEST_P (JsonHazards, AreFoundBeforeJuceParsesTheText)
{
    // The scan has to count levels exactly as JUCE will open them. In the row with stray closers,
    // 50 closing brackets come before 33 opening ones: a counter that went below zero would end at
    // -17 and miss the depth, so closers without an opener must not lower it. The 33 levels being
    // refused also means that maxReplyNesting is at most 32.
    const auto& c = GetParam();
    EXPECT_EQ (findJsonHazard (c.json, maxReplyNesting), c.hazard);
    // A hazard discards the whole text, not just the member that holds it: {"latest":"1.2","" :1}
    // has a good version, and still nothing is kept.
    EXPECT_EQ (Checker::parseResponse (c.json, "P", "1.0").latest, c.latest);
}

// Deep enough that recursion without a check would exhaust the stack. In the row that repeats [-],
// each group looks balanced, but JUCE takes the closing bracket as the digit after the sign, so
// each group leaves one level open and 100000 of them pile up.
const auto farTooDeep = 100000;

// clang-format off
INSTANTIATE_TEST_SUITE_P (Texts, JsonHazards, ::testing::Values (
    // Nesting: JUCE recurses once per level.
    HazardCase { "nesting_at_limit",                 reply (nested (maxReplyNesting - 1)),                   JsonHazard::none,    "1.2" },
    HazardCase { "nesting_over_limit",               reply (nested (maxReplyNesting)),                       JsonHazard::tooDeep, "" },
    HazardCase { "objects_over_limit",               juce::String::repeatedString ("{\"a\":", 33) + "1",     JsonHazard::tooDeep, "" },
    HazardCase { "far_too_deep",                     nested (farTooDeep * 2, "{\"latest\":\"1.2\"}"),        JsonHazard::tooDeep, "" },
    HazardCase { "stray_closers_hide_nothing",       juce::String::repeatedString ("]", 50) + nested (33),   JsonHazard::tooDeep, "" },
    // Strings: JUCE takes values in single quotes too, and a backslash takes the next character along.
    HazardCase { "single_quoted_then_16379_brackets", "['\"'," + juce::String::repeatedString ("[", 16379),  JsonHazard::tooDeep, "" },
    HazardCase { "brackets_in_double_quotes",        reply ("\"" + juce::String::repeatedString ("[{", 100) + "\""), JsonHazard::none, "1.2" },
    HazardCase { "brackets_in_single_quotes",        reply ("'" + juce::String::repeatedString ("[{", 100) + "'"),   JsonHazard::none, "1.2" },
    HazardCase { "escaped_single_quote",             reply ("'a\\'" + juce::String::repeatedString ("[", 40) + "'"), JsonHazard::none, "1.2" },
    HazardCase { "single_quote_in_double_quotes",    reply ("\"'\"," + juce::String::repeatedString ("[", 40)),      JsonHazard::tooDeep, "" },
    HazardCase { "empty_name",                       "{\"latest\":\"1.2\",\"\" :1}",                        JsonHazard::emptyName, "" },
    HazardCase { "empty_first_name",                 "{ \"\",\"latest\":\"1.2\"}",                          JsonHazard::emptyName, "" },
    HazardCase { "empty_string_value",               reply ("\"\""),                                       JsonHazard::none,    "1.2" },
    HazardCase { "escaped_quote_and_backslash",      "{\"a\\\"[[[[\":\"\\\\\",\"latest\":\"1.2\"}",           JsonHazard::none,    "1.2" },
    // A sign: JUCE takes whatever follows it as the first digit, so the text it reads is not the one written.
    HazardCase { "sign_swallows_closing_bracket",    "[" + juce::String::repeatedString ("[-],", farTooDeep), JsonHazard::signWithoutDigit, "" },
    HazardCase { "sign_swallows_quote",              "[-\"1," + juce::String::repeatedString ("[", farTooDeep), JsonHazard::signWithoutDigit, "" },
    HazardCase { "sign_at_the_end",                  "[-",                                                    JsonHazard::signWithoutDigit, "" },
    HazardCase { "sign_then_space_then_digit",       reply ("- 5"),                                           JsonHazard::none,    "1.2" },
    // Integer parts: JUCE adds them up in an int64, also before a fraction or an exponent.
    HazardCase { "nineteen_nines",                   "[9999999999999999999]",                                 JsonHazard::integerOverflow, "" },
    HazardCase { "int64_max",                        reply ("9223372036854775807"),                           JsonHazard::none,    "1.2" },
    HazardCase { "int64_max_plus_one",               reply ("9223372036854775808"),                           JsonHazard::integerOverflow, "" },
    HazardCase { "int64_min",                        "[-9223372036854775808]",                                JsonHazard::integerOverflow, "" },
    HazardCase { "leading_zeros_do_not_count",       reply ("0000000000000000000000009223372036854775807"),   JsonHazard::none,    "1.2" },
    HazardCase { "overflow_before_a_fraction",       "[99999999999999999999.5]",                              JsonHazard::integerOverflow, "" },
    HazardCase { "long_fraction",                    reply ("-0.12345678901234567890123456789"),              JsonHazard::none,    "1.2" },
    HazardCase { "digits_in_a_string",               reply ("\"99999999999999999999999\""),                   JsonHazard::none,    "1.2" },
    // Exponents: added up in an int, with one more per integer digit beyond the 18th.
    HazardCase { "ten_digit_exponent",               "[1e9999999999]",                                        JsonHazard::exponentOverflow, "" },
    HazardCase { "exponent_int_max",                 reply ("1e2147483647"),                                  JsonHazard::none,    "1.2" },
    HazardCase { "exponent_int_max_plus_one",        "[1E+2147483648]",                                       JsonHazard::exponentOverflow, "" },
    HazardCase { "exponent_and_a_dropped_digit",     "[1234567890123456789e2147483647]",                      JsonHazard::exponentOverflow, "" },
    HazardCase { "exponent_and_18_digits",           reply ("123456789012345678e2147483647"),                 JsonHazard::none,    "1.2" },
    HazardCase { "negative_exponent_int_max",        reply ("1.5e-2147483647"),                               JsonHazard::none,    "1.2" },
    HazardCase { "negative_exponent_beyond_int",     "[1e-2147483648]",                                       JsonHazard::exponentOverflow, "" },
    HazardCase { "exponent_leading_zeros",           reply ("1e-0000000000000000000005"),                     JsonHazard::none,    "1.2" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (JsonHazardInputs, TheSingleQuoteCaseFitsTheReadLimit)
{
    // Five characters and 16379 brackets make 16384 bytes, exactly the most that a body may have,
    // so this text can really arrive in a reply. A scan that knew only double quotes would take
    // the quoted " for the start of a string and skip all the brackets after it.
    const auto text = "['\"'," + juce::String::repeatedString ("[", 16379);
    EXPECT_EQ (text.getNumBytesAsUTF8(), static_cast<std::size_t> (Checker::maxBodyBytes));
}

TEST (ReplyText, OnlyNonEmptyUtf8BecomesText)
{
    EXPECT_EQ (replyText ("{}", 2), juce::String ("{}"));
    // The sizes count bytes, not characters: é takes two, which makes 10 for this text. The
    // expected value needs fromUTF8, because JUCE's plain constructor is meant for ASCII.
    EXPECT_EQ (replyText ("{\"a\":\"\xc3\xa9\"}", 10), juce::String::fromUTF8 ("{\"a\":\"\xc3\xa9\"}"));
    EXPECT_FALSE (replyText ("", 0).has_value());
    EXPECT_FALSE (replyText ("{\"a\":\"\xff\"}", 9).has_value());
    // The byte f0 announces a four-byte sequence, but the size ends the text after two of them;
    // the decoder must not read on past the size.
    EXPECT_FALSE (replyText ("[\"\xf0\x9f", 4).has_value()) << "a sequence cut off at the end";
}

// Whether latest, the version on offer, counts as newer than current, the one that is running.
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

// Parts are compared from the left, by value and not as text: 1.0.10 beats 1.0.9, and 1.010 beats
// 1.9 because 10 is more than 9. Missing parts count as zero, so 1.1 and 1.1.0 are equal and
// neither is newer. Parts may be longer than an integer type holds: 4294967297 is 2^32 + 1, which
// would wrap to 1 in 32 bits and look equal to the running version 1. An empty string on either
// side gives false.
TEST_P (VersionCases, ComparesPartByPart)
{
    EXPECT_EQ (isNewerVersion (GetParam().latest, GetParam().current), GetParam().newer);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Versions, VersionCases, ::testing::Values (
    VersionCase { "numeric_parts",          "1.0.10", "1.0.9",   true },
    VersionCase { "missing_parts_are_zero", "1.1",    "1.1.0",   false },
    VersionCase { "running_longer_by_zeros", "1.0",    "1.0.0.0", false },
    VersionCase { "running_longer_and_ahead", "1.1",    "1.1.0.1", false },
    VersionCase { "running_longer_behind",   "1.2",    "1.1.9",   true },
    VersionCase { "offered_longer_by_zeros", "1.0.0.0", "1.0.0",   false },
    VersionCase { "offered_longer_and_ahead", "1.1.0.1", "1.1",     true },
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
    // In minutes, indexed by the number of failures. The delay doubles up to 256 after 8 failures;
    // the next doubling would give 512, so it is held at 360, which is six hours.
    const std::int64_t expected[] = { 1, 2, 4, 8, 16, 32, 64, 128, 256, 360, 360, 360 };
    for (int n = 0; n < 12; ++n)
    {
        EXPECT_EQ (backOffDelayMs (n), expected[n] * minute) << "after " << n << " failures";
        // The spread is a quarter of the delay and stops growing with it: 15000 ms at first,
        // 5400000 ms at the cap.
        EXPECT_EQ (backOffSpreadMs (n), expected[n] * minute / 4) << "after " << n << " failures";
    }
    EXPECT_EQ (backOffDelayMs (maxCountedFailures), 21600000);
    // A count far beyond the table must still give the cap; doubling once per failure would have
    // overflowed long before.
    EXPECT_EQ (backOffDelayMs (1000000), 21600000);
}
} // namespace
