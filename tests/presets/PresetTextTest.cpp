/*
 * Pins down the preset text format from both sides: what the writer emits, what the reader
 * accepts, and the code and message of each refusal. Two literal texts are the starting points,
 * one complete and one without its end line. The damaged cases edit the second and mostly hash it
 * again through withEndLine, so the edit itself has to be noticed and not just a stale hash.
 * Refusal tables feed parameterised tests that fill the output beforehand and then require it to
 * be cleared. Round trips join writer and reader, so a limit moved on one side shows up on the
 * other.
 */
#include "PresetTestSupport.h"
#include "presets/PresetText.h"
#include "presets/PresetTokens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
using namespace tarnel::presets;

// Gives the raw bits for comparison, because == treats 0.0f and -0.0f as equal and would let a
// lost sign through. memcpy is a well-defined way to read them; 0.5f gives 0x3f000000, the digits
// a preset stores.
std::uint32_t bitsOf (float v)
{
    std::uint32_t b = 0;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

// The reverse of bitsOf, for values without a handy literal: 0x007fffff is the largest subnormal
// float.
float floatOf (std::uint32_t b)
{
    float v = 0;
    std::memcpy (&v, &b, sizeof v);
    return v;
}

// The refusal tests start from a filled preset, so a true result there shows that the refused
// parse cleared all four fields.
bool isEmptyPreset (const PresetData& p)
{
    return p.product.empty() && p.name.empty() && p.params.empty() && p.extras.empty();
}

// Completes a body with a valid end line. The hash covers every byte before "end ", the last line
// feed included. The line is 4 + 16 + 1 = 21 bytes long, a number the size test below relies on.
std::string withEndLine (const std::string& body) { return body + "end " + toHex (presetHash (body), 16) + "\n"; }

// The end line is a literal and not computed, so a change to the hash or the layout cannot alter
// both sides of the comparison at once.
const std::string oneParamPreset =
    "TARNEL-PRESET 1\nproduct Prm1\nname Warm bus\nparams 1\np drive 3f000000\nextras 0\nend aa40aefccccfc768\n";

// Literal check values matter because withEndLine uses the same hash function and would follow
// along if its result changed. toHex pads with zeros up to the width and, when the number is
// wider, keeps its low digits: 0x123456789 at width 4 becomes 6789.
TEST (PresetHash, MatchesItsCheckValues)
{
    EXPECT_EQ (toHex (presetHash (""), 16), "14650fb0739d0383");
    EXPECT_EQ (toHex (presetHash ("abc"), 16), "e16801510db89efd");
    EXPECT_EQ (toHex (0xABCull, 8), "00000abc");
    EXPECT_EQ (toHex (0x123456789ull, 4), "6789");
}

TEST (PresetHex, ParsesOnlyOneToSixteenLowerCaseDigits)
{
    std::uint64_t v = 7;
    EXPECT_TRUE (parseHex ("ffffffffffffffff", v));
    EXPECT_EQ (v, ~0ull);
    EXPECT_TRUE (parseHex ("0", v));
    EXPECT_EQ (v, 0u);
    // The last success left 0 here, so a known other value goes in to show that a failed parse
    // leaves its output alone. The list covers no digits, an upper-case digit, a prefix, seventeen
    // digits, a leading space and a letter past f.
    v = 7;
    for (const char* bad : { "", "A", "0x1", "1ffffffffffffffff", " 1", "g" })
    {
        EXPECT_FALSE (parseHex (bad, v)) << bad;
        EXPECT_EQ (v, 7u) << "output touched by " << bad;
    }
}

// Each length rule is tested one character past its limit: 17 for a product code, 65 for an extra
// key, 129 for a parameter id. The character sets differ too: a full stop is fine in an extra key
// but not in a product code, and an id takes marks such as ! and ~ but no space and no UTF-8
// bytes.
TEST (PresetTokens, FollowTheirCharacterRules)
{
    EXPECT_TRUE (isProductCodeToken ("Prm1-_x"));
    EXPECT_FALSE (isProductCodeToken ("Prm.1"));
    EXPECT_FALSE (isProductCodeToken (std::string (17, 'a')));
    EXPECT_TRUE (isExtraKeyToken ("look.colour"));
    EXPECT_FALSE (isExtraKeyToken ("a b"));
    EXPECT_FALSE (isExtraKeyToken (std::string (65, 'k')));
    EXPECT_TRUE (isParameterIdToken ("!~drive"));
    EXPECT_TRUE (isParameterIdToken (std::string (128, 'p')));
    EXPECT_FALSE (isParameterIdToken (std::string (129, 'p')));
    EXPECT_FALSE (isParameterIdToken ("dr ive"));
    EXPECT_FALSE (isParameterIdToken ("caf\xC3\xA9"));
}

TEST (ExtraEscapes, AcceptOnlyTheFourForms)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char> (b);
    std::string decoded;
    ASSERT_TRUE (unescapeExtraValue (escapeExtraValue (all), decoded));
    EXPECT_EQ (decoded, all);
    // The backslash is doubled, line feed and carriage return have short forms, and 0x01 and 0x7f
    // become \x with two lower-case digits. The two UTF-8 bytes at the end pass through unchanged.
    EXPECT_EQ (escapeExtraValue ("a\\b\nc\rd\x01\x7f\xC3\xA9"), "a\\\\b\\nc\\rd\\x01\\x7f\xC3\xA9");

    for (const char* bad : { "\\", "a\\t", "\\x4", "\\x4G", "\\x4F", "\\u0041" })
        EXPECT_FALSE (unescapeExtraValue (bad, decoded)) << bad;

    // The limit is 524288 bytes of value. The last case is already at the limit and its escape
    // adds one more byte once decoded, so it has to fail too.
    EXPECT_TRUE (unescapeExtraValue (std::string (524288, 'v'), decoded));
    EXPECT_FALSE (unescapeExtraValue (std::string (524289, 'v'), decoded));
    EXPECT_FALSE (unescapeExtraValue (std::string (524288, 'v') + "\\n", decoded));
}

