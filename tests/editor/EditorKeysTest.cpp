/*
 * Feeds the editor key presses, runs its menu items and reads its tooltip look, comparing the
 * results with fixed tables. Keys go straight into keyPressed, so neither a window nor the focus
 * plays a part; raw then reads the parameter and GestureLog counts the host gestures. Menus are
 * mostly examined as data: linesOf and submenuNamed walk a built menu, and calling an item's
 * action stands for choosing it. One test shows the menus for real, to see that they go with the
 * editor. The tooltip tests check where cards may not lie and how they are drawn.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
using pruma::test::EditorFixture;
using pruma::test::GestureLog;

// Gives the value in the parameter's own units, not the 0 to 1 range a host uses. The id must be a
// known one, since JUCE returns a null pointer for others.
float raw (PrumaAudioProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

TEST (EditorKeys, SingleKeysActOnlyWithoutModifiers)
{
    struct Case
    {
        juce::KeyPress key;
        bool handled;
        // Both parameters start at 1, so 0 means the key toggled that one and 1 that it was left
        // alone.
        float autoAfter, powerAfter;
        int gestures;
    };
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    // A bare 'a' takes auto from 1 to 0 in one gesture and leaves power at 1. With CTRL or SHIFT
    // held the same key is refused: keyPressed returns false, both stay at 1 and no gesture
    // begins. An upper-case key code without modifiers still counts as the plain key.
    for (const auto& c :
         { Case { juce::KeyPress ('a'), true, 0.0f, 1.0f, 1 }, Case { juce::KeyPress ('A'), true, 0.0f, 1.0f, 1 },
           Case { juce::KeyPress ('a', ctrl, 0), false, 1.0f, 1.0f, 0 },
           Case { juce::KeyPress ('a', shift, 'A'), false, 1.0f, 1.0f, 0 },
           Case { juce::KeyPress ('b'), true, 1.0f, 0.0f, 1 }, Case { juce::KeyPress ('x'), false, 1.0f, 1.0f, 0 } })
    {
        // Built anew for each key, so that no toggle carries over into the next case.
        EditorFixture f;
        GestureLog log (f.processor);
        EXPECT_EQ (f.editor->keyPressed (c.key), c.handled) << c.key.getTextDescription();
        EXPECT_EQ (raw (f.processor, "auto"), c.autoAfter) << c.key.getTextDescription();
        EXPECT_EQ (raw (f.processor, "power"), c.powerAfter) << c.key.getTextDescription();
        EXPECT_EQ (log.totalBegins(), c.gestures) << c.key.getTextDescription();
        EXPECT_FALSE (log.anyOpen());
    }
}

// Each press is its own edit for the host: power goes 1, 0, 1 with two begins and two ends, not
// one long gesture.
TEST (EditorKeys, PowerTwiceComesBackInTwoGestures)
{
    EditorFixture f;
    GestureLog log (f.processor);
    f.editor->keyPressed (juce::KeyPress ('b'));
    f.editor->keyPressed (juce::KeyPress ('b'));
    EXPECT_EQ (raw (f.processor, "power"), 1.0f);
    EXPECT_EQ (log.beginsOf ("power"), 2);
    EXPECT_EQ (log.endsOf ("power"), 2);
}

TEST (EditorKeys, BracketsStepTheStartingPoints)
{
    EditorFixture f;
    // With no starting point chosen yet, ']' lands on the first row. '[' then steps back over the
    // start of the list and wraps to the last.
    f.editor->keyPressed (juce::KeyPress (']'));
    EXPECT_EQ (f.editor->getPresetButton().getButtonText(), "Drum Bus Glue");
    f.editor->keyPressed (juce::KeyPress ('['));
    EXPECT_EQ (f.editor->getPresetButton().getButtonText(), "Parallel Crush");
}

TEST (EditorKeys, TheShortcutSheetTakesOverUntilEscape)
{
    EditorFixture f;
    auto& e = *f.editor;
    // "?" is typed with SHIFT on most keyboards; only its character counts.
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('/', juce::ModifierKeys (juce::ModifierKeys::shiftModifier), '?')));
    auto* sheet = e.getShortcutSheet();
    ASSERT_NE (sheet, nullptr);
    EXPECT_TRUE (sheet->isVisible());
    EXPECT_EQ (sheet->getBounds(), e.getLocalBounds());

    // The letter is reported as not handled, yet it must not toggle anything either; the auto
    // value that follows shows this.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('a'))) << "keys do not reach the face while the sheet is up";
    EXPECT_EQ (raw (f.processor, "auto"), 1.0f);

    // ALT is held to show that modifiers do not matter for closing, while the single letters are
    // refused with CTRL or SHIFT.
    EXPECT_TRUE (e.keyPressed (
        juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys (juce::ModifierKeys::altModifier), 0)));
    EXPECT_FALSE (sheet->isVisible());
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (raw (f.processor, "auto"), 0.0f);

    // Uses the pointer from the first opening, which stays valid because Escape hid the sheet
    // without deleting it.
    e.openShortcutSheet();
    EXPECT_EQ (sheet, e.getShortcutSheet()) << "made once and kept";
}

TEST (EditorKeys, TheTableListsWhatTheKeysDo)
{
    EditorFixture f;
    std::vector<std::pair<juce::String, juce::String>> pruma;
    // Rows of other sections are skipped, so those may change without touching this test.
    for (const auto& row : f.editor->getShortcuts().getRows())
        if (row.section == "PRUMA")
            pruma.emplace_back (row.keyText, row.description);
    // Order and wording both count. The step sizes and reset values are compared as text alone, so
    // a changed step or default also needs its row changed here and in the table itself.
    const std::vector<std::pair<juce::String, juce::String>> expected {
        { "A", "Toggle AUTO loudness match" },
        { "B", "Toggle POWER (honest bypass)" },
        { "P", "Open the starting points menu" },
        { "O", "Open the options menu" },
        { "[", "Previous starting point" },
        { "]", "Next starting point" },
        { "?", "Open this shortcut sheet" },
        { "ESC", "Close this sheet" },
        { "Wheel on Drive, Mix", "Step 5 %; SHIFT = 1 %" },
        { "Wheel on Tone, Output", "Step 0.5 dB; SHIFT = 0.1 dB" },
        { "Double-click a knob", "Reset: Drive 20 %, Mix 100 %, Tone and Output 0 dB" },
        { "Click a value / ENTER", "Type an exact value; ESC cancels" },
        { "Fine gestures", "The precision readouts show sub-frame changes" },
    };
    EXPECT_EQ (pruma, expected);
}

//==============================================================================
struct MenuLine
{
    juce::String text;
    // Kept in the order in which linesOf fills them; the braces there assign by position, and
    // swapping two of these flags would still compile.
    bool ticked, header, separator, submenu;
};

// Copies the text and flags, so the lines may outlive the menu. The iterator stays on the top
// level: a submenu shows up as one line, without its contents.
std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back ({ item.text, item.isTicked, item.isSectionHeader, item.isSeparator, item.subMenu != nullptr });
    }
    return lines;
}

// Null when no item has the name, and also when the item has no submenu. The pointer belongs to
// the menu item, so the menu must be kept in a variable for as long as the result is used.
const juce::PopupMenu* submenuNamed (const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == name)
            return it.getItem().subMenu.get();
    return nullptr;
}

TEST (EditorOptionsMenu, ItemsInOrderWithTheTrimTicked)
{
    EditorFixture f;
    const auto menu = f.editor->buildOptionsMenu();
    std::vector<juce::String> texts;
    // A separator is written as "---", so that its place in the order is compared too.
    for (const auto& line : linesOf (menu))
        texts.push_back (line.separator ? "---" : line.text);
    const std::vector<juce::String> expected { "INPUT CALIBRATION",
                                               "Character trim",
                                               "---",
                                               "PRESETS",
                                               "Starting points",
                                               "Controller...",
                                               "OPTIONS",
                                               "Show tooltips",
                                               "Check for updates",
                                               "Reduce visual effects",
                                               juce::String (
                                                   juce::CharPointer_UTF8 ("Keyboard shortcuts\xe2\x80\xa6")) };
    EXPECT_EQ (texts, expected);

    struct Case
    {
        float incal;
        const char* ticked;
    };
    // The tick needs a value close to a step, not merely a nearest one. 2.6 is 0.4 away from +3
    // and ticks it, whereas -4.4 is 1.4 from -3 and 1.6 from -6 and ticks nothing, leaving the
    // text empty.
    for (const auto& c : { Case { -6.0f, "-6 dB" }, Case { -4.4f, "" }, Case { 2.6f, "+3 dB" }, Case { 0.0f, "0 dB" } })
    {
        pruma::test::setPlain (f.processor, "incal", c.incal);
        // Built again for every value, because the tick is fixed when the menu is built. The
        // variable also keeps alive the submenu that trim points into.
        const auto built = f.editor->buildOptionsMenu();
        const auto* trim = submenuNamed (built, "Character trim");
        ASSERT_NE (trim, nullptr);
        juce::String tickedText;
        std::vector<juce::String> names;
        for (const auto& line : linesOf (*trim))
        {
            names.push_back (line.text);
            if (line.ticked)
                tickedText = line.text;
        }
        EXPECT_EQ (names, (std::vector<juce::String> { "-6 dB", "-3 dB", "0 dB", "+3 dB", "+6 dB" }));
        EXPECT_EQ (tickedText, c.ticked) << c.incal;
    }
}

TEST (EditorOptionsMenu, TrimAndReducedEffectsActAtOnce)
{
    EditorFixture f;
    GestureLog log (f.processor);
    // Starts away from 0, so that choosing "0 dB" really has to move the value and open a gesture.
    pruma::test::setPlain (f.processor, "incal", 4.0f);
    const auto menu = f.editor->buildOptionsMenu();
    for (juce::PopupMenu::MenuItemIterator it (*submenuNamed (menu, "Character trim")); it.next();)
        if (it.getItem().text == "0 dB")
            it.getItem().action();
    EXPECT_EQ (raw (f.processor, "incal"), 0.0f);
    EXPECT_EQ (log.beginsOf ("incal"), 1);
    EXPECT_EQ (log.endsOf ("incal"), 1);

    // This setting is shared and outlasts the editor. It is set to false first, so that choosing
    // the item turns the reduced effects on, and set back afterwards so that later tests do not
    // start with them.
    plexa4::ui::SharedSettings settings;
    (void) settings.setValue (plexa4::ui::SharedSettings::reduceVisualEffectsKey, false);
    const auto again = f.editor->buildOptionsMenu();
    for (juce::PopupMenu::MenuItemIterator it (again); it.next();)
        if (it.getItem().text == "Reduce visual effects")
            it.getItem().action();
    // Read from the same editor straight after the action, so the new interval has to apply
    // without reopening it.
    EXPECT_DOUBLE_EQ (f.editor->getFrameInterval(), 0.03);
    (void) settings.setValue (plexa4::ui::SharedSettings::reduceVisualEffectsKey, false);

    // An action that arrives after the editor is gone does nothing.
    const auto late = f.editor->buildOptionsMenu();
    // The menu is held by value, so its items and their actions outlive the editor. "+6 dB" would
    // move the trim from 0 to 6 if it still acted, and the processor is still there to show that
    // it did not.
    f.editor.reset();
    for (juce::PopupMenu::MenuItemIterator it (*submenuNamed (late, "Character trim")); it.next();)
        if (it.getItem().text == "+6 dB")
            it.getItem().action();
    EXPECT_EQ (raw (f.processor, "incal"), 0.0f);
}

// The menus wear the editor's glass look, which goes with the editor: closing it with its menus open must
// leave none of them on it (JUCE asserts when a look-and-feel dies in use).
TEST (EditorOptionsMenu, ClosingTheEditorWithItsMenusOpenLeavesNoneOnItsLook)
{
    EditorFixture f;
    f.editor->setVisible (true);
    f.editor->showOptionsMenu();
    f.editor->showPresetMenu();
    // Open menus are found among the editor's own children by the look they wear. The options and
    // preset buttons wear the same look and are left out, as they would otherwise raise the count
    // from 2 to 4.
    int menus = 0;
    for (auto* child : f.editor->getChildren())
        if (dynamic_cast<plexa4::glass::GlassLookAndFeel*> (&child->getLookAndFeel()) != nullptr
            && child != &f.editor->getOptionsButton() && child != &f.editor->getPresetButton())
            ++menus;
    EXPECT_EQ (menus, 2) << "the options and preset menus, in the editor and in its look";

    f.editor.reset(); // the test's main fails on the assertion
    // Dismisses whatever menu might still be active, so that none is carried into the next test.
    juce::PopupMenu::dismissAllActiveMenus();
}

// The title, the logo, the small value boxes with the readout, and the switch labels with the maker line, in
// face units: the cards keep clear of them at every size, and all four are hard for the placement.
TEST (EditorTooltips, CardsKeepClearOfTheFacesWordsAtEverySize)
{
    // Each entry is x, y, width and height at the 720 by 440 face size, followed by the weight.
    const plexa4::ui::detail::Avoid faceWords[] = {
        { { 34.0f, 40.0f, 230.0f, 76.0f }, 3.0f },
        { { 520.0f, 22.0f, 156.0f, 34.0f }, 1.5f },
        { { 378.0f, 257.0f, 315.0f, 88.0f }, 2.0f },
        { { 460.0f, 392.0f, 130.0f, 18.0f }, 1.5f },
    };
    // Compares with a tolerance of a thousandth, because the areas are scaled in floating point
    // and need not match to the last bit.
    const auto same = [] (const plexa4::ui::detail::Avoid& a, const plexa4::ui::detail::Avoid& b)
    {
        const auto near = [] (float x, float y) { return std::abs (x - y) < 1.0e-3f; };
        return near (a.area.getX(), b.area.getX()) && near (a.area.getY(), b.area.getY())
               && near (a.area.getWidth(), b.area.getWidth()) && near (a.area.getHeight(), b.area.getHeight())
               && near (a.weight, b.weight);
    };

    EditorFixture f;
    auto& look = f.editor->getTooltipHost().getWindow().getCardLook();
    // An empty provider cannot be called, so the test stops here rather than at the first use in
    // the loop.
    ASSERT_TRUE (look.avoidProvider != nullptr);
    for (const auto width : { 600, 720, 1152 })
    {
        // Multiplies before dividing, as 440 / 720 alone is 0 in whole numbers. Width 1152 gives a
        // height of 704, and 600 gives 366 with the fraction dropped.
        f.editor->setSize (width, width * 440 / 720);
        // The scale below is worked out from the requested width, so an editor that settled on
        // another size would make every expected area wrong.
        ASSERT_EQ (f.editor->getWidth(), width);
        // At 1152 wide the scale is 1.6, and the first area { 34, 40, 230, 76 } becomes { 54.4,
        // 64, 368, 121.6 }. Its weight stays 3, as weights do not scale.
        const auto a = static_cast<float> (width) / 720.0f;
        const auto areas = f.editor->tooltipAvoidAreas();
        // Has to stop the test on a mismatch, since the loop indexes both lists up to this size.
        ASSERT_EQ (areas.size(), std::size (faceWords)) << width << " wide";
        // What the card placement is given for a card, here one of the Drive knob.
        const auto given = look.avoidProvider (f.editor->getKnob (0).getBounds());
        for (size_t i = 0; i < std::size (faceWords); ++i)
        {
            const plexa4::ui::detail::Avoid expected { faceWords[i].area * a, faceWords[i].weight };
            const auto text = juce::String (width) + " wide, area " + juce::String (i) + " " + expected.area.toString()
                              + " weight " + juce::String (expected.weight);
            EXPECT_TRUE (same (areas[i], expected))
                << text << ": the editor gives " << areas[i].area.toString() << " weight " << areas[i].weight;
            // The editor's own list is compared place by place, but here an area may be anywhere,
            // as the provider is free to give others besides these.
            EXPECT_TRUE (std::any_of (given.begin(), given.end(), [&] (const auto& g) { return same (g, expected); }))
                << text << ": not among the areas the card window avoids";
        }
    }
}

TEST (EditorTooltips, CardsInTheEditorsStyle)
{
    EditorFixture f;
    // A reference into the look, which is reached through the editor, so the fixture has to live
    // as long as it is read.
    const auto& style = f.editor->getTooltipHost().getWindow().getCardLook().style;
    // Each entry holds a name for the failure message, then the colour in use and the expected
    // ARGB value. The shadow is the one translucent colour: alpha 0x8c is 140 of 255, about 55 %.
    const std::pair<const char*, std::pair<juce::Colour, juce::uint32>> colours[] = {
        { "fill", { style.fillColour, 0xff0c0e11 } },     { "edge", { style.edgeColour, 0xff3b3d40 } },
        { "shadow", { style.shadowColour, 0x8c000000 } }, { "title", { style.titleColour, 0xffb3b0a9 } },
        { "body", { style.bodyColour, 0xffe8e4da } },     { "note", { style.noteColour, 0xffa4a199 } },
    };
    for (const auto& [name, pair] : colours)
        EXPECT_EQ (pair.first.getARGB(), pair.second) << name;
    const std::pair<const char*, std::pair<float, float>> sizes[] = {
        { "margin", { style.margin, 20.0f } },
        { "corner radius", { style.cornerRadius, 3.0f } },
        { "title kerning", { style.titleKerning, 0.22f } },
        { "title height", { style.titleHeight, 10.0f } },
        { "body height", { style.bodyHeight, 12.5f } },
        { "note height", { style.noteHeight, 11.5f } },
    };
    // Sizes are floats and compared with a small rounding tolerance, while the colours above have
    // to match exactly.
    for (const auto& [name, pair] : sizes)
        EXPECT_FLOAT_EQ (pair.first, pair.second) << name;
    EXPECT_TRUE (style.uppercaseTitle);
    EXPECT_FALSE (style.boldTitle);
    EXPECT_FALSE (style.tintFromFace) << "the editor's card colours, not the face's";
    EXPECT_FALSE (style.font) << "the kit's own fonts";
}
} // namespace
