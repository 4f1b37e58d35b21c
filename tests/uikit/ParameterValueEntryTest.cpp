/*
 * Drives a parameter entry box with synthetic keys, clicks and wheel notches, then checks the
 * parameter value, the gestures reported to the host and the box's own state. The unit parser is
 * tried first by itself, then under a decimal-comma locale. An entry test typically builds a box
 * with makeEntry, attaches a GestureCounter to the parameter, sends input straight to the
 * component and calls drain so that posted text-field callbacks run before it compares. The last
 * test puts the box in a desktop window, because applying a value on loss of focus needs real
 * focus changes.
 */
#include "UikitTestSupport.h"
#include "support/DesktopWindow.h"
#include "support/FakeMouse.h"
#include "support/TestSupport.h"
#include "uikit/ParameterValueEntry.h"
#include "uikit/StripUnitSuffix.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

using plexa4::test::GestureCounter;
using plexa4::test::pump;
using plexa4::test::TestProcessor;
using plexa4::ui::ParameterValueEntry;
using plexa4::ui::SliderFeel;
using plexa4::ui::stripUnitSuffix;

namespace
{
using KP = juce::KeyPress;
constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto right = juce::ModifierKeys::rightButtonModifier;

// Has to agree with the output range in productLikeParameters and the two decimals of
// formatValueText; a refused field must show exactly this text.
const juce::String outputRangeMessage = "Invalid value. Enter -12.00 dB to 12.00 dB";

//==============================================================================
// The editor's value texts and its set-up of an entry, so the entry is tried as the product uses it.
juce::String formatValueText (float x, bool percent)
{
    // The limits are half of the last digit shown: -0.004 dB would round to "-0.00" and is shown
    // as "0.00 dB", while -0.006 dB stays "-0.01 dB".
    if (std::abs (x) < (percent ? 0.05f : 0.005f))
        x = 0.0f; // no "-0.00 dB"
    return juce::String (x, percent ? 1 : 2) + (percent ? " %" : " dB");
}

// Steps are in the parameter's own units, not in the 0 to 1 range. The tests count on the dB
// numbers: three notches from 0 give 1.5, and a shifted notch then takes off 0.1 to give 1.4.
SliderFeel knobFeel (bool percent, double defaultValue)
{
    SliderFeel feel;
    feel.stepMode = 1;
    feel.step = percent ? 5.0 : 0.5;
    feel.fineStep = percent ? 1.0 : 0.1;
    feel.snapInterval = percent ? 0.0 : 1.0;
    feel.detentTolerance = percent ? 0.0 : 0.35;
    feel.defaultValue = defaultValue;
    return feel;
}

// The caller owns the entry through a unique_ptr, which lets tests destroy it in the middle of an
// action. The entry works on the parameter it was given, so the parameter must outlive it.
std::unique_ptr<ParameterValueEntry> makeEntry (juce::RangedAudioParameter& parameter, const juce::String& name,
                                                bool percent)
{
    const auto tooltip =
        name + " — click to type an exact " + (percent ? "percentage" : "dB value") + "; Enter applies, Escape cancels";
    auto entry = std::make_unique<ParameterValueEntry> (parameter, name, tooltip);
    entry->backgroundColour = juce::Colour (0xff0c0e11);
    entry->textColour = juce::Colour (0xffe8e4da);
    entry->accentColour = juce::Colour (0xffff7a3d);
    entry->applyEditorColours();
    entry->flushGesture();
    // getDefaultValue is normalised but the feel wants plain units: the output's default comes
    // back as 0.5 and is converted to 0 dB.
    entry->setFeel (knobFeel (percent, parameter.convertFrom0to1 (parameter.getDefaultValue())));
    entry->closeEditor();
    entry->formatter = [percent] (float x) { return formatValueText (x, percent); };
    entry->parser = [percent] (const juce::String& text) { return stripUnitSuffix (text, percent ? "%" : "dB"); };
    entry->setSize (97, 47);
    return entry;
}

juce::AudioProcessorValueTreeState::ParameterLayout productLikeParameters()
{
    return { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("output", 1), "Output",
                                                          juce::NormalisableRange<float> (-12.0f, 12.0f, 0.01f), 0.0f),
             std::make_unique<juce::AudioParameterFloat> (
                 juce::ParameterID ("mix", 1), "Mix", juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 100.0f) };
}

