#include "SheetTestSupport.h"

#include <gtest/gtest.h>

namespace tarnel::midi::test
{
TEST (SheetLayout, BaseSizeGivesTheStackedPanel)
{
    SheetRig s;
    auto& sheet = *s.sheet;
    EXPECT_FLOAT_EQ (sheet.theme.scale, 1.0f);
    EXPECT_EQ (sheet.getBounds(), juce::Rectangle<int> (0, 0, 720, 440));
    EXPECT_EQ (sheet.panelArea, juce::Rectangle<int> (32, 27, 656, 386));
    EXPECT_EQ (sheet.titleArea.getHeight(), 48);
    EXPECT_EQ (sheet.titleArea.getX(), 32 + 24);
    EXPECT_EQ (sheet.viewport.getBounds(), juce::Rectangle<int> (56, 75, 608, 330));
    EXPECT_FALSE (sheet.wide);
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
} // namespace tarnel::midi::test