TEST (PresetWriter, WritesAOneParameterPresetByteForByte)
{
    PresetData preset { "Prm1", "Warm bus", { { "drive", 0.5f } }, {} };
    std::string text;
    ASSERT_EQ (writePresetText (preset, text).code, 0);
    EXPECT_EQ (text, oneParamPreset);
}

TEST (PresetWriter, RoundTripKeepsEveryBitAndByte)
{
    // Values that a decimal format or a == comparison could lose: both zeros, subnormals and the
    // extremes of the range. Some lie outside 0 to 1, and the format keeps those as they are.
    const float values[] = { 0.0f,
                             -0.0f,
                             0.5f,
                             1.0f,
                             1.5f,
                             -0.25f,
                             std::numeric_limits<float>::denorm_min(),
                             floatOf (0x007fffffu),
                             std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::lowest(),
                             std::numeric_limits<float>::min() };
    PresetData preset;
    preset.product = "Prm1";
    preset.name = "Caf\xC3\xA9 \xE2\x80\x94 late night";
    for (std::size_t i = 0; i < std::size (values); ++i)
        preset.params.push_back ({ "p" + std::to_string (i), values[i] });
    // This includes line feed, NUL and backslash, which would break the line format if they were
    // written raw.
    std::string everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += static_cast<char> (b);
    // The extras reach the edges: every byte value, an empty value, one at the 524288-byte limit,
    // and one where each byte doubles when escaped, from 1000 to 2000.
    preset.extras = { { "all.bytes", everyByte },
                      { "empty", "" },
                      { "big", std::string (524288, 'v') },
                      { "escapes", std::string (1000, '\\') } };

    std::string text;
    ASSERT_EQ (writePresetText (preset, text).code, 0);
    PresetData read;
    ASSERT_EQ (parsePresetText (text, "Prm1", read).code, 0);

    EXPECT_EQ (read.product, preset.product);
    EXPECT_EQ (read.name, preset.name);
    // Asserted before the loop because the loop indexes both lists by position, which also shows
    // that the order is kept.
    ASSERT_EQ (read.params.size(), preset.params.size());
    for (std::size_t i = 0; i < preset.params.size(); ++i)
    {
        EXPECT_EQ (read.params[i].id, preset.params[i].id);
        EXPECT_EQ (bitsOf (read.params[i].value), bitsOf (preset.params[i].value)) << preset.params[i].id;
    }
    ASSERT_EQ (read.extras.size(), preset.extras.size());
    for (std::size_t i = 0; i < preset.extras.size(); ++i)
    {
        EXPECT_EQ (read.extras[i].key, preset.extras[i].key);
        EXPECT_EQ (read.extras[i].value, preset.extras[i].value);
    }
}

