/*
 * Opens the controller sheet through the editor and checks what the sheet, the editor and the
 * processor show afterwards. The two ways in are learnController, which also puts a parameter id
 * into processor.midiLearn, and openControllerSheet, which leaves that id empty. Closing the sheet
 * by key or destroying the editor has to clear the id again, so it is the state that several tests
 * read last. The processor belongs to the fixture rather than to the editor, which is why it can
 * still be inspected once the editor is gone. Tests that need a peer or the keyboard focus also
 * build a DesktopWindow, declared after the fixture so that it is destroyed before the editor it
 * was given.
 */
#include "EditorTestSupport.h"
#include "support/DesktopWindow.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using pruma::test::EditorFixture;

TEST (EditorControllerSheet, ThemeInTheEditorsColours)
{
    const auto theme = PrumaAudioProcessorEditor::makeSheetTheme();
    // Values are ARGB with alpha first, so several entries share one colour and differ in
    // strength: edge and rule are both e8e4da, at alpha 0x2e (46 of 255, about 18 %) and 0x1a (26
    // of 255, about 10 %).
    const std::pair<juce::Colour, juce::uint32> colours[] = {
        { theme.scrim, 0xb8000000 },      { theme.panel, 0xff1d1e21 },     { theme.fieldFill, 0xff08090a },
        { theme.edge, 0x2ee8e4da },       { theme.rule, 0x1ae8e4da },      { theme.textStrong, 0xffe8e4da },
        { theme.textNormal, 0xffbfbbb2 }, { theme.textMuted, 0xff8e8a82 }, { theme.textDim, 0x9e8e8a82 },
        { theme.title, 0xffe8e4da },      { theme.accentBar, 0xffff1e2d }, { theme.accent, 0xffff1e2d },
    };
    for (const auto& [colour, argb] : colours)
        EXPECT_EQ (colour.getARGB(), argb) << juce::String::toHexString (static_cast<int> (argb));
    EXPECT_FLOAT_EQ (theme.cornerRadius, 4.0f);
    EXPECT_FLOAT_EQ (theme.underlineThickness, 2.0f);
    EXPECT_FLOAT_EQ (theme.minScale, 0.75f);
    EXPECT_FLOAT_EQ (theme.maxScale, 2.0f);
    // Titles and headings still come out in capitals.
    EXPECT_EQ (theme.applyCase (tarnel::midi::SheetTheme::Role::title, "Controller"), "CONTROLLER");
    EXPECT_EQ (theme.applyCase (tarnel::midi::SheetTheme::Role::heading, "Input"), "INPUT");
    EXPECT_EQ (theme.applyCase (tarnel::midi::SheetTheme::Role::name, "Drive"), "Drive");
}

