/*
 * Checks the two steps from a typed name to a file name: validatePresetName trims the name and
 * accepts or refuses it, and presetFileStem turns a name into a file stem. Tables of cases drive
 * each step alone, then one test chains them and looks at the resulting path. The stem function is
 * also given names the first step would refuse, such as ones with control or invalid bytes, so it
 * may not lean on validation having run.
 */
#include "presets/PresetNames.h"
#include "presets/PresetTokens.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using namespace tarnel::presets;

struct NameCase
{
    // Also becomes the test's name suffix, so it must be unique in its table and use only letters,
    // digits and underscores.
    const char* label;
    std::string raw;
    int code;
    std::string messageOrTrimmed; ///< the refusal's message, or the trimmed name when accepted
    // Prints the label in test output, where GoogleTest would otherwise dump the object's bytes.
    friend void PrintTo (const NameCase& c, std::ostream* os) { *os << c.label; }
};

std::string repeated (const std::string& unit, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += unit;
    return s;
}

const std::string control = "Preset names cannot contain control characters.";

class PresetNameRules : public ::testing::TestWithParam<NameCase>
{
};

// The order of the rules is part of the contract: 70 letters and a tab break two rules, and the
// control character is the one reported. Only spaces are trimmed, so a leading tab is refused.
// Length counts characters, not bytes: 64 two-byte letters are 128 bytes and pass, 65 plain
// letters do not.
TEST_P (PresetNameRules, AcceptOrRefuseWithTheFirstFailingRule)
{
    // Starts non-empty so that the refusal branch proves the function clears its output rather
    // than leaving it alone.
    std::string trimmed = "stale";
    const auto status = validatePresetName (GetParam().raw, trimmed);
    EXPECT_EQ (status.code, GetParam().code);
    if (GetParam().code == 0)
    {
        EXPECT_EQ (trimmed, GetParam().messageOrTrimmed);
        EXPECT_TRUE (status.message.empty());
    }
    else
    {
        EXPECT_EQ (status.message, GetParam().messageOrTrimmed);
        EXPECT_TRUE (trimmed.empty());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, PresetNameRules, ::testing::Values (
    NameCase { "plain", "Warm bus", 0, "Warm bus" },
    NameCase { "spaces_trimmed", "  Warm bus  ", 0, "Warm bus" },
    NameCase { "tab_is_not_trimmed", "\tWarm", 1, control },
    NameCase { "empty", "", 1, "A preset needs a name." },
    NameCase { "spaces_only", "    ", 1, "A preset needs a name." },
    NameCase { "line_feed", "Warm\nbus", 1, control },
    NameCase { "rtl_mark", "Warm\xE2\x80\x8F", 1, control },
    NameCase { "byte_order_mark", "\xEF\xBB\xBFWarm", 1, control },
    NameCase { "c1_control", "Warm\xC2\x85", 1, control },
    NameCase { "control_wins_over_length", repeated ("a", 70) + "\t", 1, control },
    NameCase { "sixty_four_two_byte_points", repeated ("\xC3\xA9", 64), 0, repeated ("\xC3\xA9", 64) },
    NameCase { "sixty_five_points", repeated ("a", 65), 1, "Preset names can be up to 64 characters." },
    NameCase { "full_stops_only", "...", 1, "Please use letters or numbers in the name." },
    NameCase { "full_stops_and_spaces", ". .", 0, ". ." },
    NameCase { "overlong_encoding", "a\xC0\x80", 1, "That name is not valid text." },
    NameCase { "encoded_surrogate", "a\xED\xA0\x80", 1, "That name is not valid text." },
    NameCase { "truncated_sequence", "a\xE2\x80", 1, "That name is not valid text." },
    NameCase { "above_unicode", "\xF4\x90\x80\x80", 1, "That name is not valid text." },
    NameCase { "four_byte_emoji", "Warm \xF0\x9F\x94\xA5", 0, "Warm \xF0\x9F\x94\xA5" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });
// clang-format on

struct StemCase
{
    const char* label;
    std::string name;
    std::string stem;
    friend void PrintTo (const StemCase& c, std::ostream* os) { *os << c.label; }
};

class PresetFileStems : public ::testing::TestWithParam<StemCase>
{
};

TEST_P (PresetFileStems, DeriveTheFileName) { EXPECT_EQ (presetFileStem (GetParam().name), GetParam().stem); }

// The tail of a shortened stem: the low 32 bits of the whole name's hash as 8 hex digits. With the
// hyphen it takes 9 bytes, which leaves 87 of the 96 for the name. Two-byte letters stop at 43, or
// 86 bytes, as an 87th byte would split one. A space at the end of the 87 is dropped before the
// hyphen.
std::string hash8 (const std::string& name) { return toHex (presetHash (name) & 0xFFFFFFFFu, 8); }

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, PresetFileStems, ::testing::Values (
    StemCase { "plain", "Warm bus", "Warm bus" },
    StemCase { "slash", "A/B", "A_B" },
    StemCase { "backslash", "A\\B", "A_B" },
    StemCase { "all_nine_forbidden", "a\"*/:<>?\\|b", "a_________b" },
    StemCase { "control_byte", "a\x01" "b", "a_b" },
    StemCase { "invalid_byte", "a\xFF" "b", "a_b" },
    StemCase { "leading_full_stop", ".hidden", "_hidden" },
    StemCase { "dot_dot_prefix", "..a", "_.a" },
    StemCase { "dot_space_dot", ". .", "_" },
    StemCase { "trailing_dots_and_spaces", "Warm. . ", "Warm" },
    StemCase { "con", "CON", "_CON" },
    StemCase { "com1", "Com1", "_Com1" },
    StemCase { "lpt_superscript", "LPT\xC2\xB9", "_LPT\xC2\xB9" },
    StemCase { "nul_with_extension", "nul.backup", "_nul.backup" },
    StemCase { "aux", "aux", "_aux" },
    StemCase { "com10_is_fine", "COM10", "COM10" },
    StemCase { "console_is_fine", "console", "console" },
    StemCase { "exactly_96_bytes", std::string (96, 'a'), std::string (96, 'a') },
    StemCase { "97_bytes_cut", std::string (97, 'a'), std::string (87, 'a') + "-" + hash8 (std::string (97, 'a')) },
    StemCase { "cut_at_character_boundary", repeated ("\xC3\xA9", 50), repeated ("\xC3\xA9", 43) + "-" + hash8 (repeated ("\xC3\xA9", 50)) },
    StemCase { "cut_then_trailing_space_removed", std::string (86, 'a') + " " + std::string (20, 'b'),
               std::string (86, 'a') + "-" + hash8 (std::string (86, 'a') + " " + std::string (20, 'b')) }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });
// clang-format on

TEST (PresetFileStem, LongNamesSharingTheirStartGetDifferentStems)
{
    const auto a = std::string (90, 'x') + "one";
    const auto b = std::string (90, 'x') + "two";
    EXPECT_NE (presetFileStem (a), presetFileStem (b));
    EXPECT_LE (presetFileStem (a).size(), 96u);
}

TEST (PresetFileStem, NoAcceptedNameLeavesThePresetFolder)
{
    const std::filesystem::path folder = "/presets/Pruma Saturator";
    for (const std::string name :
         { "..", "../x", "a/../../b", "/etc/passwd", "\\..\\x", ". .", ".", "...x", "..\\..", "~/x", "a/./b",
           "..."
           "/"
           "..",
           " ../ " })
    {
        std::string trimmed;
        // Only accepted names go on to become files. Here ".." and "." are refused as full stops
        // only, while "../x" goes on.
        if (! validatePresetName (name, trimmed).isOk())
            continue;
        const auto stem = presetFileStem (trimmed);
        EXPECT_EQ (stem.find_first_of ("/\\"), std::string::npos) << name;
        // Normalising folds any ".." part, so a stem that climbed out of the folder would show up
        // as a different parent.
        const auto path = (folder / (stem + std::string (presetExtension))).lexically_normal();
        EXPECT_EQ (path.parent_path(), folder) << name;
        EXPECT_EQ (path.filename().string().front() == '.', false) << name;
    }
}

TEST (PresetExtension, NeedsAStemAndIgnoresLetterCase)
{
    EXPECT_TRUE (hasPresetExtension ("a.tnpreset"));
    EXPECT_TRUE (hasPresetExtension ("Warm.TNPRESET"));
    EXPECT_FALSE (hasPresetExtension (".tnpreset"));
    EXPECT_FALSE (hasPresetExtension ("Warm"));
    // A name shaped like the temporary files written beside a preset does not count, so one left
    // behind is not taken for a preset.
    EXPECT_FALSE (hasPresetExtension ("Warm.tnpreset.tmp-1-0"));
    EXPECT_EQ (asciiLower ("AbC\xC3\x89Z"), "abc\xC3\x89z");
}
} // namespace