struct WriteRefusal
{
    // Becomes the last part of the test's name, so gtest needs it to be unique in the table and
    // made of letters, digits and underscores.
    const char* name;
    PresetData preset;
    int code;
    std::string message;
    // gtest finds this by argument-dependent lookup; without it a failing case would be printed as
    // the raw bytes of the object.
    friend void PrintTo (const WriteRefusal& c, std::ostream* os) { *os << c.name; }
};

// Valid as it stands, so each refusal in the table comes from the one change made to it.
PresetData basePreset() { return { "Prm1", "Warm", { { "drive", 0.5f }, { "tone", 0.25f } }, { { "look", "red" } } }; }

// Applies one edit to a new copy of basePreset, which keeps the rows independent of one another.
template <typename Change>
PresetData changed (Change change)
{
    auto p = basePreset();
    change (p);
    return p;
}

// Where an entry is at fault the message names its id or key, so it depends on which entry was
// changed: a bad value in params[0] reports drive, one in params[1] reports tone.
std::vector<WriteRefusal> writeRefusals()
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        { "empty_product", changed ([] (PresetData& p) { p.product = ""; }), 8, "Bad product code." },
        { "product_with_full_stop", changed ([] (PresetData& p) { p.product = "Prm.1"; }), 8, "Bad product code." },
        { "spaces_only_name", changed ([] (PresetData& p) { p.name = "   "; }), 1, "A preset needs a name." },
        { "untrimmed_name", changed ([] (PresetData& p) { p.name = " Warm"; }), 1,
          "The name must be trimmed before saving." },
        { "too_many_params",
          changed (
              [] (PresetData& p) {
                  // All 4097 entries share one id, so the expected message also shows that the
                  // count is judged before duplicates are. 4096 is the highest count accepted.
                  p.params.assign (4097, { "x", 0.0f });
              }),
          7, "Too many settings to save." },
        { "too_many_extras",
          changed (
              [] (PresetData& p) {
                  // Again one past the limit, which is 16, and again with equal keys.
                  p.extras.assign (17, { "k", "" });
              }),
          7, "Too many settings to save." },
        { "id_with_space", changed ([] (PresetData& p) { p.params[1].id = "to ne"; }), 8,
          "A parameter could not be saved: to ne" },
        { "infinite_value", changed ([=] (PresetData& p) { p.params[0].value = inf; }), 8,
          "A parameter could not be saved: drive" },
        { "nan_value", changed ([=] (PresetData& p) { p.params[1].value = nan; }), 8,
          "A parameter could not be saved: tone" },
        { "duplicate_id",
          changed (
              [] (PresetData& p) {
                  // The value differs from the first drive, but the id alone decides what is a
                  // duplicate.
                  p.params.push_back ({ "drive", 0.1f });
              }),
          8, "A parameter could not be saved: drive" },
        { "bad_extra_key", changed ([] (PresetData& p) { p.extras[0].key = "lo ok"; }), 7,
          "An extra could not be saved: lo ok" },
        { "extra_too_long", changed ([] (PresetData& p) { p.extras[0].value.assign (524289, 'v'); }), 7,
          "An extra could not be saved: look" },
        { "duplicate_extra_key",
          changed (
              [] (PresetData& p) {
                  p.extras.push_back ({ "look", "blue" });
              }),
          7, "An extra could not be saved: look" },
    };
}

class PresetWriterRefusals : public ::testing::TestWithParam<WriteRefusal>
{
};