TEST (EditorControllerSheet, LearnControllerOpensOneSheetThatEscapeClosesAndTheLearnEnds)
{
    EditorFixture f;
    // Declared after the fixture on purpose: locals go in reverse order, so the window is gone
    // before the editor it refers to.
    pruma::test::DesktopWindow window (*f.editor);
    auto& learn = f.processor.midiLearn;

    f.editor->learnController ("drive");
    auto* sheet = f.editor->getControllerSheet();
    ASSERT_NE (sheet, nullptr);
    EXPECT_TRUE (sheet->isVisible());
    EXPECT_EQ (sheet->getParentComponent(), f.editor.get());
    EXPECT_EQ (sheet->getBounds(), f.editor->getLocalBounds());
    EXPECT_EQ (learn.learningParameterId, "drive");
    EXPECT_EQ (sheet->theme.panel.getARGB(), 0xff1d1e21u);
    // Stepped by hand, so the selection is up to date for the next check without a running message
    // loop.
    sheet->timerCallback();
    EXPECT_EQ (sheet->selectedId, "drive");

    // Keys stay with the sheet; the editor's shortcuts are off while it shows.
    EXPECT_TRUE (f.editor->keyPressed (juce::KeyPress ('a')));
    // Tab comes back as not handled, unlike the letter before it. JUCE moves the focus on a Tab
    // that no component took, so consuming it here would stop that.
    EXPECT_FALSE (f.editor->keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    // Auto starts at 1 and a bare 'a' would toggle it to 0, so 1 shows that the letter was
    // swallowed without acting.
    EXPECT_EQ (f.processor.parameters.getRawParameterValue ("auto")->load(), 1.0f);
    EXPECT_TRUE (f.editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (sheet->isVisible());
    EXPECT_TRUE (learn.learningParameterId.isEmpty());

    // The pointer taken before the close is still good, because closing hides the sheet and keeps
    // the object for the next opening.
    f.editor->openControllerSheet();
    EXPECT_EQ (f.editor->getControllerSheet(), sheet) << "opened again, the same sheet";
    EXPECT_TRUE (sheet->isVisible());
    EXPECT_TRUE (learn.learningParameterId.isEmpty()) << "the options menu's way in starts no learn";
}

// Runs the action of the options menu's top-level item of this text; false when there is none.
bool chooseOptionsItem (PrumaAudioProcessorEditor& editor, const juce::String& text)
{
    const auto menu = editor.buildOptionsMenu();
    // An item without an action is passed over and the search goes on. The menu is a named local
    // because the iterator walks it by reference and the action is called while it is still alive.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text && it.getItem().action != nullptr)
        {
            it.getItem().action();
            return true;
        }
    return false;
}

// Both ways in show the controller sheet alone: a shortcut sheet that was up goes, as the two never show together.
TEST (EditorControllerSheet, EachWayInShowsTheSheetAndHidesTheShortcutSheet)
{
    struct Case
    {
        // The way is the trace text of a failing case. The learning id is what midiLearn must hold
        // after opening: empty for the menu, "tone" for the learn.
        const char* way;
        bool shortcutSheetFirst;
        std::function<void (PrumaAudioProcessorEditor&)> open;
        const char* learning;
    };
    // A failed ASSERT leaves just this lambda, not the test, so the loop body still goes on to its
    // own check that a sheet was made.
    const auto fromTheMenu = [] (PrumaAudioProcessorEditor& e)
    { ASSERT_TRUE (chooseOptionsItem (e, "Controller...")); };
    const auto learnTone = [] (PrumaAudioProcessorEditor& e) { e.learnController ("tone"); };
    const Case cases[] = {
        { "\"Controller...\" in the options menu", false, fromTheMenu, "" },
        { "\"Controller...\" over the shortcut sheet", true, fromTheMenu, "" },
        { "\"Learn controller\" on Tone over the shortcut sheet", true, learnTone, "tone" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.way);
        EditorFixture f;
        if (c.shortcutSheetFirst)
        {
            f.editor->openShortcutSheet();
            ASSERT_TRUE (f.editor->getShortcutSheet()->isVisible());
        }

        c.open (*f.editor);
        auto* sheet = f.editor->getControllerSheet();
        ASSERT_NE (sheet, nullptr) << "no controller sheet was made";
        EXPECT_TRUE (sheet->isVisible());
        EXPECT_EQ (sheet->getParentComponent(), f.editor.get());
        // May be null, since the first case never opens the shortcut sheet; both "not made" and
        // "made but hidden" pass.
        const auto* shortcutSheet = f.editor->getShortcutSheet();
        EXPECT_FALSE (shortcutSheet != nullptr && shortcutSheet->isVisible()) << "the shortcut sheet still shows";
        EXPECT_EQ (f.processor.midiLearn.learningParameterId, c.learning);
    }
}

TEST (EditorControllerSheet, AKeyArrivingAsTheWindowHandsAKnobTheFocusStaysWithTheSheet)
{
    EditorFixture f;
    pruma::test::DesktopWindow window (*f.editor);
    auto& knob = f.editor->getKnob (0);
    ASSERT_TRUE (window.grabFocus (knob));
    // Taken before any key is sent, as the reference for both the unchanged value under the sheet
    // and the raised value after it closes.
    const auto drive = f.processor.parameters.getRawParameterValue ("drive")->load();

    // As with the knob's own menu: the menu takes the window's focus and its item opens the sheet; the
    // window then gets the focus back and hands it to the knob, with a key already queued behind it.
    auto* peer = f.editor->getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleFocusLoss();
    f.editor->learnController ("drive");
    auto* sheet = f.editor->getControllerSheet();
    ASSERT_TRUE (window.grabFocus (*sheet));
    peer->handleFocusGain();
    ASSERT_TRUE (knob.hasKeyboardFocus (false)) << "the window handed the focus back to the knob";
    // True proves little by itself, since a focused knob takes the up key too. The unchanged Drive
    // value and the focus on the sheet tell the two apart.
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey)));

    EXPECT_EQ (f.processor.parameters.getRawParameterValue ("drive")->load(), drive) << "the knob under the sheet";
    EXPECT_TRUE (sheet->hasKeyboardFocus (false));
    EXPECT_EQ (f.processor.midiLearn.learningParameterId, "drive");

    // Closed, the sheet leaves the knob's keys alone.
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (sheet->isVisible());
    // The counter-check: the same key on the same knob now raises Drive, so the value held still
    // earlier because of the sheet and not because the key does nothing.
    ASSERT_TRUE (window.grabFocus (knob));
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_GT (f.processor.parameters.getRawParameterValue ("drive")->load(), drive);
}

TEST (EditorControllerSheet, AClickOutsideThePanelClosesAndOneInsideDoesNot)
{
    EditorFixture f;
    f.editor->openControllerSheet();
    auto& sheet = *f.editor->getControllerSheet();
    const auto inside = sheet.panelArea.getCentre().toFloat();
    sheet.mouseDown (pruma::test::mouseAt (sheet, {}, inside));
    EXPECT_TRUE (sheet.isVisible());
    // The sheet covers the whole editor, so a point 4 pixels in from its top left corner still
    // lands on the sheet but outside its panel.
    sheet.mouseDown (pruma::test::mouseAt (sheet, {}, { 4.0f, 4.0f }));
    EXPECT_FALSE (sheet.isVisible());
}

TEST (EditorControllerSheet, ClosingTheEditorWhileLearningEndsTheLearn)
{
    EditorFixture f;
    // Attached to the processor, not the editor, so it also sees gestures that end while the
    // editor is being destroyed.
    pruma::test::GestureLog log (f.processor);
    f.editor->learnController ("tone");
    ASSERT_EQ (f.processor.midiLearn.learningParameterId, "tone");
    f.editor.reset();
    EXPECT_TRUE (f.processor.midiLearn.learningParameterId.isEmpty());
    EXPECT_TRUE (log.fault.isEmpty()) << log.fault;
    EXPECT_FALSE (log.anyOpen()) << "every gesture the sheet opened is closed";
}

TEST (EditorControllerSheet, TheSheetListsTheProcessorsControlsByName)
{
    EditorFixture f;
    f.editor->openControllerSheet();
    auto& sheet = *f.editor->getControllerSheet();
    std::vector<juce::String> names;
    for (const auto& row : sheet.rows)
        names.push_back (row.name);
    // The comparison includes the order, which is alphabetical here. A control that is added or
    // renamed has to be entered at its sorted place.
    EXPECT_EQ (names, (std::vector<juce::String> { "Auto", "Drive", "Input Cal", "Mix", "Output", "Power", "Tone" }));
    EXPECT_FALSE (sheet.searchField.isVisible()) << "seven controls, stacked: no search field";
}
} // namespace
