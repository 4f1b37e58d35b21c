// The editor as a real window under the test display's X server, driven by xdotool: pointer and keys
// come through JUCE's peer exactly as a user's do.
#include "EditorOnScreen.h"

#include "engine/StartingPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using pruma::test::EditorOnScreen;
using pruma::test::GestureLog;
using pruma::test::setPlain;

// Face positions at 720 x 440.
const juce::Point<int> driveCentre { 205, 250 };
const juce::Point<int> toneCentre { 426, 178 };

bool near (float value, float expected) { return std::abs (value - expected) < 0.01f; }

juce::String shownName (EditorOnScreen& s) { return s.editor->getPresetButton().getButtonText(); }

/** Every gesture begun was ended exactly once, and none is left open. */
void expectGesturesClosed (const GestureLog& log, const char* what)
{
    EXPECT_TRUE (log.fault.isEmpty()) << what << ": " << log.fault;
    EXPECT_FALSE (log.anyOpen()) << what;
    for (const auto& [index, begun] : log.begins)
        EXPECT_EQ (log.ends.count (index) != 0 ? log.ends.at (index) : 0, begun) << what << ", parameter " << index;
}

TEST (EditorWindow, DraggingDriveUpRaisesItInOneGesture)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    GestureLog log (screen.processor);
    const auto before = screen.plain ("drive");

    ASSERT_TRUE (screen.drag (driveCentre, -60));
    ASSERT_TRUE (screen.waitFor ([&] { return screen.plain ("drive") > before + 1.0f && ! log.anyOpen(); }))
        << "drive " << screen.plain ("drive");

    EXPECT_EQ (log.beginsOf ("drive"), 1);
    EXPECT_EQ (log.endsOf ("drive"), 1);
    EXPECT_EQ (log.totalBegins(), 1) << "only the dragged knob's parameter moves";
    EXPECT_NEAR (screen.editor->getKnob (0).getValue(), screen.plain ("drive"), 0.01);
    expectGesturesClosed (log, "drag");

    // Dragging down brings it back below where it started.
    ASSERT_TRUE (screen.drag (driveCentre, 120));
    EXPECT_TRUE (screen.waitFor ([&] { return screen.plain ("drive") < before && ! log.anyOpen(); }))
        << "drive " << screen.plain ("drive");
    EXPECT_EQ (log.beginsOf ("drive"), 2);
    expectGesturesClosed (log, "second drag");
}

TEST (EditorWindow, DoubleClickOnDriveResetsItToTwentyPercent)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    setPlain (screen.processor, "drive", 63.0f);
    ASSERT_TRUE (
        screen.waitFor ([&] { return near (static_cast<float> (screen.editor->getKnob (0).getValue()), 63.0f); }));
    GestureLog log (screen.processor);

    ASSERT_TRUE (screen.click (driveCentre, 2));
    EXPECT_TRUE (screen.waitFor ([&] { return near (screen.plain ("drive"), 20.0f) && ! log.anyOpen(); }))
        << "drive " << screen.plain ("drive");
    EXPECT_GE (log.beginsOf ("drive"), 1);
    expectGesturesClosed (log, "double-click");
}

// One notch is one step on the 5 % grid, or the 1 % grid with SHIFT; the notches of one turn share a gesture.
TEST (EditorWindow, WheelStepsDriveByFivePercentOrOneWithShift)
{
    struct Case
    {
        int notches;
        bool shift;
        float expected;
    };
    const Case cases[] = {
        { 1, false, 25.0f }, { -1, false, 15.0f }, { 3, false, 35.0f }, { 1, true, 21.0f }, { -2, true, 18.0f }
    };

    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    for (const auto& c : cases)
    {
        const auto what = juce::String (c.notches) + " notches" + (c.shift ? " with shift" : "");
        setPlain (screen.processor, "drive", 20.0f);
        ASSERT_TRUE (
            screen.waitFor ([&] { return near (static_cast<float> (screen.editor->getKnob (0).getValue()), 20.0f); }));
        GestureLog log (screen.processor);

        ASSERT_TRUE (screen.wheel (driveCentre, c.notches, c.shift)) << what;
        // The step gesture ends 400 ms after the last notch.
        EXPECT_TRUE (screen.waitFor ([&] { return near (screen.plain ("drive"), c.expected) && ! log.anyOpen(); }))
            << what << ": drive " << screen.plain ("drive");
        EXPECT_EQ (log.beginsOf ("drive"), 1) << what;
        expectGesturesClosed (log, what.toRawUTF8());
    }
}