// Handles what is queued (text-field callbacks are posted messages), without waiting for timers.
void drain()
{
    // Stops when no message is pending. The cap of 1000 keeps a message that posts itself again
    // from hanging the test.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Keys as the keyboard delivers them to the field, which need not hold focus for it.
void type (juce::Component& target, const juce::String& text)
{
    for (const auto c : text)
    {
        if (c == '\b')
            target.keyPressed (KP (KP::backspaceKey));
        else if (c == '\r')
            target.keyPressed (KP (KP::returnKey));
        else
            target.keyPressed (KP (static_cast<int> (c), {}, c));
    }
}

juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> at, int mods)
{
    return pruma::test::fakeMouseEvent (target, at, juce::ModifierKeys (mods));
}

void wheelNotch (juce::Component& target, float deltaY, int mods = 0)
{
    juce::MouseWheelDetails w {};
    w.deltaY = deltaY;
    target.mouseWheelMove (mouseEvent (target, { 40.0f, 30.0f }, mods), w);
}

void click (juce::Component& target, int mods)
{
    // The left button is added here, so 0 means a plain click. No release is sent: the entry has
    // to act on the press.
    target.mouseDown (mouseEvent (target, { 40.0f, 30.0f }, mods | left));
}

constexpr float valueTolerance = 1.0e-4f; // the 0.01 grid is not exact in float

// Holds while no gesture is open, so call it after the gesture has ended; during a wheel gesture
// begins would be one ahead of ends.
void expectBalanced (const GestureCounter& counter)
{
    EXPECT_EQ (counter.begins, counter.ends);
    EXPECT_EQ (counter.nestedBegins, 0);
    EXPECT_EQ (counter.unmatchedEnds, 0);
    EXPECT_EQ (counter.changesOutsideGesture, 0);
}

struct EntryTest : ::testing::Test
{
    float outputValue() const { return output.convertFrom0to1 (output.getValue()); }
    // Notifies listeners, so the tests call it before they create a GestureCounter; later it would
    // be counted as a change outside a gesture.
    void setOutput (float plain) { output.setValueNotifyingHost (output.convertTo0to1 (plain)); }

    // The order of these members matters: output refers into processor, and entry is built on
    // output. Destruction runs in reverse, so the entry goes while its parameter still exists.
    TestProcessor processor { productLikeParameters() };
    juce::RangedAudioParameter& output = *processor.parameters.getParameter ("output");
    std::unique_ptr<ParameterValueEntry> entry = makeEntry (output, "Output", false);
};

//==============================================================================
struct StripCase
{
    const char* text;
    const char* unit;
    std::optional<float> expected;
};

void PrintTo (const StripCase& c, std::ostream* os) { *os << '"' << c.text << "\" with unit \"" << c.unit << '"'; }

void expectStrips (const StripCase& c)
{
    SCOPED_TRACE (::testing::PrintToString (c));
    const auto got = stripUnitSuffix (c.text, c.unit);
    ASSERT_EQ (got.has_value(), c.expected.has_value()) << (got ? juce::String (*got).toStdString() : "nothing");
    if (got)
    {
        // Compared exactly, as the expected floats are the nearest ones to the text. Zero equals
        // negative zero, so the "-0" row does not pin the sign.
        EXPECT_EQ (*got, *c.expected);
    }
}
} // namespace

