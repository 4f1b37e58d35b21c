// Typing exact values into the editor's value boxes with real keys, through the X server.
#include "EditorOnScreen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using pruma::test::EditorOnScreen;
using pruma::test::GestureLog;

// These are indexes into getValueEntry. A case must pair each one with the id of the parameter
// that box edits, or it types into one box and watches another.
constexpr int driveBox = 0, toneBox = 1, mixBox = 2;
// A point of the face that holds no control: a click there only takes the focus away.
const juce::Point<int> emptyFace { 40, 200 };

bool near (float value, float expected) { return std::abs (value - expected) < 0.01f; }

// The result is dereferenced at once, so the index has to be one the editor has a box for.
plexa4::ui::ParameterValueEntry& box (EditorOnScreen& s, int index) { return *s.editor->getValueEntry (index); }

/** Clicks a box and waits until its text field is open. */
bool openBox (EditorOnScreen& s, int index)
{
    // Waiting for the keyboard focus as well as the open field matters, because keys sent before
    // the field has the focus would go elsewhere. The false asks for focus on the text field
    // itself, not on a child of it.
    auto& entry = box (s, index);
    return s.click (s.centreOf (entry))
           && s.waitFor ([&] { return entry.isEditing() && entry.getTextEditor().hasKeyboardFocus (false); });
}

// The cases share one editor, so the second mix case starts from the 55 left by the first. No
// select-all is sent after opening, so the typed text has to replace the shown text by itself.
TEST (EditorValueEntryWindow, TypedValuesApplyInOneGesture)
{
    struct Case
    {
        int box;
        const char* id;
        const char* typed;
        float expected;
    };
    // The texts cover a bare number, a unit after a space, leading spaces with the unit attached,
    // and a negative value.
    const Case cases[] = {
        { mixBox, "mix", "55", 55.0f },
        { mixBox, "mix", "42.5 %", 42.5f },
        { driveBox, "drive", "  71%", 71.0f },
        { toneBox, "tone", "-3.5 dB", -3.5f },
    };

    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    for (const auto& c : cases)
    {
        // A new log for each case keeps the expected counts at one. It exists before the click, so
        // a gesture begun by merely opening the box would be counted too.
        GestureLog log (screen.processor);
        ASSERT_TRUE (openBox (screen, c.box)) << c.typed;
        ASSERT_TRUE (screen.type (c.typed)) << c.typed;
        ASSERT_TRUE (screen.key ("Return")) << c.typed;

        EXPECT_TRUE (screen.waitFor (
            [&] { return near (screen.plain (c.id), c.expected) && ! box (screen, c.box).isEditing(); }))
            << c.typed << ": " << c.id << " " << screen.plain (c.id);
        EXPECT_EQ (log.beginsOf (c.id), 1) << c.typed;
        EXPECT_EQ (log.endsOf (c.id), 1) << c.typed;
        // With one begin already found for this id, a total of one means that no other parameter
        // was touched.
        EXPECT_EQ (log.totalBegins(), 1) << c.typed;
        EXPECT_TRUE (log.fault.isEmpty()) << c.typed << ": " << log.fault;
    }
}