TEST_P (PresetWriterRefusals, RefusesWithItsMessageAndWritesNothing)
{
    // Filled beforehand, so the last check shows that the writer cleared it and not that it was
    // empty from the start.
    std::string text = "stale";
    const auto status = writePresetText (GetParam().preset, text);
    EXPECT_EQ (status.code, GetParam().code);
    EXPECT_EQ (status.message, GetParam().message);
    EXPECT_TRUE (text.empty());
}

INSTANTIATE_TEST_SUITE_P (Cases, PresetWriterRefusals, ::testing::ValuesIn (writeRefusals()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (PresetWriter, SizeLimitFallsExactlyAtTheEndLineReserve)
{
    // Two extras of up to 512 KiB; the second one's length puts the text before the end line at the limit.
    PresetData preset { "Prm1", "Big", {}, { { "a", std::string (524288, 'a') }, { "b", "" } } };
    std::string text;
    ASSERT_EQ (writePresetText (preset, text).code, 0);
    // Takes off the 21-byte end line, which leaves the size of the body with an empty second
    // extra.
    const auto bodyWithoutB = text.size() - 21;
    // Brings the body to exactly 1048544 bytes, 32 short of 1 MiB. The fill stays below the 524288
    // bytes one extra may hold, so the limit being met is that of the whole text and not of the
    // extra.
    preset.extras[1].value.assign (1048544 - bodyWithoutB, 'b');

    ASSERT_EQ (writePresetText (preset, text).code, 0);
    // 1048544 + 21 = 1048565, so the longest text the writer makes is 11 bytes under what the
    // reader takes.
    EXPECT_EQ (text.size(), 1048565u);
    PresetData read;
    EXPECT_EQ (parsePresetText (text, "Prm1", read).code, 0);

    // One more byte makes the body 1048545 bytes long. The save is refused and the text of the
    // earlier success is cleared.
    preset.extras[1].value += 'b';
    const auto status = writePresetText (preset, text);
    EXPECT_EQ (status.code, 7);
    EXPECT_EQ (status.message, "The preset is too large to save.");
    EXPECT_TRUE (text.empty());
}

// A valid body (lines before the end line) that damaged-file cases change.
const std::string validBody = "TARNEL-PRESET 1\nproduct Prm1\nname Warm\nparams 2\np drive 3f000000\np tone 3e800000\n"
                              "extras 1\nx look red\n";

// Changes the first match and no other, so the pattern has to lead to the intended line. A pattern
// that is not found fails the test instead of handing the text on unnoticed. EXPECT is used
// because ASSERT cannot return from a function that has a result.
std::string replaced (const std::string& text, const std::string& from, const std::string& to)
{
    auto copy = text;
    const auto at = copy.find (from);
    EXPECT_NE (at, std::string::npos) << from;
    if (at != std::string::npos)
        copy.replace (at, from.size(), to);
    return copy;
}

struct DamagedFile
{
    const char* name;
    // The whole file as the reader gets it, with an end line where the case has one.
    std::string text;
    int code;
    std::string message;
    friend void PrintTo (const DamagedFile& c, std::ostream* os) { *os << c.name; }
};

const std::string damagedMessage = "The preset file is damaged.";
const std::string notPresetMessage = "This is not a Tarnel preset.";

std::vector<DamagedFile> damagedFiles()
{
    // Edits the body and then hashes the result, so the end line is right and the refusal has to
    // come from the edit.
    const auto rehashed = [] (const std::string& from, const std::string& to)
    { return withEndLine (replaced (validBody, from, to)); };
    // Cases that edit this text directly keep the old hash. In crlf_line_ends just the first line
    // feed changes, because replaced stops at the first match.
    const auto good = withEndLine (validBody);
    // A bad header line gets the message for a foreign file, a higher version and another product
    // have their own, and faults in later lines count as damage. The version and the counts may
    // have up to six digits. The nul_byte text is given its length of 10, since a plain literal
    // would end at the NUL. In wrong_hash the added 0 keeps the number the same but makes it
    // seventeen digits long.
    return {
        { "empty_file", "", 8, notPresetMessage },
        { "wrong_header", rehashed ("TARNEL-PRESET", "TARNEL-PRESEt"), 8, notPresetMessage },
        { "header_without_version", rehashed ("TARNEL-PRESET 1", "TARNEL-PRESET "), 8, notPresetMessage },
        { "version_zero", rehashed ("PRESET 1", "PRESET 0"), 8, notPresetMessage },
        { "version_of_seven_digits", rehashed ("PRESET 1", "PRESET 0000001"), 8, notPresetMessage },
        { "version_with_sign", rehashed ("PRESET 1", "PRESET +1"), 8, notPresetMessage },
        { "newer_version", rehashed ("PRESET 1", "PRESET 2"), 10,
          "This preset was saved by a newer version of the plugin." },
        { "wrong_product", rehashed ("Prm1", "Prm2"), 9, "This preset belongs to a different plugin." },
        { "product_with_full_stop", rehashed ("Prm1", "Prm.1"), 8, damagedMessage },
        { "missing_product_line", rehashed ("product Prm1\n", ""), 8, damagedMessage },
        { "untrimmed_name", rehashed ("name Warm", "name  Warm"), 8, damagedMessage },
        { "invalid_utf8_in_name", rehashed ("name Warm", "name W\xC3\x28rm"), 8, damagedMessage },
        { "overlong_utf8_in_name", rehashed ("name Warm", "name W\xC0\x80rm"), 8, damagedMessage },
        { "control_character_in_name", rehashed ("name Warm", "name Wa\x1brm"), 8, damagedMessage },
        { "crlf_line_ends", replaced (good, "\n", "\r\n"), 8, damagedMessage },
        { "crlf_everywhere_rehashed",
          []
          {
              // Here each line of the body ends in CR LF and the hash agrees with that, so the
              // carriage returns themselves must be what is refused.
              std::string crlf;
              for (const char c : validBody)
                  crlf += c == '\n' ? std::string ("\r\n") : std::string (1, c);
              return withEndLine (crlf);
          }(),
          8, damagedMessage },
        { "nul_byte", rehashed ("x look red", std::string ("x look r\0d", 10)), 8, damagedMessage },
        { "duplicate_parameter_id", rehashed ("p tone", "p drive"), 8, damagedMessage },
        { "duplicate_extra_key", rehashed ("extras 1\nx look red\n", "extras 2\nx look red\nx look blue\n"), 8,
          damagedMessage },
        { "unknown_line", rehashed ("extras 1", "colour red\nextras 1"), 8, damagedMessage },
        { "unknown_extra_line_kind", rehashed ("x look", "y look"), 8, damagedMessage },
        { "param_count_too_high", rehashed ("params 2", "params 4097"), 8, damagedMessage },
        { "param_count_of_seven_digits", rehashed ("params 2", "params 0000002"), 8, damagedMessage },
        { "param_count_short", rehashed ("params 2", "params 3"), 8, damagedMessage },
        { "extra_count_too_high", rehashed ("extras 1", "extras 17"), 8, damagedMessage },
        { "upper_case_param_hex", rehashed ("3f000000", "3F000000"), 8, damagedMessage },
        { "param_hex_of_seven_digits", rehashed ("3f000000", "3f00000"), 8, damagedMessage },
        { "param_without_value", rehashed ("p tone 3e800000", "p tone"), 8, damagedMessage },
        { "param_with_two_spaces", rehashed ("p tone 3e800000", "p tone  3e800000"), 8, damagedMessage },
        { "infinite_param", rehashed ("3f000000", "7f800000"), 8, damagedMessage },
        { "nan_param", rehashed ("3f000000", "7fc00000"), 8, damagedMessage },
        { "bad_escape", rehashed ("x look red", "x look r\\ed"), 8, damagedMessage },
        { "extra_without_space", rehashed ("x look red", "x look"), 8, damagedMessage },
        { "extra_value_too_long", rehashed ("x look red", "x look " + std::string (524289, 'v')), 8, damagedMessage },
        { "missing_end_line", validBody, 8, damagedMessage },
        { "wrong_hash", replaced (good, "end ", "end 0"), 8, damagedMessage },
        { "hash_of_other_text", validBody + "end 0000000000000000\n", 8, damagedMessage },
        { "upper_case_hash",
          validBody + "end " +
              []
              {
                  // The number stays the same, so this shows that the end line takes lower-case
                  // digits alone. The cast to unsigned char is needed because toupper is undefined
                  // for negative values other than EOF.
                  auto hex = toHex (presetHash (validBody), 16);
                  for (auto& c : hex)
                      c = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));
                  return hex;
              }()
              + "\n",
          8, damagedMessage },
        { "end_line_without_line_feed", good.substr (0, good.size() - 1), 8, damagedMessage },
        { "line_feed_after_end_line", good + "\n", 8, damagedMessage },
        { "too_large", good + std::string (1048577 - good.size(), 'x'), 7, "That file is too large to be a preset." },
    };
}