TEST (EditorWindow, ArrowsStepThroughTheTwelveStartingPointsAndAround)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    ASSERT_EQ (shownName (screen), "Default");
    GestureLog log (screen.processor);
    const auto next = screen.centreOf (screen.editor->getNextButton());
    const auto previous = screen.centreOf (screen.editor->getPreviousButton());

    const auto clickAndWaitFor = [&] (juce::Point<int> at, const juce::String& name)
    {
        if (! screen.click (at))
            return false;
        return screen.waitFor ([&] { return shownName (screen) == name; });
    };

    // From no match, ">" starts at the first row and "<" at the last.
    ASSERT_TRUE (clickAndWaitFor (next, "Drum Bus Glue")) << shownName (screen).toStdString();
    for (int i = 1; i <= pruma::numStartingPoints; ++i)
    {
        const auto& row = pruma::startingPoints[static_cast<size_t> (i % pruma::numStartingPoints)];
        EXPECT_TRUE (clickAndWaitFor (next, row.name)) << "after " << i << " clicks: " << shownName (screen);
        EXPECT_EQ (screen.editor->getStartingPointIndex(), i % pruma::numStartingPoints);
        EXPECT_NEAR (screen.plain ("drive"), row.drive, 0.01f) << row.name;
        EXPECT_NEAR (screen.plain ("mix"), row.mix, 0.01f) << row.name;
    }
    EXPECT_TRUE (clickAndWaitFor (previous, "Parallel Crush")) << shownName (screen);
    EXPECT_TRUE (clickAndWaitFor (next, "Drum Bus Glue")) << shownName (screen);

    // Back to no match: "<" starts at the last row.
    setPlain (screen.processor, "tone", 0.5f);
    ASSERT_TRUE (screen.waitFor ([&] { return shownName (screen) == "Custom"; })) << shownName (screen);
    EXPECT_TRUE (clickAndWaitFor (previous, "Parallel Crush")) << shownName (screen);
    expectGesturesClosed (log, "stepping");
}

//==============================================================================
using pruma::test::shownMenuRows;
using pruma::test::ShownRow;

