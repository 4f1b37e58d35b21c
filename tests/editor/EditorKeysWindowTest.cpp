// The editor's single keys pressed on the real keyboard of the test display: each key reaches the editor
// through its window, acts once, and a focused text field or the open shortcut sheet takes keys first.
#include "EditorOnScreen.h"

#include "engine/StartingPoints.h"

#include <gtest/gtest.h>

namespace
{
using pruma::test::EditorOnScreen;
using pruma::test::GestureLog;
using pruma::test::shownMenuRows;
using pruma::test::titlesOf;

juce::String shownName (EditorOnScreen& s) { return s.editor->getPresetButton().getButtonText(); }

bool sheetShown (EditorOnScreen& s)
{
    auto* sheet = s.editor->getShortcutSheet();
    return sheet != nullptr && sheet->isShowing();
}

/** The position of every title of `wanted` among `titles`, in order; -1 where one is missing. */
bool inThisOrder (const juce::StringArray& titles, const juce::StringArray& wanted)
{
    int from = 0;
    for (const auto& title : wanted)
    {
        const auto at = titles.indexOf (title, false, from);
        if (at < 0)
            return false;
        from = at + 1;
    }
    return true;
}

// 'a' and 'b' switch their parameter in one host gesture each, and the readout follows on the next frames
// (the editor's display-refresh animation runs because the window is real).
TEST (EditorKeysWindow, AAndBSwitchAutoAndPowerInOneGestureAndTheReadoutFollows)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    auto& readout = screen.editor->getReadout();
    ASSERT_TRUE (screen.waitFor ([&] { return readout.getModeText() == "AUTO ON"; })) << readout.getModeText();

    struct Case
    {
        const char* key;
        const char* id;
        float expected;
        const char* mode;
    };
    const Case cases[] = {
        { "a", "auto", 0.0f, "AUTO OFF" },
        { "a", "auto", 1.0f, "AUTO ON" },
        { "b", "power", 0.0f, "POWER OFF" },
        { "b", "power", 1.0f, "AUTO ON" },
    };
    for (const auto& c : cases)
    {
        const auto what = juce::String (c.key) + " to " + c.mode;
        GestureLog log (screen.processor);
        ASSERT_TRUE (screen.key (c.key)) << what;
        EXPECT_TRUE (screen.waitFor (
            [&] { return screen.plain (c.id) == c.expected && readout.getModeText() == c.mode && ! log.anyOpen(); }))
            << what << ": " << c.id << " " << screen.plain (c.id) << ", readout " << readout.getModeText();
        pruma::test::pump (100); // a second toggle from one press would land here
        EXPECT_EQ (screen.plain (c.id), c.expected) << what;
        EXPECT_EQ (log.beginsOf (c.id), 1) << what;
        EXPECT_EQ (log.endsOf (c.id), 1) << what;
        EXPECT_EQ (log.totalBegins(), 1) << what << ": only the key's own parameter moves";
        EXPECT_TRUE (log.fault.isEmpty()) << what << ": " << log.fault;
    }
    EXPECT_TRUE (screen.editor->getAutoButton().getToggleState());
    EXPECT_TRUE (screen.editor->getPowerButton().getToggleState());
}

TEST (EditorKeysWindow, BracketsStepTheStartingPointsAndWrap)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    ASSERT_EQ (shownName (screen), "Default");
    const auto last = pruma::numStartingPoints - 1;
    const auto nameOf = [] (int i) { return juce::String (pruma::startingPoints[static_cast<size_t> (i)].name); };

    // From no match, ']' starts at the first row and '[' at the last; both wrap around the ends.
    struct Step
    {
        const char* key;
        int expected;
    };
    const Step steps[] = { { "bracketright", 0 },
                           { "bracketright", 1 },
                           { "bracketleft", 0 },
                           { "bracketleft", last },
                           { "bracketright", 0 } };
    for (const auto& step : steps)
    {
        ASSERT_TRUE (screen.key (step.key));
        EXPECT_TRUE (screen.waitFor ([&] { return shownName (screen) == nameOf (step.expected); }))
            << step.key << ": " << shownName (screen) << ", wanted " << nameOf (step.expected);
        EXPECT_NEAR (screen.plain ("drive"), pruma::startingPoints[static_cast<size_t> (step.expected)].drive, 0.01f);
    }

    screen.editor->getKnob (1).setValue (0.5, juce::sendNotificationSync);
    ASSERT_TRUE (screen.waitFor ([&] { return shownName (screen) == "Custom"; })) << shownName (screen);
    ASSERT_TRUE (screen.key ("bracketleft"));
    EXPECT_TRUE (screen.waitFor ([&] { return shownName (screen) == nameOf (last); })) << shownName (screen);
}

