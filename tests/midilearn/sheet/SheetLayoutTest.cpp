#include "SheetTestSupport.h"
#include "midilearn/sheet/SheetLayout.h"

#include <gtest/gtest.h>

namespace tarnel::midi::test
{
TEST (SheetLayout, BaseSizeGivesTheStackedPanel)
{
    SheetRig s;
    auto& sheet = *s.sheet;
    EXPECT_FLOAT_EQ (sheet.theme.scale, 1.0f);
    EXPECT_EQ (sheet.getBounds(), juce::Rectangle<int> (0, 0, 720, 440));
    // The panel is centred: 32 + 656 + 32 = 720 and 27 + 386 + 27 = 440. Inside it the viewport is
    // inset by 24 on each side, 656 - 48 = 608, and starts below the title at 27 + 48 = 75.
    EXPECT_EQ (sheet.panelArea, juce::Rectangle<int> (32, 27, 656, 386));
    EXPECT_EQ (sheet.titleArea.getHeight(), 48);
    EXPECT_EQ (sheet.titleArea.getX(), 32 + 24);
    EXPECT_EQ (sheet.viewport.getBounds(), juce::Rectangle<int> (56, 75, 608, 330));
    EXPECT_FALSE (sheet.wide);
    // -1 stands for no divider; only the wide layout has one.
    EXPECT_EQ (sheet.dividerX, -1);
}

TEST (SheetLayout, ScaleAndLayoutFollowTheEditorSize)
{
    struct Case
    {
        int width, height;
        float maxScale, scale;
        bool wide;
    };
    // The base aspect stays stacked up to maxScale; past it, or wider than the aspect, the sheet goes wide.
    // 752 x 524 at maxScale 1 is the smallest wide sheet: inner 640 u and a viewport of 400 u.
    const Case cases[] = {
        { 1440, 880, 2.0f, 2.0f, false }, { 2160, 1320, 2.0f, 2.0f, true }, { 360, 220, 2.0f, 0.75f, false },
        { 3000, 2000, 2.0f, 2.0f, true }, { 752, 524, 1.0f, 1.0f, true },   { 751, 524, 1.0f, 1.0f, false },
        { 752, 523, 1.0f, 1.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        SheetTheme theme;
        theme.maxScale = c.maxScale;
        SheetRig s (0, theme);
        s.resize (c.width, c.height);
        EXPECT_FLOAT_EQ (s.sheet->theme.scale, c.scale);
        EXPECT_EQ (s.sheet->wide, c.wide);
        EXPECT_EQ (s.sheet->dividerX >= 0, c.wide);
    }
}

TEST (SheetLayout, SearchFieldFromNineControlsWhenStackedAndAlwaysWhenWide)
{
    // The rig's processor has five automatable parameters before its extras.
    for (const auto& [extra, shown] : { std::pair { 3, false }, std::pair { 4, true } })
    {
        SheetRig s (extra);
        EXPECT_EQ (s.sheet->controls.size(), static_cast<size_t> (5 + extra));
        EXPECT_EQ (s.sheet->searchField.isVisible(), shown) << extra;
        s.resize (3000, 2000);
        EXPECT_TRUE (s.sheet->searchField.isVisible());
    }
}

TEST (SheetLayout, NarrowRowsDropTheRangeColumnThenShrinkTheButtons)
{
    SheetRig s;
    EXPECT_EQ (s.sheet->rangeWidth, s.u (92));
    EXPECT_EQ (s.sheet->learnWidth, s.u (64));

    s.resize (400, 800);
    EXPECT_EQ (s.sheet->rangeWidth, 0);
    EXPECT_EQ (s.sheet->learnWidth, s.u (64));

    // The range column is already gone at this width, so the buttons give way next, from 64 to 56
    // units.
    s.resize (300, 800);
    EXPECT_EQ (s.sheet->rangeWidth, 0);
    EXPECT_EQ (s.sheet->learnWidth, s.u (56));
    EXPECT_EQ (s.sheet->removeWidth, s.u (56));
}

TEST (SheetLayout, TheRangeColumnShowsFromRowsOf480UnitsInBothLayouts)
{
    // A row holds a name of at least 120 u after its 14 u pad and before a 10 u gap, CC 60 u, channel 44 u,
    // range 92 u, two 64 u buttons and a 12 u margin: 480 u in all. Narrower rows lose the range first.
    constexpr int fullRow = 120 + 14 + 10 + 60 + 44 + 92 + 2 * 64 + 12;
    struct Sweep
    {
        const char* layout;
        int height, fromWidth, toWidth;
        bool wide;
    };
    const Sweep sweeps[] = { { "stacked", 500, 400, 900, false }, { "wide", 2000, 752, 1000, true } };
    for (const auto& sweep : sweeps)
    {
        SCOPED_TRACE (sweep.layout);
        SheetTheme theme;
        theme.minScale = theme.maxScale = 1.0f; // units are pixels at every width
        SheetRig s (0, theme);
        bool sawNarrower = false, sawFull = false;
        for (int width = sweep.fromWidth; width <= sweep.toWidth; ++width)
        {
            s.resize (width, sweep.height);
            ASSERT_EQ (s.sheet->wide, sweep.wide) << width;
            const auto row = s.sheet->listHeaderArea.getWidth();
            sawNarrower = sawNarrower || row == fullRow - 1;
            sawFull = sawFull || row == fullRow;
            EXPECT_EQ (s.sheet->rangeWidth, row >= fullRow ? 92 : 0) << "editor " << width << ", row " << row;
        }
        EXPECT_TRUE (sawNarrower && sawFull) << "the sweep crosses the edge";
    }
}

TEST (SheetLayout, WideDeviceListShowsTheRowsThatFitFromTwoUpToSix)
{
    // Room for n rows: the body's height less the size line, the 226 u of the mapping section, two titles
    // of 36 u, two gaps of 22 u and the top 20 u, over 28 u a row.
    struct Case
    {
        const char* name;
        float scale;
        int width, height, rows;
    };
    const Case cases[] = {
        { "smallest wide sheet: room for none", 1.0f, 752, 524, 2 },
        { "full panel: room for three", 1.0f, 1000, 2000, 3 },
        // Only at such a scale do the units round to room for seven.
        { "tiny scale: room for seven", 0.053f, 3000, 3000, 6 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SheetTheme theme;
        theme.minScale = theme.maxScale = c.scale;
        SheetRig s (0, theme);
        for (int i = 2; i <= 9; ++i)
            s.rig.devices->plug ("dev-" + juce::String (i));
        s.sheet->rescanWord.onClick();
        ASSERT_EQ (s.sheet->deviceWords.size(), 10u);
        s.resize (c.width, c.height);
        ASSERT_TRUE (s.sheet->wide);
        EXPECT_EQ (s.sheet->deviceViewport.getHeight(), c.rows * s.u (28));
    }
}

TEST (SheetLayout, DeviceRowsAndTheNoDeviceNote)
{
    SheetRig s;
    // "Off" and "dev-1".
    ASSERT_EQ (s.sheet->deviceWords.size(), 2u);
    EXPECT_EQ (s.sheet->deviceViewport.getHeight(), 2 * s.u (28));
    EXPECT_TRUE (s.sheet->noDeviceArea.isEmpty());

    s.rig.devices->unplug ("dev-1");
    s.sheet->rescanWord.onClick();
    ASSERT_EQ (s.sheet->deviceWords.size(), 1u);
    EXPECT_EQ (s.sheet->deviceWords[0]->getButtonText(), "Off");
    EXPECT_EQ (s.sheet->noDeviceArea.getHeight(), s.u (24));

    // Five devices are added and dev-1 stays unplugged, so with Off there are six words.
    for (int i = 2; i <= 6; ++i)
        s.rig.devices->plug ("dev-" + juce::String (i));
    s.sheet->rescanWord.onClick();
    EXPECT_EQ (s.sheet->deviceWords.size(), 6u);
    // At most three rows in the stacked layout; the rest scroll.
    EXPECT_EQ (s.sheet->deviceViewport.getHeight(), 3 * s.u (28));
}

TEST (SheetLayout, SizeWordsSplitThreeAndThreeWhenTheyDoNotFitOneLine)
{
    SheetRig s;
    s.resize (180, 800);
    ASSERT_EQ (s.sheet->sizeChoices.size(), 6u);
    const auto firstLineY = s.sheet->sizeChoices[0].word->getY();
    int onFirstLine = 0;
    for (const auto& c : s.sheet->sizeChoices)
        onFirstLine += c.word->getY() == firstLineY ? 1 : 0;
    EXPECT_EQ (onFirstLine, 3);
    EXPECT_FALSE (s.sheet->percentMarkArea.isEmpty());
}

//==============================================================================
// The layout alone, as a function of the sheet's size: no window, no component, no font.
namespace
{
/** A sheet of w x h at `scale` whose words have fixed widths in units, as text in a scaled font has: six
    size words of 25 u (one line in the wide column), two device words, five controls, nothing mapped. */
SheetLayout::Input sheetOf (int w, int h, float scale = 1.0f)
{
    const auto u = [scale] (float n) { return juce::roundToInt (n * scale); };
    SheetLayout::Input in;
    in.width = w;
    in.height = h;
    in.scale = scale;
    in.closeWidth = in.rescanWidth = in.saveDefaultWidth = in.clearDefaultWidth = u (50);
    in.lowResWidth = in.highResWidth = in.followWidth = in.toggleWidth = in.applyWidth = u (40);
    in.sizeWidths.assign (6, u (25));
    in.deviceWords = 2;
    in.controls = in.rows = 5;
    return in;
}
} // namespace

TEST (SheetLayoutAlone, TwoColumnsFromAnInnerWidthOf640AndAViewportOf400Units)
{
    // Both are needed for two columns, at every scale. Stacked content taller than its viewport scrolls, and
    // the body then leaves room for the scroll bar and a 6 u gap beside it.
    struct Case
    {
        int width, height;
        float scale;
        int controls;
        bool wide, search, scrolls;
    };
    const Case cases[] = {
        { 720, 440, 1.0f, 5, false, false, true },  { 720, 600, 1.0f, 8, false, false, false },
        { 720, 600, 1.0f, 9, false, true, true },   { 752, 524, 1.0f, 5, true, true, false },
        { 751, 524, 1.0f, 5, false, false, false }, { 752, 523, 1.0f, 5, false, false, false },
        { 1504, 1048, 2.0f, 5, true, true, false }, { 1503, 1048, 2.0f, 5, false, false, false },
        { 564, 393, 0.75f, 5, true, true, false },  { 563, 393, 0.75f, 5, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.scale));
        auto in = sheetOf (c.width, c.height, c.scale);
        in.controls = in.rows = c.controls;
        const auto l = SheetLayout::compute (in);
        const auto u = [&c] (float n) { return juce::roundToInt (n * c.scale); };
        EXPECT_EQ (l.wide, c.wide);
        EXPECT_EQ (l.dividerX >= 0, c.wide);
        EXPECT_EQ (l.searchShown, c.search);
        EXPECT_EQ (l.bodyHeight > l.viewport.getHeight(), c.scrolls) << l.bodyHeight;
        EXPECT_EQ (l.bodyWidth, l.viewport.getWidth() - (c.scrolls ? l.scrollBarThickness + u (6) : 0));
        if (c.wide)
            EXPECT_GE (l.viewport.getWidth(), u (640));
        else
            EXPECT_TRUE (l.viewport.getWidth() < u (640) || l.viewport.getHeight() < u (400));
    }
}

TEST (SheetLayoutAlone, RowsBelow480UnitsDropTheRangeAndBelow388ShrinkTheButtons)
{
    // The stacked row is the body's width; the wide row is what the list column keeps of the body beside
    // the 232 u right column, the 24 u gaps on both sides of the divider and the 12 u scroll bar reserve.
    struct Case
    {
        bool wide;
        int width;
        float scale;
        int row, range, button;
    };
    const Case cases[] = {
        { false, 592, 1.0f, 480, 92, 64 },  { false, 591, 1.0f, 479, 0, 64 }, { false, 1184, 2.0f, 960, 184, 128 },
        { false, 1183, 2.0f, 959, 0, 128 }, { true, 885, 1.0f, 480, 92, 64 }, { true, 884, 1.0f, 479, 0, 64 },
        { true, 793, 1.0f, 388, 0, 64 },    { true, 792, 1.0f, 387, 0, 56 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.wide ? "wide " : "stacked ") + juce::String (c.width) + " at "
                      + juce::String (c.scale));
        const auto l = SheetLayout::compute (sheetOf (c.width, 4000, c.scale));
        ASSERT_EQ (l.wide, c.wide);
        EXPECT_EQ (l.listHeaderArea.getWidth(), c.row);
        EXPECT_EQ (l.columns.rangeWidth, c.range);
        EXPECT_EQ (l.columns.showsRange(), c.range > 0);
        EXPECT_EQ (l.columns.learnWidth, c.button);
        EXPECT_EQ (l.columns.removeWidth, c.button);
        // Learn and Remove end at the row's 12 u margin.
        EXPECT_EQ (l.columns.buttonsX + 2 * c.button, c.row - juce::roundToInt (12 * c.scale));
    }
}

TEST (SheetLayoutAlone, DeviceRowsAsTheyFitTwoToSixWideAndAtMostThreeStacked)
{
    // Wide, the room is the body's height less the size line, the mapping section (226 u, 32 u more with
    // the Follow and Toggle row), two titles of 36 u, two gaps of 22 u, the top 20 u and a 20 u size status.
    // Without a MIDI input, a 24 u note follows the list.
    struct Case
    {
        const char* name;
        int width, height;
        float scale;
        int words;
        bool buttonRow, sizeStatus, noDevice, wide;
        int rows;
    };
    const Case cases[] = {
        { "wide, room for three", 1000, 2000, 1.0f, 10, false, false, false, true, 3 },
        { "wide, the button row takes one", 1000, 2000, 1.0f, 10, true, false, false, true, 2 },
        { "wide, a size status still leaves three", 1000, 2000, 1.0f, 10, false, true, false, true, 3 },
        { "wide, room for none still shows two", 752, 524, 1.0f, 10, false, false, false, true, 2 },
        { "wide, room for seven shows six", 3000, 3000, 0.053f, 10, false, false, false, true, 6 },
        { "wide, fewer words than room", 1000, 2000, 1.0f, 2, false, false, false, true, 2 },
        { "stacked, sizes beside inputs, three at most", 720, 440, 1.0f, 10, false, false, false, false, 3 },
        { "stacked, sizes above inputs, three at most", 400, 800, 1.0f, 10, false, false, false, false, 3 },
        { "stacked, Off alone", 720, 440, 1.0f, 1, false, false, true, false, 1 },
        { "wide, Off alone", 2000, 2000, 2.0f, 1, false, false, true, true, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto in = sheetOf (c.width, c.height, c.scale);
        in.deviceWords = c.words;
        in.buttonRow = c.buttonRow;
        in.sizeStatus = c.sizeStatus;
        in.noDevice = c.noDevice;
        const auto l = SheetLayout::compute (in);
        const auto row = juce::roundToInt (28 * c.scale);
        ASSERT_EQ (l.wide, c.wide);
        EXPECT_EQ (l.deviceRowsShown, c.rows);
        EXPECT_EQ (l.deviceViewport.getHeight(), c.rows * row);
        // Every word has its row in the scrolling list, whether it shows or not.
        ASSERT_EQ (l.deviceWords.size(), static_cast<size_t> (c.words));
        EXPECT_EQ (l.deviceWords.back().getY(), (c.words - 1) * row);
        EXPECT_EQ (l.deviceList.getHeight(), c.words * row);
        EXPECT_EQ (l.noDeviceArea.getY(), l.deviceViewport.getBottom());
        EXPECT_EQ (l.noDeviceArea.getHeight(), c.noDevice ? juce::roundToInt (24 * c.scale) : 0);
    }
}

TEST (SheetLayoutAlone, ScaleIsTheSmallerRatioToTheBaseHeldWithinItsLimits)
{
    struct Case
    {
        int width, height;
        float scale;
    };
    // Base 720 x 440, limits 0.75 to 2.
    const Case cases[] = { { 720, 440, 1.0f },   { 1080, 660, 1.5f }, { 1440, 440, 1.0f }, { 720, 880, 1.0f },
                           { 2160, 1320, 2.0f }, { 360, 220, 0.75f }, { 0, 0, 0.75f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (SheetLayout::scaleFor (c.width, c.height, 720, 440, 0.75f, 2.0f), c.scale)
            << c.width << " x " << c.height;
}
} // namespace tarnel::midi::test