//==============================================================================
TEST (StripUnitSuffix, ReadsTheWholeTextAsOneNumberWithAnOptionalUnit)
{
    const auto none = std::nullopt;
    // The large numbers mark the limits of float: 3.4028234663852886e38 still rounds to the
    // largest float, 1e39 fits a double but not a float, and 1e400 overflows the double as well.
    // Too small is refused too, as 1e-400 shows. With an empty unit no suffix is allowed, so "12.5
    // dB" gives nothing.
    const StripCase cases[] = {
        { "  12.5 dB ", "dB", 12.5f },
        { "12.5DB", "dB", 12.5f },
        { "12.5db", "dB", 12.5f },
        { "12.5", "dB", 12.5f },
        { "\t-3\n", "dB", -3.0f },
        { "+7%", "%", 7.0f },
        { "12.5 %", "dB", none },
        { "dB", "dB", none },
        { "7 % %", "%", none },
        { "12.5 dB", "", none },
        { "1e3", "", 1000.0f },
        { "0x10", "", 16.0f }, // strtod's hexadecimal form
        { "-0", "", 0.0f },
        { "3.4028234663852886e38", "", std::numeric_limits<float>::max() },
        { "abc", "", none },
        { "", "", none },
        { "   ", "", none },
        { "1e39", "", none },
        { "-1e39", "", none },
        { "1e400", "", none },
        { "1e-400", "", none },
        { "nan", "", none },
        { "inf", "", none },
        { "-infinity", "", none },
        { "12.5x", "", none },
        { "12.5 dB x", "dB", none },
        { "12 .5", "", none },
        { "12,5", "", none },
        { "--3", "", none },
    };
    for (const auto& c : cases)
        expectStrips (c);
}

// A host may switch the process to a locale with a decimal comma; the typed value is read the same.
TEST (StripUnitSuffix, ReadsADecimalPointUnderADecimalCommaLocale)
{
    // Built from Debian's locales package into the sandbox, so no root and no installed locale are needed.
    const auto folder = pruma::test::sandboxHome().getChildFile ("locales");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    juce::ChildProcess localedef;
    ASSERT_TRUE (localedef.start (juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8",
                                                      folder.getChildFile ("de_DE.UTF-8").getFullPathName() }));
    // Read before asking for the exit code, so localedef cannot block on a full pipe and its
    // messages are at hand if it failed.
    const auto messages = localedef.readAllProcessOutput();
    ASSERT_EQ (localedef.getExitCode(), 0u)
        << "localedef needs Debian's locales package (scripts/install-deps.sh): " << messages;

    // The locale belongs to the whole process, so a destructor puts it back, which also runs when
    // an ASSERT leaves the test early. Otherwise later tests would run with decimal commas.
    struct ScopedLocale
    {
        explicit ScopedLocale (const juce::File& from) : previous (std::setlocale (LC_ALL, nullptr))
        {
            ::setenv ("LOCPATH", from.getFullPathName().toRawUTF8(), 1);
            // glibc looks in LOCPATH when it loads a locale, so the variable must be set before
            // this call. A null result means that the locale could not be set and the old one is
            // still active.
            switched = std::setlocale (LC_ALL, "de_DE.UTF-8") != nullptr;
        }
        ~ScopedLocale()
        {
            std::setlocale (LC_ALL, previous.c_str());
            ::unsetenv ("LOCPATH");
        }
        ScopedLocale (const ScopedLocale&) = delete;
        ScopedLocale& operator= (const ScopedLocale&) = delete;
        // A copy of the name, because a later setlocale call may overwrite the string that the
        // first one returned.
        const std::string previous;
        bool switched = false;
    };
    const ScopedLocale german { folder };
    ASSERT_TRUE (german.switched);
    // Checks the set-up: in a locale with a decimal point strtod would stop at the comma and
    // return 0.
    EXPECT_EQ (std::strtod ("0,5", nullptr), 0.5) << "the process reads decimal commas now";

    expectStrips ({ "-3.5 dB", "dB", -3.5f });
    expectStrips ({ "-3,5 dB", "dB", std::nullopt });
    expectStrips ({ "1e3", "", 1000.0f });

    TestProcessor processor { productLikeParameters() };
    auto& output = *processor.parameters.getParameter ("output");
    auto entry = makeEntry (output, "Output", false);
    entry->openEditor();
    type (entry->getTextEditor(), "-3.25\r");
    drain();
    EXPECT_NEAR (output.convertFrom0to1 (output.getValue()), -3.25f, valueTolerance);
}

