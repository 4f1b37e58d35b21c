/*
 * Checks that the shown preset name and the menu tick agree with the drive, tone, mix and output
 * values. The tests change these through host parameters, the stepper buttons, a row's action or a
 * restored state, then read the name from the preset button. No menu is opened: helpers build one,
 * read or run its rows and drop it. After a restored preset's knobs change, a frame is animated
 * before the name is read.
 */
#include "EditorTestSupport.h"

#include "engine/StartingPoints.h"

#include <gtest/gtest.h>

namespace
{
using pruma::test::EditorFixture;
using pruma::test::setPlain;

juce::String shownName (PrumaAudioProcessorEditor& e) { return e.getPresetButton().getButtonText(); }

void setValues (PrumaAudioProcessor& p, float drive, float tone, float mix, float output)
{
    setPlain (p, "drive", drive);
    setPlain (p, "tone", tone);
    setPlain (p, "mix", mix);
    setPlain (p, "output", output);
}

struct MenuRow
{
    juce::String name;
    bool ticked;
};

// Copies text and tick out because the items die with the local menu. Separators and headers would
// count as rows too.
std::vector<MenuRow> startingPointRows (PrumaAudioProcessorEditor& e)
{
    juce::PopupMenu menu;
    e.buildStartingPoints (menu);
    std::vector<MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        rows.push_back ({ it.getItem().text, it.getItem().isTicked });
    return rows;
}

// Counts rows from 0 and runs the action while the menu that owns it is still alive. A row outside
// the menu runs nothing.
void chooseRow (PrumaAudioProcessorEditor& e, int row)
{
    juce::PopupMenu menu;
    e.buildStartingPoints (menu);
    int i = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++i)
        if (i == row)
            it.getItem().action();
}

TEST (EditorPresetName, NameFollowsTheKnobValues)
{
    struct Case
    {
        float drive, tone, mix, output;
        const char* name;
    };
    EditorFixture f;
    EXPECT_EQ (shownName (*f.editor), "Default");
    // One editor runs through all the cases, so each name must replace the one before it without a
    // frame in between. The near misses fix how exact a match is: drive 38 with tone 0 is a row,
    // drive 38.1 or tone 0.01 is not.
    for (const auto& c :
         { Case { 20.0f, 0.5f, 100.0f, 0.0f, "Custom" }, Case { 20.0f, 0.0f, 100.0f, 0.0f, "Default" },
           Case { 38.0f, 0.0f, 100.0f, 0.0f, "Drum Bus Glue" }, Case { 38.1f, 0.0f, 100.0f, 0.0f, "Custom" },
           Case { 38.0f, 0.01f, 100.0f, 0.0f, "Custom" }, Case { 100.0f, 2.0f, 35.0f, 0.0f, "Parallel Crush" },
           Case { 18.0f, 0.0f, 100.0f, 0.0f, "Mix Bus 10 Percent" }, Case { 18.0f, 0.0f, 100.0f, 0.5f, "Custom" } })
    {
        setValues (f.processor, c.drive, c.tone, c.mix, c.output);
        EXPECT_EQ (shownName (*f.editor), c.name) << c.drive << " " << c.tone << " " << c.mix << " " << c.output;
    }
}

TEST (EditorPresetName, StepperWalksTheTwelveAndWrapsBothWays)
{
    EditorFixture f;
    auto& e = *f.editor;
    // No match: back gives the last row, forward the first.
    e.getPreviousButton().onClick();
    EXPECT_EQ (shownName (e), "Parallel Crush");
    setValues (f.processor, 20.0f, 0.3f, 100.0f, 0.0f);
    e.getNextButton().onClick();
    EXPECT_EQ (shownName (e), "Drum Bus Glue");

    // From row 0, forward gives row 1. Two steps back reach row 0, then wrap to row 11, and one
    // forward wraps to row 0.
    e.getNextButton().onClick();
    EXPECT_EQ (shownName (e), "808 Weight");
    e.getPreviousButton().onClick();
    e.getPreviousButton().onClick();
    EXPECT_EQ (shownName (e), "Parallel Crush");
    e.getNextButton().onClick();
    EXPECT_EQ (shownName (e), "Drum Bus Glue");

    for (int i = 1; i <= 12; ++i)
    {
        e.stepStartingPoint (+1);
        // The walk starts on row 0, so step 12 gives 12 % 12 = 0, the start again.
        EXPECT_EQ (e.getStartingPointIndex(), i % 12);
        EXPECT_EQ (shownName (e), pruma::startingPoints[static_cast<size_t> (i % 12)].name);
    }
}

