/*
 * Checks that a saved state restores to the same parameter values, editor size and shown preset,
 * and that a state the processor refuses leaves what it held as it was. States come either from
 * saveState on a configured processor or from XML text that wrap() puts behind a hand-made header.
 * Table rows hold functions that build one blob each, and parameterised tests feed it to
 * restoreState. Observed takes a copy of the processor before and after, and stateRestoreCount
 * tells an accepted restore from an ignored one.
 */
#include "engine/PrumaAudioProcessor.h"
#include "support/StateBlob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

using pruma::test::restoreState;
using pruma::test::saveState;

namespace
{
// Observed stores its values in this order and the round trip loops over it, so a parameter left
// out here is compared by neither.
const char* const allIds[] = { "drive", "tone", "mix", "output", "incal", "auto", "power" };

// Takes the value in the parameter's own units, such as 77.7 for drive, and maps it to the 0 to 1
// range that setValueNotifyingHost expects. The id must exist: getParameter returns null for an
// unknown one, and the result is used unchecked.
void setValue (PrumaAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Reads the atomic that holds the value in the parameter's own units, so it compares directly with
// what setValue was given.
float valueOf (const PrumaAudioProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

// JUCE's binary XML wrapping, written by hand so a test can damage any part of it.
juce::MemoryBlock wrap (const std::string& text, int lengthField)
{
    // The layout is four bytes of magic, four bytes of length, the text and one closing zero byte.
    // The length is a separate argument so that a row can declare 0 or 40 for a text of another
    // size.
    juce::MemoryBlock block;
    // Both header fields are stored little-endian on every machine, so the magic comes out as 56
    // 43 32 21, the same four bytes the invalid_utf8 row spells out by hand.
    const auto magic = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (0x21324356));
    const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (lengthField));
    block.append (&magic, 4);
    block.append (&length, 4);
    block.append (text.data(), text.size());
    block.append ("", 1);
    return block;
}

// The honest length counts the closing zero: "drive=50" has 8 characters, so the field says 9 and
// the whole block is 4 + 4 + 8 + 1 = 17 bytes.
juce::MemoryBlock wrap (const std::string& text) { return wrap (text, static_cast<int> (text.size()) + 1); }

// The drive value is text, not a number, so that a row can write "nan" or "-inf" in its place.
// With the defaults and a plain number the state is accepted, so a row that changes one argument
// is refused for that change alone.
std::string stateXml (const char* driveValue, const char* root = "PRUMA", int version = 1)
{
    return std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + root + " stateVersion=\""
           + std::to_string (version) + "\" editorW=\"640\" editorH=\"400\" tnrlShownPreset=\"4\">"
           + "<PARAMETERS><PARAM id=\"drive\" value=\"" + driveValue + "\"/><PARAM id=\"mix\" value=\"50\"/>"
           + "</PARAMETERS></" + root + ">";
}

/** Everything a restore may touch, to compare before and after. */
struct Observed
{
    std::vector<float> values;
    // The restore counter belongs to the comparison: a state that was accepted but happened to
    // carry the same values would otherwise look as if it had been ignored.
    int width, height, startingPoint, restores;
    juce::String userPreset;

    static Observed of (const PrumaAudioProcessor& p)
    {
        Observed o;
        for (auto* id : allIds)
            o.values.push_back (valueOf (p, id));
        // One read serves both preset fields, so the starting point and the user preset name
        // belong to the same moment.
        const auto shown = p.shownPreset.read();
        o.width = p.editorWidth.load();
        o.height = p.editorHeight.load();
        o.startingPoint = shown.startingPoint;
        o.userPreset = shown.userPreset;
        o.restores = p.stateRestoreCount.load();
        return o;
    }