//==============================================================================
TEST_F (EntryTest, CommitAppliesValidTextInOneGestureAndRefusesTheRest)
{
    // A row can be accepted with no gesture, when the value already equals the one held. So
    // accepted says whether the field closes, and gestures whether the host hears of a change.
    struct Case
    {
        const char* name;
        float start;
        const char* typed; // replaces the selected value; '\b' deletes
        bool accepted;
        float expected;
        int gestures;
    };
    // 3.004 snaps to 3.00, which the parameter already holds, so the field closes without a
    // gesture. 12.001 would snap to 12.00, but the range is checked against the number as typed,
    // so it is refused.
    const Case cases[] = {
        { "the shown text again", 3.0f, "3.00 dB", true, 3.0f, 0 },
        { "equal once snapped to the 0.01 grid", 3.0f, "3.004", true, 3.0f, 0 },
        { "a bare number", 0.0f, "-3.5", true, -3.5f, 1 },
        { "the unit in any case, spaced", 0.0f, " 6 db ", true, 6.0f, 1 },
        { "snapped to the grid", 0.0f, "1.234", true, 1.23f, 1 },
        { "the range's end", 0.0f, "12", true, 12.0f, 1 },
        { "the range's start", 5.0f, "-12 dB", true, -12.0f, 1 },
        { "just past the end, before snapping", 0.0f, "12.001", false, 0.0f, 0 },
        { "far outside", 2.0f, "-40 dB", false, 2.0f, 0 },
        { "not a number", 0.0f, "abc", false, 0.0f, 0 },
        { "nothing", 0.0f, "\b", false, 0.0f, 0 },
        { "a decimal comma", 0.0f, "-3,5", false, 0.0f, 0 },
        { "another unit", 0.0f, "3 %", false, 0.0f, 0 },
        { "NaN", 0.0f, "nan", false, 0.0f, 0 },
        { "infinity", 0.0f, "-inf dB", false, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor fresh { productLikeParameters() };
        auto& parameter = *fresh.parameters.getParameter ("output");
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (c.start));
        auto box = makeEntry (parameter, "Output", false);
        GestureCounter counter { parameter };

        box->openEditor();
        ASSERT_TRUE (box->isEditing());
        auto& field = box->getTextEditor();
        // Opening selects the shown value, so the first character replaces it and a lone '\b'
        // empties the field.
        type (field, c.typed);
        type (field, "\r");
        drain();

        EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValue()), c.expected, valueTolerance);
        EXPECT_EQ (counter.begins, c.gestures);
        EXPECT_EQ (counter.changes, c.gestures);
        expectBalanced (counter);
        EXPECT_EQ (box->isEditing(), ! c.accepted);
        EXPECT_EQ (field.isVisible(), ! c.accepted);
        EXPECT_EQ (box->isShowingError(), ! c.accepted);
        EXPECT_EQ (field.getTooltip(), c.accepted ? box->getTooltip() : outputRangeMessage);
        EXPECT_EQ (box->getDescription(), c.accepted ? juce::String() : outputRangeMessage);
        if (! c.accepted)
        {
            EXPECT_EQ (field.getText(), juce::String (c.typed).removeCharacters ("\b")) << "the text stays to be fixed";
        }
    }
}

// Follows one field through a refusal, a second refusal, an edit and a cancel. The counter must
// stay at zero throughout, since none of the typed text is applied.
TEST_F (EntryTest, TypingClearsTheErrorAndEscapeRestoresTheValue)
{
    setOutput (2.0f);
    GestureCounter counter { output };
    entry->openEditor();
    auto& field = entry->getTextEditor();
    EXPECT_EQ (field.getText(), "2.00 dB");
    EXPECT_EQ (field.getHighlightedText(), "2.00 dB") << "all selected, so typing replaces it";

    type (field, "13\r");
    drain();
    ASSERT_TRUE (entry->isShowingError());

    type (field, "\r");
    drain();
    EXPECT_TRUE (entry->isShowingError()) << "the same refused text again";

    // No Return follows: the edit itself has to clear the error, before the text is judged again.
    type (field, "0");
    drain();
    EXPECT_FALSE (entry->isShowingError());
    EXPECT_TRUE (entry->isEditing());
    EXPECT_EQ (entry->getDescription(), juce::String());
    EXPECT_EQ (field.getTooltip(), entry->getTooltip());

    field.keyPressed (KP (KP::escapeKey));
    drain();
    EXPECT_FALSE (entry->isEditing());
    EXPECT_FALSE (field.isVisible());
    EXPECT_NEAR (outputValue(), 2.0f, valueTolerance);
    EXPECT_EQ (counter.begins, 0);
    EXPECT_EQ (counter.changes, 0);

    entry->openEditor();
    EXPECT_EQ (field.getText(), "2.00 dB") << "a fresh field shows the value, not the dropped text";
}