TEST (EditorKeysWindow, POpensTheStartingPointsAndOTheOptionsMenu)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());

    ASSERT_TRUE (screen.key ("p"));
    juce::StringArray titles;
    EXPECT_TRUE (screen.waitFor (
        [&]
        {
            titles = titlesOf (shownMenuRows (*screen.editor));
            return titles.size() > pruma::numStartingPoints;
        }))
        << titles.joinIntoString (" | ");
    EXPECT_TRUE (screen.editor->isPresetMenuOpen());
    EXPECT_EQ (titles[0], "STARTING POINTS");
    EXPECT_EQ (titles[1], juce::String (pruma::startingPoints[0].name));
    // Without presets the placeholder and the two submenus are shown greyed, so they are no rows to choose.
    EXPECT_TRUE (inThisOrder (titles, { "User", "Save preset...", "Show preset folder" }))
        << titles.joinIntoString (" | ");
    for (const auto* greyed : { "No saved presets yet", "Rename preset", "Delete preset" })
        EXPECT_FALSE (titles.contains (greyed)) << greyed;
    EXPECT_TRUE (screen.shot ("keys-p-preset-menu"));

    // A second 'p' while it is open opens no second menu; Escape closes it.
    ASSERT_TRUE (screen.key ("p"));
    pruma::test::pump (200);
    EXPECT_EQ (titlesOf (shownMenuRows (*screen.editor)), titles);
    ASSERT_TRUE (screen.key ("Escape"));
    EXPECT_TRUE (
        screen.waitFor ([&] { return shownMenuRows (*screen.editor).empty() && ! screen.editor->isPresetMenuOpen(); }));

    ASSERT_TRUE (screen.key ("o"));
    EXPECT_TRUE (screen.waitFor (
        [&]
        {
            titles = titlesOf (shownMenuRows (*screen.editor));
            return titles.contains ("Show tooltips");
        }))
        << titles.joinIntoString (" | ");
    EXPECT_TRUE (inThisOrder (titles, { "INPUT CALIBRATION", "Character trim", "PRESETS", "Starting points", "OPTIONS",
                                        "Show tooltips", "Check for updates", "Reduce visual effects",
                                        juce::String (juce::CharPointer_UTF8 ("Keyboard shortcuts\xe2\x80\xa6")) }))
        << titles.joinIntoString (" | ");
    EXPECT_FALSE (titles.contains (juce::String (pruma::startingPoints[0].name))) << "the starting points stay in "
                                                                                     "their submenu until it opens";
    EXPECT_TRUE (screen.shot ("keys-o-options-menu"));
    ASSERT_TRUE (screen.key ("Escape"));
    EXPECT_TRUE (screen.waitFor ([&] { return shownMenuRows (*screen.editor).empty(); }));
}

// '?' opens the sheet over the face; while it is open the editor's own keys do nothing, and Escape closes it.
TEST (EditorKeysWindow, QuestionMarkOpensTheShortcutSheetAndEscapeClosesIt)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    GestureLog log (screen.processor);

    ASSERT_TRUE (screen.key ("question"));
    ASSERT_TRUE (screen.waitFor ([&] { return sheetShown (screen); }));
    auto* sheet = screen.editor->getShortcutSheet();
    EXPECT_EQ (sheet->getBounds(), screen.editor->getLocalBounds());
    EXPECT_TRUE (screen.editor->getLocalBounds().contains (sheet->getCardBounds()));
    EXPECT_TRUE (screen.waitFor ([&] { return sheet->hasKeyboardFocus (true); })) << "the sheet takes the keys";
    EXPECT_TRUE (screen.shot ("keys-question-shortcut-sheet"));

    ASSERT_TRUE (screen.key ("b"));
    ASSERT_TRUE (screen.key ("bracketright"));
    pruma::test::pump (200);
    EXPECT_TRUE (sheetShown (screen));
    EXPECT_EQ (screen.plain ("power"), 1.0f);
    EXPECT_EQ (shownName (screen), "Default");
    EXPECT_EQ (log.totalBegins(), 0);

    ASSERT_TRUE (screen.key ("Escape"));
    EXPECT_TRUE (screen.waitFor ([&] { return ! sheetShown (screen); }));

    // Closed, the keys act again.
    ASSERT_TRUE (screen.key ("b"));
    EXPECT_TRUE (screen.waitFor ([&] { return screen.plain ("power") == 0.0f; }));
}

// A value box being typed into gets every key, the editor's single keys included.
TEST (EditorKeysWindow, KeysTypedIntoAFocusedValueBoxGoToTheBox)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    auto& entry = *screen.editor->getValueEntry (2);
    ASSERT_TRUE (screen.click (screen.centreOf (entry)));
    ASSERT_TRUE (screen.waitFor ([&] { return entry.isEditing() && entry.getTextEditor().hasKeyboardFocus (false); }));
    GestureLog log (screen.processor);

    ASSERT_TRUE (screen.key ("ctrl+a"));
    ASSERT_TRUE (screen.type ("ba[]po?"));
    EXPECT_TRUE (screen.waitFor ([&] { return entry.getTextEditor().getText() == "ba[]po?"; }))
        << entry.getTextEditor().getText();
    EXPECT_EQ (screen.plain ("power"), 1.0f);
    EXPECT_EQ (screen.plain ("auto"), 1.0f);
    EXPECT_EQ (shownName (screen), "Default");
    EXPECT_FALSE (screen.editor->isPresetMenuOpen());
    EXPECT_FALSE (sheetShown (screen));
    EXPECT_TRUE (shownMenuRows (*screen.editor).empty());
    EXPECT_EQ (log.totalBegins(), 0);

    ASSERT_TRUE (screen.key ("Escape"));
    ASSERT_TRUE (screen.waitFor ([&] { return ! entry.isEditing(); }));
    EXPECT_EQ (screen.plain ("mix"), 100.0f);
    ASSERT_TRUE (screen.key ("b"));
    EXPECT_TRUE (screen.waitFor ([&] { return screen.plain ("power") == 0.0f; }))
        << "the editor takes its keys again once the box is closed";
}
} // namespace
