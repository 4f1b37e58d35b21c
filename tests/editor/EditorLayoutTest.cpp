/*
 * Checks the editor's geometry, start-up size, fixed texts and value-box formatting through direct
 * calls, with no pointer or key input. The placement test finds each widget by name through
 * `widgetNamed` and compares its bounds with a table of literal rectangles, one column per editor
 * width. The two start-up tests build their own processor and editor, because the sizes they try
 * must be in place before the editor's constructor runs. The size saved for the user is shared
 * between tests, so the one that stores odd values resets it at its end.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using pruma::test::EditorFixture;

// One row of the table below: a name that `widgetNamed` understands and the bounds expected at
// editor widths 720, 600 and 1152. For example "tone" at 600 scales by 600/720: its top 118
// becomes 98.33 and its bottom 238 becomes 198.33, so the enclosing square runs from 98 to 199 and
// is 101 high, while its left and right edges land exactly on 305 and 405.
struct Placement
{
    const char* widget;
    juce::Rectangle<int> at720, at600, at1152;
};

// Maps a table name to the live widget. The knob order fixed here, 0 drive, 1 tone, 2 mix, 3
// output, is the one the other tests index by.
juce::Component* widgetNamed (PrumaAudioProcessorEditor& e, const juce::String& name)
{
    if (name == "ring")
        return &e.getCoalRing();
    if (name == "drive")
        return &e.getKnob (0);
    if (name == "tone")
        return &e.getKnob (1);
    if (name == "mix")
        return &e.getKnob (2);
    if (name == "output")
        return &e.getKnob (3);
    if (name == "auto")
        return &e.getAutoButton();
    if (name == "power")
        return &e.getPowerButton();
    if (name == "options")
        return &e.getOptionsButton();
    if (name == "tips")
        return &e.getTipsKey();
    if (name == "previous")
        return &e.getPreviousButton();
    if (name == "preset")
        return &e.getPresetButton();
    if (name == "next")
        return &e.getNextButton();
    if (name == "readout")
        return &e.getReadout();
    // The last character is the index, so "entry2" gives value entry 2; this reads a single digit.
    if (name.startsWith ("entry"))
        return e.getValueEntry (name.getLastCharacters (1).getIntValue());
    // An unknown name ends in the caller's `ASSERT_NE`, so a misspelt table row fails instead of
    // being skipped.
    return nullptr;
}

// Square widgets take the smallest whole-pixel square holding the scaled one; rectangles round each edge
// number on its own (JUCE's roundToInt, halves to even), all in single precision, so a square may come
// out one pixel off square. The 600
// and 1152 columns are worked out from the face units outside this code.
const Placement placements[] = {
    { "ring", { 76, 121, 258, 258 }, { 63, 100, 216, 216 }, { 121, 193, 414, 414 } },
    { "drive", { 76, 121, 258, 258 }, { 63, 100, 216, 216 }, { 121, 193, 414, 414 } },
    { "tone", { 366, 118, 120, 120 }, { 305, 98, 100, 101 }, { 585, 188, 193, 193 } },
    { "mix", { 476, 118, 120, 120 }, { 396, 98, 101, 101 }, { 761, 188, 193, 193 } },
    { "output", { 586, 118, 120, 120 }, { 488, 98, 101, 101 }, { 937, 188, 193, 193 } },
    { "auto", { 473, 358, 34, 34 }, { 394, 298, 29, 29 }, { 756, 572, 56, 56 } },
    { "power", { 545, 358, 34, 34 }, { 454, 298, 29, 29 }, { 872, 572, 55, 56 } },
    { "options", { 662, 358, 28, 28 }, { 551, 298, 24, 24 }, { 1059, 572, 45, 46 } },
    { "tips", { 594, 358, 58, 28 }, { 495, 298, 48, 23 }, { 950, 573, 93, 45 } },
    { "previous", { 380, 76, 30, 30 }, { 317, 63, 25, 25 }, { 608, 122, 48, 48 } },
    { "preset", { 416, 76, 239, 30 }, { 347, 63, 199, 25 }, { 666, 122, 382, 48 } },
    { "next", { 661, 76, 30, 30 }, { 551, 63, 25, 25 }, { 1058, 122, 48, 48 } },
    { "readout", { 388, 320, 294, 22 }, { 323, 267, 245, 18 }, { 621, 512, 470, 35 } },
    { "entry0", { 152, 375, 106, 45 }, { 127, 312, 88, 38 }, { 243, 600, 170, 72 } },
    { "entry1", { 382, 263, 97, 47 }, { 318, 219, 81, 39 }, { 611, 421, 155, 75 } },
    { "entry2", { 487, 263, 97, 47 }, { 406, 219, 81, 39 }, { 779, 421, 155, 75 } },
    { "entry3", { 592, 263, 97, 47 }, { 493, 219, 81, 39 }, { 947, 421, 155, 75 } },
};

TEST (EditorLayout, EveryWidgetSitsWhereTheFaceHasItAtThreeSizes)
{
    EditorFixture f;
    // One editor goes through all three sizes, so a layout that scaled its previous bounds instead
    // of the face would carry rounding errors from 600 into 1152. The first element spells out
    // `std::pair` because the element type cannot be deduced from bare braces.
    for (const auto& [width, height] : { std::pair { 720, 440 }, { 600, 367 }, { 1152, 704 } })
    {
        f.editor->setSize (width, height);
        // Checked first, so that a refused size is not reported as seventeen misplaced widgets.
        ASSERT_EQ (f.editor->getWidth(), width);
        ASSERT_EQ (f.editor->getHeight(), height);
        for (const auto& p : placements)
        {
            auto* widget = widgetNamed (*f.editor, p.widget);
            ASSERT_NE (widget, nullptr) << p.widget;
            const auto expected = width == 720 ? p.at720 : (width == 600 ? p.at600 : p.at1152);
            EXPECT_EQ (widget->getBounds(), expected) << p.widget << " at width " << width;
        }
    }
}

TEST (EditorLayout, ValueEntryFontFollowsTheScaleWithinItsClamp)
{
    EditorFixture f;
    // 14 is the height at the default width and scales with it: 1152 / 720 = 1.6, and 14 * 1.6 =
    // 22.4.
    for (const auto& [width, height, fontHeight] :
         { std::tuple { 600, 367, 14.0f * 600.0f / 720.0f }, { 720, 440, 14.0f }, { 1152, 704, 22.4f } })
    {
        f.editor->setSize (width, height);
        for (int i = 0; i < 4; ++i)
        {
            auto* entry = f.editor->getValueEntry (i);
            ASSERT_NE (entry, nullptr);
            EXPECT_NEAR (entry->getTextEditor().getFont().getHeight(), fontHeight, 1.0e-3f) << width;
        }
    }

    // A host forcing a size outside the limits still gets the clamp.
    for (const auto& [width, height, fontHeight] : { std::tuple { 300, 183, 10.5f }, { 2400, 1467, 35.0f } })
    {
        // `setBounds` does not go through the constrainer, so the editor really becomes 300 or
        // 2400 wide. Unclamped, the font would be 14 * 300 / 720 = 5.83 or 14 * 2400 / 720 =
        // 46.67; the expected 10.5 and 35 are the clamp's ends.
        f.editor->juce::Component::setBounds (0, 0, width, height);
        ASSERT_EQ (f.editor->getWidth(), width);
        EXPECT_NEAR (f.editor->getValueEntry (1)->getTextEditor().getFont().getHeight(), fontHeight, 1.0e-3f);
    }
}

TEST (EditorLayout, SizeLimitsAndAspectHoldForEverySizeChange)
{
    EditorFixture f;
    auto* constrainer = f.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // Both height limits follow from the widths at 720:440: 600 gives 366.67, rounded to 367, and
    // 1152 gives exactly 704.
    EXPECT_EQ (constrainer->getMinimumWidth(), 600);
    EXPECT_EQ (constrainer->getMinimumHeight(), 367);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1152);
    EXPECT_EQ (constrainer->getMaximumHeight(), 704);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 720.0 / 440.0);
    EXPECT_TRUE (f.editor->isResizable());

    // Too large both ways, too small both ways, and within the limits but too wide for its height
    // (900 / 440 is about 2.05).
    for (const auto& wanted : { juce::Rectangle<int> (0, 0, 2000, 900), { 0, 0, 100, 100 }, { 0, 0, 900, 440 } })
    {
        f.editor->setBoundsConstrained (wanted);
        const auto w = f.editor->getWidth(), h = f.editor->getHeight();
        EXPECT_GE (w, 600);
        EXPECT_LE (w, 1152);
        EXPECT_GE (h, 367);
        EXPECT_LE (h, 704);
        // The tolerance leaves room for whole pixels: 600 / 367 is 1.6349 against the exact
        // 1.6364.
        EXPECT_NEAR (static_cast<double> (w) / h, 720.0 / 440.0, 0.01) << w << " x " << h;
        // The processor's copy must follow each resize, since a new editor takes its starting size
        // from these two fields.
        EXPECT_EQ (f.processor.editorWidth.load(), w);
        EXPECT_EQ (f.processor.editorHeight.load(), h);
    }
}

TEST (EditorLayout, PluginStateSizeIsUsedOnlyWithinTheLimits)
{
    struct Case
    {
        int stateWidth, stateHeight;
        int expectedWidth, expectedHeight;
    };
    // A state size outside the limits is dropped as a whole, not clamped: 1200 x 700 gives 720 x
    // 440 rather than 1152 x 704, and 599 fails by one pixel. Both limits themselves are accepted.
    for (const auto& c : { Case { 800, 489, 800, 489 }, Case { 1200, 700, 720, 440 }, Case { 0, 0, 720, 440 },
                           Case { 600, 367, 600, 367 }, Case { 1152, 704, 1152, 704 }, Case { 599, 367, 720, 440 } })
    {
        plexa4::ui::SharedSettings settings;
        // The saved size is set to 720 x 440 beforehand, so the fallback does not depend on what
        // an earlier test left.
        ASSERT_TRUE (settings.setEditorSize ("Pruma", 720, 440));
        PrumaAudioProcessor processor;
        processor.editorWidth = c.stateWidth;
        processor.editorHeight = c.stateHeight;
        PrumaAudioProcessorEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), c.expectedWidth) << c.stateWidth << " x " << c.stateHeight;
        EXPECT_EQ (editor.getHeight(), c.expectedHeight) << c.stateWidth << " x " << c.stateHeight;
    }
}

TEST (EditorLayout, WithoutAStateSizeTheSizeSavedForThisUserIsUsed)
{
    struct Case
    {
        int savedWidth, savedHeight, width, height;
    };
    // Unlike a state size, a saved size outside the limits is fitted into them. For 100 x 50 the
    // height rises to 367, and 367 * 720 / 440 = 600.5 rounds to a width of 601.
    for (const auto& c : { Case { 1000, 611, 1000, 611 }, Case { 2000, 1000, 1152, 704 }, Case { 100, 50, 601, 367 } })
    {
        plexa4::ui::SharedSettings settings;
        ASSERT_TRUE (settings.setEditorSize ("Pruma", c.savedWidth, c.savedHeight));
        PrumaAudioProcessor processor;
        PrumaAudioProcessorEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), c.width) << c.savedWidth << " x " << c.savedHeight;
        EXPECT_EQ (editor.getHeight(), c.height) << c.savedWidth << " x " << c.savedHeight;
    }
    // Otherwise the last case's size would stay saved and later editors could open with it.
    pruma::test::EditorFixture::resetSavedSize();
}

TEST (EditorLayout, TextsAUserAndAScreenReaderMeet)
{
    EditorFixture f;
    auto& e = *f.editor;
    EXPECT_EQ (e.getTitle(), "Pruma Saturator");
    EXPECT_EQ (e.getKnob (0).getTitle(), "Drive");
    EXPECT_EQ (e.getAutoButton().getTitle(), "Auto loudness compensation");
    EXPECT_EQ (e.getOptionsButton().getDescription(), "Input calibration, presets, tooltips and the shortcut guide");
    EXPECT_EQ (e.getReadout().getName(), "Input and output peak dBFS; power and Auto state");
    EXPECT_EQ (e.getCoalRing().getName(), "coal");
    // The literal is split after `\x93` because a hex escape takes in every hex digit that
    // follows; joined to "100" it would read as one oversized escape.
    EXPECT_EQ (e.getKnob (2).getTooltip(),
               juce::String (juce::CharPointer_UTF8 ("MIX \xe2\x80\x94 parallel blend, dry stays time-aligned; "
                                                     "0\xe2\x80\x93"
                                                     "100 %. Wheel = 5 % steps; double-click = 100 %")));
    // The property carries the parameter's ID, which ties knob 0 to "drive" and knob 3 to
    // "output".
    EXPECT_EQ (e.getKnob (0).getProperties()[plexa4::ui::FeelSlider::parameterProperty].toString(), "drive");
    EXPECT_EQ (e.getKnob (3).getProperties()[plexa4::ui::FeelSlider::parameterProperty].toString(), "output");
    EXPECT_EQ (e.getKnob (0).getFeel().defaultValue, 20.0);
    // The same value the mix tooltip above promises for a double-click.
    EXPECT_EQ (e.getKnob (2).getFeel().defaultValue, 100.0);
    EXPECT_EQ (e.getKnob (1).getFeel().snapInterval, 1.0);
    EXPECT_EQ (e.getKnob (0).getFeel().step, 5.0);
    EXPECT_EQ (e.getKnob (0).getFeel().fineStep, 1.0);

    // The ring is added before the drive knob, so the knob is drawn on top of it.
    EXPECT_LT (e.getIndexOfChildComponent (&e.getCoalRing()), e.getIndexOfChildComponent (&e.getKnob (0)));
}

TEST (EditorValueText, FormatsAndParsesInTheBoxesUnits)
{
    struct Case
    {
        float value;
        bool percent;
        const char* text;
    };
    // Percent shows one decimal and dB two. A value that rounds to zero loses its minus sign:
    // -0.004 dB reads "0.00 dB", not "-0.00 dB", and so does negative zero.
    for (const auto& c :
         { Case { 20.0f, true, "20.0 %" }, Case { -0.004f, false, "0.00 dB" }, Case { -3.5f, false, "-3.50 dB" },
           Case { -0.04f, true, "0.0 %" }, Case { 100.0f, true, "100.0 %" }, Case { 12.0f, false, "12.00 dB" },
           Case { -0.0f, false, "0.00 dB" } })
        EXPECT_EQ (PrumaAudioProcessorEditor::formatValueText (c.value, c.percent), c.text) << c.value;

    // The result is an optional, and an empty one never equals a number, so these comparisons also
    // prove that parsing succeeded. A unit belonging to the other kind of box is refused, as is
    // text without a number.
    EXPECT_EQ (PrumaAudioProcessorEditor::parseValueText ("12.5 dB", false), 12.5f);
    EXPECT_EQ (PrumaAudioProcessorEditor::parseValueText ("55 %", true), 55.0f);
    EXPECT_FALSE (PrumaAudioProcessorEditor::parseValueText ("55 %", false).has_value());
    EXPECT_FALSE (PrumaAudioProcessorEditor::parseValueText ("loud", true).has_value());
}
} // namespace