    // Values are compared exactly, without a tolerance. A NaN that found its way into a parameter
    // equals nothing, itself included, so it makes the comparison fail.
    bool operator== (const Observed& other) const
    {
        return values == other.values && width == other.width && height == other.height
               && startingPoint == other.startingPoint && userPreset == other.userPreset && restores == other.restores;
    }
};

// Moves each id in allIds. Drive 77.7 and mix 42 differ from the 50 that stateXml writes for both,
// so a state applied even in part would show.
void changeEverything (PrumaAudioProcessor& p)
{
    setValue (p, "drive", 77.7f);
    setValue (p, "tone", -3.25f);
    setValue (p, "mix", 42.0f);
    setValue (p, "output", 5.5f);
    setValue (p, "incal", -7.0f);
    setValue (p, "auto", 0.0f);
    setValue (p, "power", 0.0f);
}

//==============================================================================
TEST (PluginState, RoundTripRestoresValuesSizeAndStartingPoint)
{
    PrumaAudioProcessor source;
    changeEverything (source);
    source.editorWidth = 812;
    source.editorHeight = 530;
    source.shownPreset.set (7, {});
    const auto blob = saveState (source);

    PrumaAudioProcessor target;
    restoreState (target, blob);

    for (auto* id : allIds)
        EXPECT_FLOAT_EQ (valueOf (target, id), valueOf (source, id)) << id;
    EXPECT_EQ (target.editorWidth.load(), 812);
    EXPECT_EQ (target.editorHeight.load(), 530);
    EXPECT_EQ (target.shownPreset.read().startingPoint, 7);
    EXPECT_TRUE (target.shownPreset.read().userPreset.isEmpty());
    EXPECT_EQ (target.stateRestoreCount.load(), 1);

    // And back again: restoring over changed values brings the saved ones.
    changeEverything (source);
    // Drive now differs from both the saved 77.7 and what changeEverything set, so finding 77.7
    // afterwards proves that the restore wrote it. The float comparison leaves room for the
    // rounding on the way through the 0 to 1 range.
    setValue (source, "drive", 1.0f);
    restoreState (source, saveState (target));
    EXPECT_FLOAT_EQ (valueOf (source, "drive"), 77.7f);
}

TEST (PluginState, UnchangedUserPresetIsSavedAndStaysUnchanged)
{
    PrumaAudioProcessor source;
    setValue (source, "drive", 64.0f);
    source.shownPreset.setUserPreset ("Warm Keys");
    // The capture comes after the drive is set, because it records the values that later count as
    // unchanged. Captured earlier, the preset would look nudged and its name would be left out of
    // the save.
    source.captureUserPresetValues();

    // The target never calls captureUserPresetValues itself, so the values that
    // userPresetValuesUnchanged compares against have to come from the restore.
    PrumaAudioProcessor target;
    restoreState (target, saveState (source));
    EXPECT_EQ (target.shownPreset.read().userPreset, "Warm Keys");
    EXPECT_TRUE (target.userPresetValuesUnchanged());
}

TEST (PluginState, NudgedUserPresetIsNotSaved)
{
    PrumaAudioProcessor source;
    source.shownPreset.setUserPreset ("Warm Keys");
    source.captureUserPresetValues();
    // Moving one parameter after the capture is enough to part the processor from its preset.
    setValue (source, "drive", 20.1f);
    EXPECT_FALSE (source.userPresetValuesUnchanged());

    const auto blob = saveState (source);
    // The first 8 bytes are the magic and the length, and the XML text starts right behind them.
    // Its closing zero byte ends the string.
    EXPECT_FALSE (
        juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8).contains ("tnrlShownUserPreset"));

    PrumaAudioProcessor target;
    // Starts with a name in place, so the test shows that a state without the attribute clears an
    // old name and does not merely leave an empty one empty.
    target.shownPreset.setUserPreset ("Stale");
    restoreState (target, blob);
    EXPECT_TRUE (target.shownPreset.read().userPreset.isEmpty());
}

TEST (PluginState, EditorSizeNeedsBothDimensions)
{
    PrumaAudioProcessor source;
    source.editorWidth = 800;
    // A zero height means there is no usable size, so the save drops the width of 800 as well.
    source.editorHeight = 0;
    const auto blob = saveState (source);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8);
    EXPECT_FALSE (text.contains ("editorW"));
    EXPECT_FALSE (text.contains ("editorH"));

    PrumaAudioProcessor target;
    // Begins with a size other than zero, so that the zeros below can only come from the restore:
    // absent attributes reset the size and do not keep the old one.
    target.editorWidth = 300;
    target.editorHeight = 200;
    restoreState (target, blob);
    EXPECT_EQ (target.editorWidth.load(), 0);
    EXPECT_EQ (target.editorHeight.load(), 0);
}

struct RestoredFieldCase
{
    const char* name;
    // Pasted as it stands into the root tag, so it has to be well-formed attribute text. The
    // fields below are what the processor must hold afterwards, with -1 for no starting point and
    // 0 for no width or height.
    const char* attributes;
    int startingPoint, width, height;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
    // in place of the raw bytes of the struct.
    friend void PrintTo (const RestoredFieldCase& c, std::ostream* os) { *os << c.name; }
};

class RestoredFields : public ::testing::TestWithParam<RestoredFieldCase>
{
};