TEST (EditorValueEntryWindow, OutOfRangeAndNonNumericTextIsRefusedAndTheFieldStaysOpen)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    const auto before = screen.plain ("mix");
    GestureLog log (screen.processor);
    // Both kinds of refusal share this message: 150 and -0.5 lie outside the range, and abc is no
    // number.
    const juce::String message ("Invalid value. Enter 0.0 % to 100.0 %");

    for (const auto* typed : { "150", "abc", "-0.5 %" })
    {
        auto& entry = box (screen, mixBox);
        if (! entry.isEditing())
        {
            ASSERT_TRUE (openBox (screen, mixBox)) << typed;
        }
        // The field still holds the text refused in the round before, so without select-all "abc"
        // could be added to "150".
        ASSERT_TRUE (screen.key ("ctrl+a")) << typed;
        ASSERT_TRUE (screen.type (typed)) << typed;
        ASSERT_TRUE (screen.key ("Return")) << typed;

        EXPECT_TRUE (screen.waitFor ([&] { return entry.getTextEditor().getTooltip() == message; }))
            << typed << ": tooltip \"" << entry.getTextEditor().getTooltip() << "\"";
        EXPECT_EQ (entry.getDescription(), message) << typed;
        EXPECT_TRUE (entry.isEditing()) << typed;
        EXPECT_EQ (entry.getTextEditor().getText(), juce::String (typed)) << "the refused text stays to be mended";
    }

    // Escape drops the refused text and shows the value that was there.
    ASSERT_TRUE (screen.key ("Escape"));
    EXPECT_TRUE (screen.waitFor ([&] { return ! box (screen, mixBox).isEditing(); }));
    EXPECT_TRUE (box (screen, mixBox).getDescription().isEmpty());
    EXPECT_EQ (screen.plain ("mix"), before);
    EXPECT_EQ (log.totalBegins(), 0);
}

TEST (EditorValueEntryWindow, EscapeCancelsWhatWasTyped)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    GestureLog log (screen.processor);
    ASSERT_TRUE (openBox (screen, mixBox));
    ASSERT_TRUE (screen.type ("12"));
    ASSERT_TRUE (screen.key ("Escape"));
    EXPECT_TRUE (screen.waitFor ([&] { return ! box (screen, mixBox).isEditing(); }));
    // A change that must not happen gives nothing to wait for, so a late one gets time to arrive
    // before the checks.
    pruma::test::pump (100);
    EXPECT_EQ (screen.plain ("mix"), 100.0f);
    EXPECT_EQ (log.totalBegins(), 0);
}

// Clicking elsewhere takes the focus from the field: a valid value is applied, a refused one dropped.
TEST (EditorValueEntryWindow, ClickingElsewhereCommitsAValidValueAndDropsARefusedOne)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    // One log spans both halves, so a begin count still at one in the end shows that the refused
    // 300 started no gesture.
    GestureLog log (screen.processor);

    ASSERT_TRUE (openBox (screen, mixBox));
    ASSERT_TRUE (screen.type ("30"));
    ASSERT_TRUE (screen.click (emptyFace));
    EXPECT_TRUE (
        screen.waitFor ([&] { return near (screen.plain ("mix"), 30.0f) && ! box (screen, mixBox).isEditing(); }))
        << "mix " << screen.plain ("mix");
    EXPECT_EQ (log.beginsOf ("mix"), 1);
    EXPECT_EQ (log.endsOf ("mix"), 1);

    ASSERT_TRUE (openBox (screen, mixBox));
    ASSERT_TRUE (screen.type ("300"));
    ASSERT_TRUE (screen.key ("Return"));
    // The refusal has to be in place before the click, or the click could meet a 300 that Return
    // has not yet dealt with.
    ASSERT_TRUE (screen.waitFor ([&] { return box (screen, mixBox).getDescription().isNotEmpty(); }));
    ASSERT_TRUE (screen.click (emptyFace));
    EXPECT_TRUE (screen.waitFor ([&] { return ! box (screen, mixBox).isEditing(); }));
    EXPECT_TRUE (near (screen.plain ("mix"), 30.0f)) << "mix " << screen.plain ("mix");
    EXPECT_EQ (log.beginsOf ("mix"), 1);
    EXPECT_TRUE (log.fault.isEmpty()) << log.fault;
}

TEST (EditorValueEntryWindow, EnterOnTheShownTextChangesNothing)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    GestureLog log (screen.processor);
    ASSERT_TRUE (openBox (screen, driveBox));
    ASSERT_TRUE (screen.key ("Return"));
    EXPECT_TRUE (screen.waitFor ([&] { return ! box (screen, driveBox).isEditing(); }));
    pruma::test::pump (100);
    // Checking the changes as well as the gestures also catches a value written outside any
    // gesture.
    EXPECT_EQ (log.totalBegins(), 0);
    EXPECT_TRUE (log.changes.empty());
}
} // namespace