TEST_F (EntryTest, ResetClickSetsTheDefaultInOneGesture)
{
    setOutput (5.0f);
    GestureCounter counter { output };
    int hookRuns = 0;
    entry->onInteractionStart = [&hookRuns] { ++hookRuns; };
    const int reset = plexa4::ui::getFeelModifiers().resetClick;

    entry->openEditor();
    // No Return is sent. If the reset committed this text first, the value would pass through 7
    // and begins would be 2.
    type (entry->getTextEditor(), "7");
    click (*entry, reset);
    EXPECT_FALSE (entry->isEditing()) << "what was typed is dropped";
    EXPECT_NEAR (outputValue(), 0.0f, valueTolerance);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.changes, 1);
    expectBalanced (counter);
    EXPECT_EQ (hookRuns, 2) << "once to open, once to reset";

    click (*entry, reset);
    EXPECT_EQ (counter.begins, 1) << "already at the default: no gesture";

    click (*entry, reset | shift);
    EXPECT_TRUE (entry->isEditing()) << "more modifiers than the reset click: an ordinary click";
    entry->closeEditor();

    // Sent directly, since click would add the left button.
    entry->mouseDown (mouseEvent (*entry, { 40.0f, 30.0f }, right));
    EXPECT_FALSE (entry->isEditing());
    EXPECT_EQ (counter.begins, 1);
}

// Wheel notches have no end of their own, so the entry keeps the gesture open and ends it after a
// pause. Opening the field or destroying the entry must end it at once.
TEST_F (EntryTest, ThreeWheelNotchesAreOneGestureOfThreeSteps)
{
    GestureCounter counter { output };
    for (int i = 0; i < 3; ++i)
        wheelNotch (*entry, 0.3f);
    // Taken after the notch has returned, so it is slightly late and the measured pause slightly
    // short; the lower bound below leaves room for that.
    const double lastNotchMs = juce::Time::getMillisecondCounterHiRes();
    EXPECT_NEAR (outputValue(), 1.5f, valueTolerance) << "three steps of 0.5 dB";
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.changes, 3);
    EXPECT_TRUE (counter.open);

    // Polls in short steps up to about two seconds, so a gesture that fails to end breaks the next
    // check instead of hanging the test. Timers need real time to pass, which drain does not wait
    // for.
    for (int waited = 0; counter.open && waited < 2000; waited += 5)
        pump (5);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_GE (counter.lastEndMs - lastNotchMs, 395.0);

    wheelNotch (*entry, -0.3f, shift);
    EXPECT_NEAR (outputValue(), 1.4f, valueTolerance) << "shift takes the fine step";
    wheelNotch (*entry, -0.3f, left);
    EXPECT_NEAR (outputValue(), 1.4f, valueTolerance) << "ignored while a button is down";

    entry->openEditor();
    EXPECT_EQ (counter.ends, 2) << "opening the field ends the wheel's gesture";
    wheelNotch (*entry, 0.3f);
    EXPECT_NEAR (outputValue(), 1.4f, valueTolerance) << "ignored while typing";
    entry->closeEditor();

    // Starts a third gesture, after those of the three notches and of the shifted notch, and
    // leaves it open when the entry is destroyed.
    wheelNotch (*entry, 0.3f);
    EXPECT_TRUE (counter.open);
    entry.reset();
    EXPECT_EQ (counter.begins, 3);
    EXPECT_EQ (counter.ends, 3) << "destroying the entry ends its gesture";
    expectBalanced (counter);
}