class PresetReaderRefusals : public ::testing::TestWithParam<DamagedFile>
{
};

TEST_P (PresetReaderRefusals, RefusesWithItsMessageAndLoadsNothing)
{
    // A filled preset goes in, so finding it empty shows that a refused file leaves neither a
    // partial result nor an earlier one.
    PresetData out = basePreset();
    const auto status = parsePresetText (GetParam().text, "Prm1", out);
    EXPECT_EQ (status.code, GetParam().code);
    EXPECT_EQ (status.message, GetParam().message);
    EXPECT_TRUE (isEmptyPreset (out));
}

INSTANTIATE_TEST_SUITE_P (Cases, PresetReaderRefusals, ::testing::ValuesIn (damagedFiles()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (PresetReader, AcceptsWhatTheFormatAllows)
{
    PresetData out;
    // Leading zeros are accepted up to six digits; the seven digits of 0000001 are among the
    // damaged files.
    ASSERT_EQ (parsePresetText (withEndLine (replaced (validBody, "PRESET 1", "PRESET 0001")), "Prm1", out).code, 0);
    ASSERT_EQ (parsePresetText (withEndLine (replaced (validBody, "PRESET 1", "PRESET 000001")), "Prm1", out).code, 0);
    // Six digits still read as a version, so this counts as a newer format, code 10, and not as a
    // foreign file.
    EXPECT_EQ (parsePresetText (withEndLine (replaced (validBody, "PRESET 1", "PRESET 999999")), "Prm1", out).code, 10);
    ASSERT_EQ (parsePresetText (
                   withEndLine (replaced (replaced (validBody, "params 2", "params 000002"), "extras 1", "extras 01")),
                   "Prm1", out)
                   .code,
               0);
    ASSERT_EQ (
        parsePresetText (withEndLine ("TARNEL-PRESET 1\nproduct Prm1\nname n\nparams 0\nextras 0\n"), "Prm1", out).code,
        0);
    EXPECT_TRUE (out.params.empty());

    // Ids differing only in case are different ids; an out-of-range value is kept for the loader to clamp.
    ASSERT_EQ (
        parsePresetText (withEndLine (replaced (replaced (validBody, "p tone", "p Drive"), "3e800000", "3fc00000")),
                         "Prm1", out)
            .code,
        0);
    // Asserted because the next lines index into the list.
    ASSERT_EQ (out.params.size(), 2u);
    EXPECT_EQ (out.params[1].id, "Drive");
    EXPECT_EQ (out.params[1].value, 1.5f);
    EXPECT_EQ (out.extras[0].value, "red");
}

// Every limit of the format reached exactly: the writer must take it and the reader must take it back.
TEST (PresetWriter, RoundTripsEveryLimitReachedExactly)
{
    PresetData preset;
    preset.product = std::string (16, 'P');
    // Each of the 64 characters takes four bytes in UTF-8, 256 in all, so the limit on names has
    // to count characters and not bytes.
    for (int i = 0; i < 64; ++i)
        preset.name += "\xF0\x9F\x94\xA5";
    // The number makes each id distinct, and the first is padded to 1 + 127 = 128 characters, the
    // longest an id may be.
    for (int i = 0; i < 4096; ++i)
        preset.params.push_back ({ std::to_string (i) + std::string (i == 0 ? 127 : 0, '~'), 0.5f });
    // 63 + 1 characters reach the key limit of 64, and the last letter, a to p, keeps the sixteen
    // keys distinct.
    for (int i = 0; i < 16; ++i)
        preset.extras.push_back ({ std::string (63, 'k') + static_cast<char> ('a' + i), "v" });

    std::string text;
    const auto written = writePresetText (preset, text);
    ASSERT_EQ (written.code, 0) << written.message;
    PresetData read;
    const auto status = parsePresetText (text, preset.product, read);
    ASSERT_EQ (status.code, 0) << status.message;
    EXPECT_EQ (read.name, preset.name);
    EXPECT_EQ (read.params.size(), 4096u);
    EXPECT_EQ (read.params[0].id.size(), 128u);
    EXPECT_EQ (read.extras.size(), 16u);
}

// A file of exactly 1 MiB is a preset; one byte more is too large, whatever it holds.
TEST (PresetReader, TakesAFileOfExactlyTheSizeLimit)
{
    using tarnel::test::presetTextOfSize;
    PresetData out;
    // Checks the helper first, since a miscount there would move the limit under test.
    ASSERT_EQ (presetTextOfSize (1048576).size(), 1048576u);
    EXPECT_EQ (parsePresetText (presetTextOfSize (1048576), "Prm1", out).code, 0);
    const auto status = parsePresetText (presetTextOfSize (1048577), "Prm1", out);
    EXPECT_EQ (status.code, 7);
    EXPECT_EQ (status.message, "That file is too large to be a preset.");
}

TEST (PresetReader, RefusesEveryChangedByteAndEveryTruncation)
{
    const auto good = withEndLine (validBody);
    PresetData out;
    // The undamaged text has to load, or the refusals below would prove nothing.
    ASSERT_EQ (parsePresetText (good, "Prm1", out).code, 0);

    for (std::size_t i = 0; i < good.size(); ++i)
    {
        for (const unsigned flip : { 0x01u, 0x20u, 0x80u })
        {
            auto damaged = good;
            damaged[i] = static_cast<char> (static_cast<unsigned char> (damaged[i]) ^ flip);
            // Filled again on each pass, because the previous refusal emptied it.
            out = basePreset();
            EXPECT_NE (parsePresetText (damaged, "Prm1", out).code, 0) << "byte " << i << " flip " << flip;
            EXPECT_TRUE (isEmptyPreset (out));
        }
    }

    // Runs from the empty file up to the text that lacks just its final line feed.
    for (std::size_t length = 0; length < good.size(); ++length)
    {
        out = basePreset();
        EXPECT_NE (parsePresetText (good.substr (0, length), "Prm1", out).code, 0) << "cut at " << length;
        EXPECT_TRUE (isEmptyPreset (out));
    }
}

TEST (PresetHeaderReader, ReadsTheHeaderAndLeavesThePositionAfterTheName)
{
    std::size_t position = 0;
    std::string product, name;
    ASSERT_EQ (readPresetHeader (oneParamPreset, position, product, name).code, 0);
    EXPECT_EQ (product, "Prm1");
    EXPECT_EQ (name, "Warm bus");
    // The position is just past the name's line feed, so a caller can go on reading at the params
    // line.
    EXPECT_EQ (oneParamPreset.substr (position, 9), "params 1\n");

    // The header alone suffices; the body is not looked at.
    position = 0;
    // Another product is accepted here: the function takes no expected code and simply reports the
    // one it finds.
    EXPECT_EQ (readPresetHeader ("TARNEL-PRESET 1\nproduct Other\nname X\ngarbage", position, product, name).code, 0);
    EXPECT_EQ (product, "Other");
    position = 0;
    // Without its line feed the name line is incomplete, so the header is refused.
    EXPECT_EQ (readPresetHeader ("TARNEL-PRESET 1\nproduct Prm1\nname X", position, product, name).code, 8);
}
} // namespace
