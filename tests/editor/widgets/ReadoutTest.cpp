/*
 * Checks the path from a measured peak to the text on screen, and that the readout repaints no
 * more than it must. A peak is taken once from its hold and turned into decibels, then clamped and
 * rounded to whole tenths, then formatted as text. The readout receives the tenths with the power
 * and auto switches, and reports whether anything changed. The repaint test refreshes an old
 * picture in the reported areas and compares it with a full paint.
 */
#include "WidgetTestSupport.h"
#include "editor/widgets/SignalReadout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace
{
using namespace pruma::ui;

TEST (FormatTenthsDb, ShowsOneDecimalOrDashesAtTheFloor)
{
    // At -950 and below the text is dashes, and -949 is the first number. For -5 the whole part is
    // 0, which has no sign of its own, so the minus must be kept separately.
    for (const auto& [tenths, text] : { std::pair<int, const char*> { -1000, "--" },
                                        { -950, "--" },
                                        { -949, "-94.9" },
                                        { -123, "-12.3" },
                                        { -5, "-0.5" },
                                        { 0, "0.0" },
                                        { 35, "3.5" },
                                        { 65, "6.5" },
                                        { 120, "12.0" } })
        EXPECT_EQ (formatTenthsDb (tenths), juce::String (text)) << tenths;
}

TEST (ReadPeakDb, TakesEachPeakOnce)
{
    pruma::dsp::PeakHold hold;
    // A linear peak of 1.0 is 0 dB. The level starts at 7 so that a missed write would show.
    hold.raise (1.0f);
    float level = 7.0f;
    EXPECT_TRUE (readPeakDb (hold, level));
    EXPECT_FLOAT_EQ (level, 0.0f);
    // Reading empties the hold, and -1 marks it empty. That is why the second read returns false
    // and leaves the level as it was.
    EXPECT_FLOAT_EQ (hold.peek(), -1.0f);
    EXPECT_FALSE (readPeakDb (hold, level));
    EXPECT_FLOAT_EQ (level, 0.0f);
}

TEST (ReadPeakDb, LevelsForEveryKindOfPeak)
{
    struct Case
    {
        float peak;
        bool taken;
        // For a peak that is not taken this is the starting level of 3, which must stay untouched.
        float levelDb;
    };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    // 20 log10 of 0.5 is -6.0206. Silence and 1.0e-9, which would be -180 dB, stop at -100. A
    // finite peak of 10 keeps its 20 dB here and is limited only when turned into tenths, while
    // infinity becomes 12 at once.
    for (const auto& c : { Case { 0.0f, true, -100.0f }, Case { 1.0e-9f, true, -100.0f }, Case { 0.5f, true, -6.0206f },
                           Case { 10.0f, true, 20.0f }, Case { inf, true, 12.0f }, Case { -1.0f, false, 3.0f },
                           Case { nan, false, 3.0f }, Case { -inf, false, 3.0f } })
    {
        pruma::dsp::PeakHold hold;
        hold.raise (c.peak);
        float level = 3.0f;
        EXPECT_EQ (readPeakDb (hold, level), c.taken) << c.peak;
        EXPECT_NEAR (level, c.levelDb, 1.0e-3f) << c.peak;
        EXPECT_FLOAT_EQ (hold.peek(), -1.0f);
    }
}

TEST (TenthsForLevel, ClampsThenRoundsHalvesAwayFromZero)
{
    EXPECT_EQ (tenthsForLevel (0.25f), 3); // 2.5 tenths; roundToInt would give 2
    EXPECT_EQ (tenthsForLevel (-0.25f), -3);
    // The limits are -100 and 12 dB, so results stay within -1000 to 120 tenths. NaN goes to the
    // lower limit and infinity to the upper.
    EXPECT_EQ (tenthsForLevel (20.0f), 120);
    EXPECT_EQ (tenthsForLevel (-250.0f), -1000);
    EXPECT_EQ (tenthsForLevel (std::numeric_limits<float>::quiet_NaN()), -1000);
    EXPECT_EQ (tenthsForLevel (std::numeric_limits<float>::infinity()), 120);
}

TEST (SwitchIsOn, MissingParameterCountsAsItsDefault)
{
    EXPECT_TRUE (switchIsOn (nullptr, true));
    EXPECT_FALSE (switchIsOn (nullptr, false));
    std::atomic<float> off { 0.0f }, on { 1.0f };
    // A parameter that exists wins over the default, which here says the opposite.
    EXPECT_FALSE (switchIsOn (&off, true));
    EXPECT_TRUE (switchIsOn (&on, false));
}

TEST (SignalReadout, TextsAndColoursFollowTheState)
{
    SignalReadout readout;
    EXPECT_EQ (readout.getInputText(), "IN --");
    EXPECT_EQ (readout.getOutputText(), "OUT -- dBFS");
    EXPECT_EQ (readout.getModeText(), "AUTO ON");

    // The arguments are input tenths, output tenths, power and auto.
    EXPECT_TRUE (readout.show (-123, 0, true, false));
    EXPECT_EQ (readout.getInputText(), "IN -12.3");
    EXPECT_EQ (readout.getOutputText(), "OUT 0.0 dBFS");
    // The output takes the accent colour from 0.0 dBFS; at -0.1, tested below, it is back to the
    // dimmer one.
    EXPECT_EQ (readout.getOutputColour(), juce::Colour (0xffff1e2d));
    EXPECT_EQ (readout.getModeText(), "AUTO OFF");
    EXPECT_EQ (readout.getModeColour().getAlpha(), 0xb2);

    EXPECT_TRUE (readout.show (-123, -1, false, false));
    EXPECT_EQ (readout.getOutputColour().getAlpha(), 0xcc);
    EXPECT_EQ (readout.getModeText(), "POWER OFF");
    EXPECT_EQ (readout.getModeColour(), juce::Colour (0xffe8e4da));
    // With the power off the mode text hides the auto state, yet flipping auto still counts as a
    // change.
    EXPECT_TRUE (readout.show (-123, -1, false, true));
    EXPECT_EQ (readout.getModeText(), "POWER OFF");

    EXPECT_FALSE (readout.show (-123, -1, false, true)); // nothing shown changed: no repaint
}

// Drums move IN and OUT every frame: a change repaints the texts that changed, never the mode when it
// stayed, and what a peer then shows is, pixel for pixel, the readout painted whole.
TEST (SignalReadout, AChangeRepaintsOnlyTheTextsThatChanged)
{
    struct Step
    {
        int in, out;
        bool power, autoOn;
        // Whether this step may touch the mode text, judged against the step before it.
        bool modeRepainted;
    };
    // The steps run in order and each starts from the state the last one left; the first follows
    // -300, -300 with both switches on.
    const Step steps[] = {
        { -123, -40, true, true, false }, // IN and OUT
        { -124, -40, true, true, false }, // IN only
        { -124, 0, true, true, false },   // OUT only, turning to the accent
        { -124, 0, true, false, true },   // the mode only
        { -950, -1000, false, false, true },
    };
    for (const auto& [width, height, scale] :
         { std::tuple { 294, 22, 1.0f }, { 470, 35, 1.0f }, { 294, 22, 2.0f }, { 367, 27, 1.25f } })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + " at scale " + juce::String (scale));
        SignalReadout readout;
        readout.setSize (width, height);
        readout.setVisible (true);
        auto* recorder = new pruma::test::RepaintRecorder (readout);
        // The readout owns the recorder from here on. It is installed after the readout is sized
        // and made visible, because invisible components record no repaints.
        readout.setCachedComponentImage (recorder);
        (void) readout.show (-300, -300, true, true);

        // The box has fractional edges, so it is widened to whole pixels before being compared
        // with the integer dirty areas.
        const auto modeArea = readout.getModeBox().getSmallestIntegerContainer();
        for (const auto& step : steps)
        {
            // The picture before the change, which is then refreshed only inside the recorded
            // areas.
            auto shown = pruma::test::paintAtScale (readout, scale);
            recorder->dirty.clear();
            ASSERT_TRUE (readout.show (step.in, step.out, step.power, step.autoOn));
            EXPECT_EQ (recorder->dirty.intersects (modeArea), step.modeRepainted) << step.in << " " << step.out;
            pruma::test::repaintRegion (shown, readout, scale, recorder->dirty);
            // Catches an area that is too small, such as one that leaves part of a longer old text
            // behind.
            EXPECT_EQ (pruma::test::countDifferingPixels (shown, pruma::test::paintAtScale (readout, scale)), 0)
                << step.in << " " << step.out;
        }
    }
}
} // namespace