TEST (EditorWindow, PresetButtonOpensTheMenuOfTheTwelveWithTheShownOneTickedAndAppliesAChoice)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    constexpr int shown = 3, chosen = 7;
    pruma::applyStartingPoint (screen.processor.parameters, shown);
    const auto shownRow = juce::String (pruma::startingPoints[shown].name);
    ASSERT_TRUE (screen.waitFor ([&] { return shownName (screen) == shownRow; })) << shownName (screen);

    ASSERT_TRUE (screen.click (screen.centreOf (screen.editor->getPresetButton())));
    std::vector<ShownRow> rows;
    ASSERT_TRUE (screen.waitFor (
        [&]
        {
            rows = shownMenuRows (*screen.editor);
            return rows.size() > static_cast<size_t> (pruma::numStartingPoints);
        }))
        << "rows shown: " << rows.size();
    EXPECT_TRUE (screen.editor->isPresetMenuOpen());

    // The section header, the twelve in table order, only the shown one ticked, then the user section's
    // rows that can be chosen with no preset saved.
    const juce::StringArray userRows { "User", "Save preset...", "Show preset folder" };
    ASSERT_EQ (rows.size(), static_cast<size_t> (pruma::numStartingPoints + 1 + userRows.size()));
    EXPECT_EQ (rows.front().title, "STARTING POINTS");
    EXPECT_FALSE (rows.front().ticked);
    rows.erase (rows.begin());
    for (int i = 0; i < userRows.size(); ++i)
    {
        const auto& row = rows[static_cast<size_t> (pruma::numStartingPoints + i)];
        EXPECT_EQ (row.title, userRows[i]);
        EXPECT_FALSE (row.ticked) << row.title;
    }
    rows.resize (static_cast<size_t> (pruma::numStartingPoints));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].title, juce::String (pruma::startingPoints[i].name)) << "row " << i;
        EXPECT_EQ (rows[i].ticked, static_cast<int> (i) == shown) << "row " << i;
    }
    EXPECT_EQ (rows.front().title, "Drum Bus Glue");
    EXPECT_EQ (rows.back().title, "Parallel Crush");

    // Choosing a row with the pointer applies it, in closed gestures, and the menu closes.
    GestureLog log (screen.processor);
    auto* row = rows[chosen].component;
    const auto rowCentre = row->getScreenBounds().getCentre() - screen.editor->getScreenPosition();
    // A menu takes no release in its first 250 ms (the one that opened it), and highlights the row under the
    // pointer when it polls: hover first, as a hand does.
    ASSERT_TRUE (screen.moveTo (rowCentre));
    pruma::test::pump (400);
    ASSERT_TRUE (screen.click (rowCentre));
    const auto chosenRow = juce::String (pruma::startingPoints[chosen].name);
    EXPECT_TRUE (
        screen.waitFor ([&] { return shownName (screen) == chosenRow && ! screen.editor->isPresetMenuOpen(); }))
        << shownName (screen);
    EXPECT_NEAR (screen.plain ("drive"), pruma::startingPoints[chosen].drive, 0.01f);
    EXPECT_NEAR (screen.plain ("output"), pruma::startingPoints[chosen].output, 0.01f);
    EXPECT_TRUE (screen.waitFor ([&] { return shownMenuRows (*screen.editor).empty(); }));
    expectGesturesClosed (log, "menu choice");
}

TEST (EditorWindow, DismissingThePresetMenuChangesNothing)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    ASSERT_TRUE (screen.click (screen.centreOf (screen.editor->getPresetButton())));
    ASSERT_TRUE (screen.waitFor ([&] { return ! shownMenuRows (*screen.editor).empty(); }));
    GestureLog log (screen.processor);

    ASSERT_TRUE (screen.key ("Escape"));
    EXPECT_TRUE (screen.waitFor ([&] { return ! screen.editor->isPresetMenuOpen(); }));
    EXPECT_TRUE (shownMenuRows (*screen.editor).empty());
    EXPECT_EQ (shownName (screen), "Default");
    EXPECT_EQ (log.totalBegins(), 0);
    EXPECT_TRUE (log.changes.empty());
}

// The name is worked out from the knobs: a knob turned off the defaults shows "Custom", turned back "Default".
TEST (EditorWindow, NameShowsDefaultOrCustomAsTheKnobsMove)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    EXPECT_EQ (shownName (screen), "Default");

    ASSERT_TRUE (screen.wheel (toneCentre, 1, false));
    EXPECT_TRUE (screen.waitFor ([&] { return near (screen.plain ("tone"), 0.5f) && shownName (screen) == "Custom"; }))
        << "tone " << screen.plain ("tone") << ", name " << shownName (screen);

    ASSERT_TRUE (screen.wheel (toneCentre, -1, false));
    EXPECT_TRUE (screen.waitFor ([&] { return near (screen.plain ("tone"), 0.0f) && shownName (screen) == "Default"; }))
        << "tone " << screen.plain ("tone") << ", name " << shownName (screen);

    ASSERT_TRUE (screen.drag (driveCentre, -60));
    EXPECT_TRUE (screen.waitFor ([&] { return shownName (screen) == "Custom"; })) << shownName (screen);
    ASSERT_TRUE (screen.click (driveCentre, 2));
    EXPECT_TRUE (screen.waitFor ([&] { return shownName (screen) == "Default"; }))
        << "drive " << screen.plain ("drive") << ", name " << shownName (screen);
}
} // namespace