TEST_F (EntryTest, ArrowKeysStepAndEnterOpensTheField)
{
    GestureCounter counter { output };
    EXPECT_TRUE (entry->keyPressed (KP (KP::upKey)));
    EXPECT_TRUE (entry->keyPressed (KP (KP::rightKey)));
    EXPECT_TRUE (entry->keyPressed (KP (KP::downKey, juce::ModifierKeys (shift), 0)));
    // Two coarse steps up and a fine one down give 0.5 + 0.5 - 0.1 = 0.9. They share one gesture
    // because no timer gets to run between them.
    EXPECT_NEAR (outputValue(), 0.9f, valueTolerance);
    EXPECT_FALSE (entry->keyPressed (KP (KP::upKey, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0)));
    EXPECT_FALSE (entry->keyPressed (KP ('x', {}, 'x')));
    EXPECT_NEAR (outputValue(), 0.9f, valueTolerance);
    EXPECT_EQ (counter.begins, 1);

    EXPECT_TRUE (entry->keyPressed (KP (KP::returnKey)));
    EXPECT_TRUE (entry->isEditing());
    EXPECT_EQ (counter.ends, 1);
    EXPECT_TRUE (entry->keyPressed (KP (KP::escapeKey)));
    EXPECT_FALSE (entry->isEditing());
    EXPECT_FALSE (entry->keyPressed (KP (KP::escapeKey))) << "nothing to cancel";
    expectBalanced (counter);
}

TEST_F (EntryTest, DisablingClosesTheFieldAndIgnoresInput)
{
    GestureCounter counter { output };
    entry->openEditor();
    type (entry->getTextEditor(), "5");
    // Disabling closes the field without a commit: the valid 5 is dropped, which the value of 0
    // and the zero begins below confirm.
    entry->setEnabled (false);
    drain();
    EXPECT_FALSE (entry->isEditing());
    EXPECT_FALSE (entry->getTextEditor().isVisible());

    click (*entry, 0);
    wheelNotch (*entry, 0.3f);
    EXPECT_FALSE (entry->keyPressed (KP (KP::upKey)));
    EXPECT_FALSE (entry->keyPressed (KP (KP::returnKey)));
    click (*entry, plexa4::ui::getFeelModifiers().resetClick);
    EXPECT_FALSE (entry->isEditing());
    EXPECT_NEAR (outputValue(), 0.0f, valueTolerance);
    EXPECT_EQ (counter.begins, 0);

    // The parent does not own the entry; JUCE detaches the children of a destroyed component
    // without deleting them.
    juce::Component parent;
    parent.addAndMakeVisible (*entry);
    entry->setEnabled (true);
    parent.setEnabled (false);
    click (*entry, 0);
    EXPECT_FALSE (entry->isEditing()) << "a disabled parent disables the entry";
    parent.setEnabled (true);
    click (*entry, 0);
    EXPECT_TRUE (entry->isEditing());
}

// The editor's hook ends a knob's gesture, and a host may close the editor from inside that.
TEST_F (EntryTest, HookThatDestroysTheEntryStopsTheAction)
{
    struct Action
    {
        const char* name;
        std::function<void (ParameterValueEntry&)> run;
    };
    const Action actions[] = {
        { "click", [] (ParameterValueEntry& e) { click (e, 0); } },
        { "reset click", [] (ParameterValueEntry& e) { click (e, plexa4::ui::getFeelModifiers().resetClick); } },
        { "wheel", [] (ParameterValueEntry& e) { wheelNotch (e, 0.3f); } },
        { "arrow key", [] (ParameterValueEntry& e) { e.keyPressed (KP (KP::upKey)); } },
        { "Enter", [] (ParameterValueEntry& e) { e.keyPressed (KP (KP::returnKey)); } },
    };
    setOutput (3.0f);
    GestureCounter counter { output };
    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.name);
        entry = makeEntry (output, "Output", false);
        // The hook destroys the entry that is calling it, so the entry must notice this and not
        // touch its members on return. The value of 3.0 differs from the default of 0, so a reset
        // that still went ahead would show.
        entry->onInteractionStart = [this] { entry.reset(); };
        action.run (*entry);
        EXPECT_EQ (entry, nullptr);
    }
    EXPECT_NEAR (outputValue(), 3.0f, valueTolerance);
    EXPECT_EQ (counter.begins, 0);
}