// A bad field costs only itself, not the whole state: a width of 99999999999 becomes 0 while the
// height of 500 beside it is kept. Index 11 is the last one accepted and 12 already turns into -1.
// For sizes the limit is the int range, so 2147483647 stays and 2147483648 becomes 0.
TEST_P (RestoredFields, OutOfRangeFieldsBecomeNone)
{
    const auto& c = GetParam();
    PrumaAudioProcessor p;
    // Index 3 is expected by no row, so a restore that left the old starting point alone would
    // fail in each of them.
    p.shownPreset.set (3, {});
    restoreState (p, wrap (std::string ("<PRUMA stateVersion=\"1\" ") + c.attributes + "/>"));
    EXPECT_EQ (p.shownPreset.read().startingPoint, c.startingPoint);
    EXPECT_EQ (p.editorWidth.load(), c.width);
    EXPECT_EQ (p.editorHeight.load(), c.height);
    EXPECT_EQ (p.stateRestoreCount.load(), 1); // accepted without a PARAMETERS child
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, RestoredFields, ::testing::Values (
    RestoredFieldCase { "last_index",       "tnrlShownPreset=\"11\" editorW=\"900\" editorH=\"600\"", 11, 900, 600 },
    RestoredFieldCase { "negative_index",   "tnrlShownPreset=\"-5\"",                                 -1,   0,   0 },
    RestoredFieldCase { "index_past_table", "tnrlShownPreset=\"12\"",                                 -1,   0,   0 },
    RestoredFieldCase { "absent_index",     "",                                                        -1,   0,   0 },
    RestoredFieldCase { "negative_size",    "editorW=\"-20\" editorH=\"-1\"",                         -1,   0,   0 },
    // Read wide and range-checked: these used to wrap to 1215752191 and 5.
    RestoredFieldCase { "huge_size",        "editorW=\"99999999999\" editorH=\"500\"",                 -1,   0, 500 },
    RestoredFieldCase { "index_wraps_to_5", "tnrlShownPreset=\"4294967301\"",                           -1,   0,   0 },
    RestoredFieldCase { "int_max_size",     "editorW=\"2147483647\" editorH=\"2147483648\"",  -1, 2147483647, 0 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

struct MalformedCase
{
    const char* name;
    // Builds the blob when the test runs, so the tables hold only the recipe and large texts such
    // as the 50000 nested tags are not made while the program starts.
    std::function<juce::MemoryBlock()> make;
    friend void PrintTo (const MalformedCase& c, std::ostream* os) { *os << c.name; }
};

class MalformedState : public ::testing::TestWithParam<MalformedCase>
{
};

// If a damaged state got through, it would show in several places at once: stateXml would move
// drive from 77.7 to 50, the editor from 700 x 450 to 640 x 400 and the starting point from 2 to
// 4.
TEST_P (MalformedState, ChangesNothingNotEvenTheCounter)
{
    PrumaAudioProcessor p;
    changeEverything (p);
    p.editorWidth = 700;
    p.editorHeight = 450;
    p.shownPreset.set (2, "Mine");
    // Without this capture the save in the next step would leave out "Mine", and the comparison
    // would run without a user preset name to lose.
    p.captureUserPresetValues();
    restoreState (p, saveState (p)); // counter at 1
    const auto before = Observed::of (p);

    const auto blob = GetParam().make();
    restoreState (p, blob);
    EXPECT_TRUE (Observed::of (p) == before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, MalformedState, ::testing::Values (
    MalformedCase { "empty",            [] { return juce::MemoryBlock(); } },
    MalformedCase { "shorter_than_header", [] { auto b = wrap (stateXml ("50")); b.setSize (8); return b; } },
    MalformedCase { "wrong_header",     [] { auto b = wrap (stateXml ("50")); static_cast<char*> (b.getData())[0] ^= 0x55; return b; } },
    MalformedCase { "length_zero",      [] { return wrap (stateXml ("50"), 0); } },
    MalformedCase { "length_cut_short", [] { return wrap (stateXml ("50"), 40); } },
    MalformedCase { "bad_xml",          [] { return wrap ("<PRUMA stateVersion=\"1\"><PARAMETERS>"); } },
    MalformedCase { "not_xml",          [] { return wrap ("drive=50"); } },
    MalformedCase { "wrong_root",       [] { return wrap (stateXml ("50", "OTHER")); } },
    MalformedCase { "version_2",        [] { return wrap (stateXml ("50", "PRUMA", 2)); } },
    MalformedCase { "version_missing",  [] { return wrap ("<PRUMA editorW=\"10\" editorH=\"10\"/>"); } },
    MalformedCase { "nan_value",        [] { return wrap (stateXml ("nan")); } },
    MalformedCase { "infinite_value",   [] { return wrap (stateXml ("inf")); } },
    MalformedCase { "minus_infinity",   [] { return wrap (stateXml ("-inf")); } },
    MalformedCase { "version_wraps_to_1", [] { return wrap ("<PRUMA stateVersion=\"4294967297\" editorW=\"10\" editorH=\"10\"/>"); } },
    MalformedCase { "text_in_state",    [] { return wrap ("<PRUMA stateVersion=\"1\">x</PRUMA>"); } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

// Blobs a host may hand over from a damaged or crafted project file. Each used to crash, hang, or put a
// value into the state that the next save could not write back.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (const auto v : values)
    {
        // The list holds ints because a value such as 0xff does not fit a signed char and braces
        // would reject the narrowing. The cast keeps the bit pattern.
        const auto byte = static_cast<char> (v);
        block.append (&byte, 1);
    }
    return block;
}

// Depth 2 gives <a><a></a></a> inside the root. The tags balance and the version is right, so
// depth and the unknown element name are all that set it apart from a plain state.
std::string nestedState (int depth)
{
    std::string s = "<PRUMA stateVersion=\"1\">";
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s + "</PRUMA>";
}

// The root, version and size around the children are ones a restore accepts, so a refusal comes
// down to the children passed in.
std::string stateWithParameters (const std::string& children)
{
    return "<PRUMA stateVersion=\"1\" editorW=\"640\" editorH=\"400\"><PARAMETERS>" + children
           + "</PARAMETERS></PRUMA>";
}

class HostileState : public ::testing::TestWithParam<MalformedCase>
{
};

TEST_P (HostileState, IsIgnoredAsAWhole)
{
    PrumaAudioProcessor p;
    changeEverything (p);
    p.editorWidth = 700;
    p.editorHeight = 450;
    p.shownPreset.set (2, {});
    const auto before = Observed::of (p);
    // Taken before the restore, because the saved bytes are a second witness beside Observed: they
    // also cover whatever the state carries that Observed does not read.
    const auto saved = saveState (p);

    restoreState (p, GetParam().make());
    EXPECT_TRUE (Observed::of (p) == before);
    EXPECT_EQ (saveState (p), saved);
}

// clang-format off
const MalformedCase hostileStates[] = {
    MalformedCase { "invalid_utf8",       [] { return bytes ({ 0x56, 0x43, 0x32, 0x21, 0x05, 0x00, 0x00, 0x00, 0x3c, 0x4d, 0x3e, 0xff, 0x00 }); } },
    MalformedCase { "pi_then_text",       [] { return wrap ("<A><?p?>x</A>"); } },
    MalformedCase { "recursive_entity",   [] { return wrap ("<!DOCTYPE PRUMA [<!ENTITY a \"&xa;\">]><PRUMA>&a;</PRUMA>"); } },
    MalformedCase { "nested_50000",       [] { return wrap (nestedState (50000)); } },
    MalformedCase { "nan_in_any_child",   [] { return wrap (stateWithParameters ("<X id=\"drive\" value=\"nan\"/>")); } },
    MalformedCase { "repeated_attribute", [] { return wrap (stateWithParameters ("<PARAM id=\"drive\" value=\"50\" value=\"nan\"/>")); } },
    MalformedCase { "huge_exponent",      [] { return wrap (stateWithParameters ("<PARAM id=\"drive\" value=\"1e9999999999\"/>")); } },
    MalformedCase { "length_past_end",    [] { auto b = wrap (stateXml ("50")); b.setSize (b.getSize() - 20); return b; } },
    // Names no XML allows: JUCE's parser reads them, and the saved state carried them on.
    MalformedCase { "name_starting_with_dot", [] { return wrap ("<PRUMA stateVersion=\"1\"><PARAMETERS><PARAM id=\"drive\" value=\"33\"/>"
                                                                "<Controller version=\"1\" .b=\"1\"/></PARAMETERS></PRUMA>"); } },
    MalformedCase { "name_starting_with_digit", [] { return wrap ("<PRUMA stateVersion=\"1\" 1a=\"x\"><PARAMETERS>"
                                                                  "<PARAM id=\"drive\" value=\"33\"/></PARAMETERS></PRUMA>"); } },
    MalformedCase { "tag_starting_with_hyphen", [] { return wrap (stateWithParameters ("<PARAM id=\"drive\" value=\"33\"/><-x/>")); } },
    MalformedCase { "name_with_a_times_sign",   [] { return wrap (stateWithParameters ("<PARAM id=\"drive\" value=\"33\" a\xC3\x97" "b=\"1\"/>")); } },
};
// clang-format on

INSTANTIATE_TEST_SUITE_P (Table, HostileState, ::testing::ValuesIn (hostileStates),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Whatever a restore takes, the next save writes a state that a fresh instance takes as the same.
class AnyHostileState : public ::testing::TestWithParam<MalformedCase>
{
};

// Runs over the same table but starts from a fresh processor and looks at the next save. That save
// has to be accepted by another instance and must come out byte for byte the same when saved
// again.
TEST_P (AnyHostileState, SavesAfterItsRestoreWhatAFreshInstanceRestoresAsTheSame)
{
    PrumaAudioProcessor first;
    restoreState (first, GetParam().make());
    const auto saved = saveState (first);

    PrumaAudioProcessor second;
    restoreState (second, saved);
    EXPECT_EQ (second.stateRestoreCount.load(), 1);
    auto expected = Observed::of (first);
    // The counters differ by design: the first processor ignored its blob and still stands at 0,
    // while the second accepted a good save. Everything else must match.
    expected.restores = 1;
    EXPECT_TRUE (Observed::of (second) == expected);
    EXPECT_EQ (saveState (second), saved);
}

INSTANTIATE_TEST_SUITE_P (Table, AnyHostileState, ::testing::ValuesIn (hostileStates),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (PluginState, RestoredStateSavesBackAsItWasRestored)
{
    // What a restore accepted must come out of the next save unchanged, so that the load after it
    // restores the same again.
    const auto written = wrap ("<PRUMA stateVersion=\"1\" editorW=\"640\" editorH=\"400\" tnrlShownPreset=\"4\">"
                               "<PARAMETERS><PARAM id=\"drive\" value=\"61.5\"/><X id=\"mix\" value=\"25\"/>"
                               "<PARAM id=\"tone\" value=\"-2\"/></PARAMETERS></PRUMA>");
    PrumaAudioProcessor first;
    restoreState (first, written);
    // Has to stop the test here. Had the state been refused, two untouched processors would agree
    // in all that follows and prove nothing.
    ASSERT_EQ (first.stateRestoreCount.load(), 1);
    EXPECT_FLOAT_EQ (valueOf (first, "drive"), 61.5f);
    const auto saved = saveState (first);

    PrumaAudioProcessor second;
    restoreState (second, saved);
    EXPECT_TRUE (Observed::of (second).values == Observed::of (first).values);
    // Compares the second save with the first, not with the handwritten text, whose layout the
    // processor need not reproduce.
    EXPECT_EQ (saveState (second), saved);
}

TEST (PluginState, ValidHandWrittenStateIsAccepted)
{
    // The same text the malformed table damages, undamaged: proves the table tests the damage.
    PrumaAudioProcessor p;
    restoreState (p, wrap (stateXml ("50")));
    EXPECT_EQ (p.stateRestoreCount.load(), 1);
    EXPECT_FLOAT_EQ (valueOf (p, "drive"), 50.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "mix"), 50.0f);
    EXPECT_EQ (p.shownPreset.read().startingPoint, 4);
    EXPECT_EQ (p.editorWidth.load(), 640);
}

TEST (PluginState, RestoreCountRisesOnlyAfterTheSnapshotIsTaken)
{
    // A reader that sees the new count must also see the snapshot of the restored values.
    PrumaAudioProcessor source;
    setValue (source, "drive", 91.0f);
    source.shownPreset.setUserPreset ("Loud");
    source.captureUserPresetValues();
    const auto blob = saveState (source);

    PrumaAudioProcessor target;
    std::atomic<bool> done { false }, sawStale { false };
    std::thread reader (
        [&]
        {
            // The order inside the condition matters: the count is read first and the snapshot
            // after it. Read the other way round, an old snapshot could be paired with a new count
            // even though the processor published them in the right order.
            while (! done)
                if (target.stateRestoreCount.load() == 1 && target.userPresetValues[0].load() != 91.0f)
                    sawStale = true;
        });
    restoreState (target, blob);
    // Ends the reader's loop only once the restore has returned. The join must follow before the
    // function ends, because the thread works on locals by reference.
    done = true;
    reader.join();
    EXPECT_FALSE (sawStale.load());
    EXPECT_TRUE (target.userPresetValuesUnchanged());
}
} // namespace