TEST (EditorPresetName, MenuListsTheTwelveWithATickOnTheShownOne)
{
    EditorFixture f;
    // A new editor shows "Default", which is none of the twelve, so no row may be ticked yet.
    auto rows = startingPointRows (*f.editor);
    ASSERT_EQ (rows.size(), 12u);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].name, pruma::startingPoints[i].name);
        EXPECT_FALSE (rows[i].ticked);
    }

    chooseRow (*f.editor, 4);
    EXPECT_EQ (shownName (*f.editor), "Bass DI Warmth");
    EXPECT_EQ (f.processor.parameters.getRawParameterValue ("drive")->load(), 42.0f);
    rows = startingPointRows (*f.editor);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i].ticked, i == 4) << i;
}

// A state that carries a user preset, made the way a session save makes it.
juce::MemoryBlock stateWithUserPreset (float drive, float tone, float mix, float output)
{
    // The source ends with this function and only its bytes live on, so the name and captured
    // values must be in place before the state is written.
    PrumaAudioProcessor source;
    setValues (source, drive, tone, mix, output);
    source.shownPreset.setUserPreset ("My Kick");
    source.captureUserPresetValues();
    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}

TEST (EditorPresetName, UserPresetFromTheStateStaysUntilOneOfTheFourValuesMoves)
{
    EditorFixture f;
    const auto state = stateWithUserPreset (61.0f, 1.0f, 70.0f, -2.0f);
    f.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    f.editor->animateFrame (1.0);
    EXPECT_EQ (shownName (*f.editor), "My Kick");

    // Only the four values count.
    setPlain (f.processor, "incal", 3.0f);
    setPlain (f.processor, "auto", 0.0f);
    setPlain (f.processor, "power", 0.0f);
    f.editor->animateFrame (2.0);
    EXPECT_EQ (shownName (*f.editor), "My Kick");

    // Automation reaches the knob before the parameter state's raw value, so the next frame notices.
    setPlain (f.processor, "tone", 1.5f);
    f.editor->animateFrame (3.0);
    EXPECT_EQ (shownName (*f.editor), "Custom");
    EXPECT_TRUE (f.processor.shownPreset.read().userPreset.isEmpty());
    // The values are again the saved 61, 1, 70 and -2, yet the name stays gone because the record
    // was cleared at tone 1.5.
    setPlain (f.processor, "tone", 1.0f);
    f.editor->animateFrame (4.0);
    EXPECT_EQ (shownName (*f.editor), "Custom") << "a knob moved back does not bring the name back";
}

TEST (EditorPresetName, UserPresetOnAFactoryRowShowsItsNameAndTicksNoRow)
{
    PrumaAudioProcessor processor;
    // These are exactly the values of Drum Bus Glue, so a match on values alone would tick that
    // row. The user's name must win.
    const auto state = stateWithUserPreset (38.0f, 0.0f, 100.0f, 0.0f);
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    PrumaAudioProcessorEditor editor (processor);
    EXPECT_EQ (shownName (editor), "My Kick");
    for (const auto& row : startingPointRows (editor))
        EXPECT_FALSE (row.ticked) << row.name;

    // Choosing a factory row clears the shown user preset here and in the processor's record.
    chooseRow (editor, 0);
    EXPECT_EQ (shownName (editor), "Drum Bus Glue");
    EXPECT_TRUE (processor.shownPreset.read().userPreset.isEmpty());
    EXPECT_TRUE (startingPointRows (editor)[0].ticked);
}

TEST (EditorPresetName, RestoredNameIsDroppedWhenAutomationMovesAValueBeforeTheEditorLooks)
{
    EditorFixture f;
    const auto state = stateWithUserPreset (61.0f, 1.0f, 70.0f, -2.0f);
    f.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_EQ (f.processor.shownPreset.read().userPreset, "My Kick");

    // The first frame comes when drive is already 62, so the change must be measured against the
    // saved 61, not against the values that frame finds.
    setPlain (f.processor, "drive", 62.0f);
    f.editor->animateFrame (1.0);
    EXPECT_EQ (shownName (*f.editor), "Custom");
    EXPECT_TRUE (f.processor.shownPreset.read().userPreset.isEmpty());
}

} // namespace