// One step deeper than the hook: the entry dies inside its own begin notification, when the
// gesture is already open. The end must still reach the host, and the valid 4 must not be set.
TEST_F (EntryTest, HostDestroyingTheEntryInsideTheGestureStillEndsIt)
{
    struct Closer : juce::AudioProcessorParameter::Listener
    {
        std::unique_ptr<ParameterValueEntry>& entry;
        explicit Closer (std::unique_ptr<ParameterValueEntry>& e) : entry (e) {}
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override
        {
            if (starting)
                entry.reset();
        }
    };
    GestureCounter counter { output };
    Closer closer { entry };
    output.addListener (&closer);

    entry->openEditor();
    type (entry->getTextEditor(), "4\r");
    drain();
    output.removeListener (&closer);

    EXPECT_EQ (entry, nullptr);
    // The totals alone are compared, since a listener may hear the nested end before the begin
    // that led to it.
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.changes, 0) << "nothing set on behalf of a closed editor";
}

TEST_F (EntryTest, RefusedTextShowsTheErrorOutlineAndMark)
{
    // Scale 1.0 makes image pixels equal component coordinates, which the pixel checks below rely
    // on.
    const auto snapshot = [this] { return entry->createComponentSnapshot (entry->getLocalBounds(), true, 1.0f); };
    // The rightmost 14 pixels of the label row, where the mark goes, against the box's fill.
    const auto markPixels = [this] (const juce::Image& image)
    {
        int count = 0;
        for (int y = 4; y < 18; ++y)
            for (int x = entry->getWidth() - 9 - 14; x < entry->getWidth() - 9; ++x)
                count += image.getPixelAt (x, y) != entry->backgroundColour ? 1 : 0;
        return count;
    };

    const auto plain = snapshot();
    entry->openEditor();
    type (entry->getTextEditor(), "99\r");
    drain();
    ASSERT_TRUE (entry->isShowingError());
    const auto refused = snapshot();

    const int midY = entry->getHeight() / 2;
    EXPECT_EQ (refused.getPixelAt (0, midY), juce::Colour (0xffff8677));
    const auto faint = plain.getPixelAt (0, midY);
    // Grey has nearly equal red and green, while the error colour has 255 and 134, a difference of
    // 121.
    EXPECT_LT (std::abs (faint.getRed() - faint.getGreen()), 16) << "a faint grey outline otherwise";
    EXPECT_EQ (markPixels (plain), 0);
    EXPECT_GT (markPixels (refused), 4);
}

//==============================================================================
namespace
{
// The entry and another box that takes focus, as one window. It notices when focus leaves the window, and
// when the field loses focus while typing without the test having clicked elsewhere.
struct DesktopBench : juce::Component, private juce::TextEditor::Listener
{
    // The entry takes the left 97 pixels and the other box starts at x 120, so a click at x 40
    // hits the one and a click at x 170 the other.
    explicit DesktopBench (ParameterValueEntry& e) : entry (e)
    {
        addAndMakeVisible (entry);
        elsewhere.setWantsKeyboardFocus (true);
        addAndMakeVisible (elsewhere);
        setSize (220, 60);
        entry.setTopLeftPosition (0, 0);
        elsewhere.setBounds (120, 0, 100, 60);
        entry.getTextEditor().addListener (this);
    }
    // Unhooks from the field, so the entry must outlive the bench.
    ~DesktopBench() override { entry.getTextEditor().removeListener (this); }
    DesktopBench (const DesktopBench&) = delete;
    DesktopBench& operator= (const DesktopBench&) = delete;

    // Runs before the entry's own focus-loss callback.
    void textEditorFocusLost (juce::TextEditor&) override
    {
        if (entry.isEditing() && ! expectFieldFocusLoss)
            ++focusLeft;
    }

    void focusLost (juce::Component::FocusChangeType) override { noteFocus(); }
    void focusOfChildComponentChanged (juce::Component::FocusChangeType) override { noteFocus(); }
    void noteFocus()
    {
        // Focus on a child counts as well, so moving between the entry and the other box is not a
        // loss.
        if (! hasKeyboardFocus (true))
            ++focusLeft;
    }

    // Goes through the window's peer, press then release, so that JUCE finds the target and moves
    // the keyboard focus itself; click above calls the component directly. The bench must be on
    // the desktop, or there is no peer.
    void clickAt (juce::Point<float> at)
    {
        auto* peer = getPeer();
        const auto time = juce::Time::currentTimeMillis();
        for (const int mods : { static_cast<int> (left), 0 })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (mods),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time);
    }
    void press (const juce::String& keys)
    {
        for (const auto c : keys)
        {
            if (c == '\r')
                getPeer()->handleKeyPress (KP (KP::returnKey));
            else if (c == 27)
                getPeer()->handleKeyPress (KP (KP::escapeKey));
            else
                getPeer()->handleKeyPress (KP (static_cast<int> (c), {}, c));
        }
    }
    // Lets the window system and the posted callbacks run; true while the focus stayed where the test put it.
    [[nodiscard]] bool settle()
    {
        drain();
        return focusLeft == 0 && getPeer()->isFocused();
    }

    ParameterValueEntry& entry;
    juce::Component elsewhere;
    int focusLeft = 0;
    bool expectFieldFocusLoss = false;
};
} // namespace

// Return and a click elsewhere both apply a valid value but differ on an invalid one: Return keeps
// the field open with its error, the click drops the text. Escape drops even valid text.
TEST (ParameterValueEntryOnDesktop, LeavingTheFieldAppliesAValidValueAndDropsAnInvalidOne)
{
    enum class Then
    {
        clickElsewhere,
        returnKey,
        escapeKey
    };
    struct Case
    {
        const char* name;
        const char* typed;
        Then then;
        bool applied, stillEditing;
    };
    const Case cases[] = {
        { "valid, click elsewhere", "-6", Then::clickElsewhere, true, false },
        { "invalid, click elsewhere", "99", Then::clickElsewhere, false, false },
        { "valid, Return", "4.5", Then::returnKey, true, false },
        { "invalid, Return", "99", Then::returnKey, false, true },
        { "valid, Escape", "-6", Then::escapeKey, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestProcessor processor { productLikeParameters() };
        auto& output = *processor.parameters.getParameter ("output");
        output.setValueNotifyingHost (output.convertTo0to1 (2.0f));
        auto entry = makeEntry (output, "Output", false);
        GestureCounter counter { output };
        // Destroyed in the order window, bench, counter, entry, so the bench can still unhook from
        // the field.
        DesktopBench bench { *entry };
        pruma::test::DesktopWindow window (bench);
        ASSERT_TRUE (window.grabFocus());
        bench.clickAt ({ 40.0f, 30.0f });
        ASSERT_TRUE (bench.settle()) << "the focus left the window";
        ASSERT_TRUE (entry->isEditing());
        ASSERT_TRUE (entry->getTextEditor().hasKeyboardFocus (false));

        bench.press (c.typed);
        ASSERT_TRUE (bench.settle()) << "the focus left the field while typing";
        EXPECT_EQ (entry->getTextEditor().getText(), c.typed);

        // Set before the click, because the field reports its loss while the click is being
        // handled. A loss of focus by the whole window still counts.
        bench.expectFieldFocusLoss = c.then == Then::clickElsewhere;
        if (c.then == Then::clickElsewhere)
            bench.clickAt ({ 170.0f, 30.0f });
        else
            bench.press (c.then == Then::returnKey ? "\r" : "\x1b");
        ASSERT_TRUE (bench.settle()) << "the focus left the window";

        const float expected = c.applied ? juce::String (c.typed).getFloatValue() : 2.0f;
        EXPECT_NEAR (output.convertFrom0to1 (output.getValue()), expected, valueTolerance);
        EXPECT_EQ (counter.begins, c.applied ? 1 : 0);
        expectBalanced (counter);
        EXPECT_EQ (entry->isEditing(), c.stillEditing);
        EXPECT_EQ (entry->isShowingError(), c.stillEditing);
        EXPECT_EQ (entry->getDescription().isEmpty(), ! c.stillEditing);
    }
}
