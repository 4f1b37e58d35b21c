#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using pruma::test::EditorFixture;

// A frame period a hair above the 12.5 ms floor, so that binary rounding of the clock never skips one.
constexpr double period = 0.0125 + 1.0e-9;

class EditorAnimation : public ::testing::Test, protected EditorFixture
{
protected:
    void SetUp() override
    {
        (void) settings.setValue (plexa4::ui::SharedSettings::reduceVisualEffectsKey, false);
        editor->animateFrame (now); // the first frame: dt 0.016
    }
    void TearDown() override { (void) settings.setValue (plexa4::ui::SharedSettings::reduceVisualEffectsKey, false); }

    void frames (int n)
    {
        for (int i = 0; i < n; ++i)
            editor->animateFrame (now += period);
    }
    // Frames with a new input and output peak (linear) before each.
    void framesWithPeak (int n, float peak)
    {
        for (int i = 0; i < n; ++i)
        {
            processor.inputPeakHold.raise (peak);
            processor.outputPeakHold.raise (peak);
            editor->animateFrame (now += period);
        }
    }

    plexa4::ui::SharedSettings settings;
    // Time of the last frame drawn. Real frames pass now += x; a refresh meant to be skipped
    // passes now + x, so later steps still count from the last drawn frame.
    double now = 10.0;
};

TEST_F (EditorAnimation, RingFallsFromHottestToColdIn117FramesAndRisesIn12)
{
    auto& ring = editor->getCoalRing();
    processor.heat = 1.0f;
    int up = 0;
    // Each frame closes 0.0125 / 0.045 = 0.278 of the gap to the target. After 11 frames heat is
    // 0.972, or 19.4 of 20 levels; after 12 it is 0.980, or 19.6, which rounds to 20. The limit of
    // 100 turns a stuck ring into a failed count, not a hang.
    while (ring.level < 20 && up < 100)
    {
        frames (1);
        ++up;
    }
    EXPECT_EQ (up, 12);

    frames (200);
    ASSERT_EQ (ring.level, 20);
    ring.heat = 1.0f;

    processor.heat = 0.0f;
    int down = 0;
    while (ring.level > 0 && down < 1000)
    {
        frames (1);
        ++down;
    }
    EXPECT_EQ (down, 117);
}

TEST_F (EditorAnimation, HeatMapsOntoTheRingBetweenItsTwoEnds)
{
    struct Case
    {
        float heat;
        int level;
    };
    // The cases share one editor, so 400 frames (5 s) let the ring settle from the level before.
    // 10^-1.5 is 0.032, or -30 dB: a linear scale up to 0.4 would put it near level 2, not 10. The
    // NaN case starts from level 10 and must bring the ring down to 0.
    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.002f, 0 }, Case { 0.4f, 20 }, Case { 5.0f, 20 },
                           Case { std::pow (10.0f, -1.5f), 10 }, Case { std::nanf (""), 0 } })
    {
        processor.heat = c.heat;
        frames (400);
        EXPECT_EQ (editor->getCoalRing().level, c.level) << c.heat;
    }
}

TEST_F (EditorAnimation, RefreshesCloserThanTheFrameIntervalAreSkipped)
{
    auto& ring = editor->getCoalRing();
    processor.heat = 1.0f;
    editor->animateFrame (now + 0.010);
    EXPECT_EQ (ring.heat, 0.0f) << "a refresh 10 ms after a frame does nothing";
    editor->animateFrame (now += period);
    EXPECT_GT (ring.heat, 0.0f);

    ASSERT_TRUE (settings.setValue (plexa4::ui::SharedSettings::reduceVisualEffectsKey, true));
    const auto before = ring.heat;
    editor->animateFrame (now + 0.025);
    EXPECT_EQ (ring.heat, before) << "with reduced effects, 25 ms is too soon";
    editor->animateFrame (now += 0.0301);
    EXPECT_GT (ring.heat, before);
}

TEST_F (EditorAnimation, TimeStepIsClampedAfterAPause)
{
    auto& ring = editor->getCoalRing();
    processor.heat = 1.0f;
    frames (200);
    ASSERT_FLOAT_EQ (ring.heat, 1.0f);

    // Two seconds hidden: the ring moves a quarter of the way down, not all of it.
    processor.heat = 0.0f;
    editor->animateFrame (now += 2.0);
    EXPECT_NEAR (ring.heat, 0.75f, 1.0e-5f);
}

// The shared fixture would already have drawn a frame at 10 s. Time 0.0 must not be mistaken for
// "no frame yet": a second step of 0.016 would give 0.585, while the real 12.5 ms gives 0.356 +
// 0.644 * 0.278 = 0.535.
TEST (EditorAnimationClock, AClockStartingAtZeroTakesItsRealStepOnTheSecondFrame)
{
    EditorFixture f;
    auto& ring = f.editor->getCoalRing();
    f.processor.heat = 1.0f;
    f.editor->animateFrame (0.0);
    const auto afterFirst = ring.heat;
    EXPECT_NEAR (afterFirst, 0.016f / 0.045f, 1.0e-5f);
    f.editor->animateFrame (period);
    const auto a = static_cast<float> (period / 0.045);
    EXPECT_NEAR (ring.heat, afterFirst + (1.0f - afterFirst) * a, 1.0e-5f);
}

TEST_F (EditorAnimation, ReadoutFollowsThePeaksWithItsBallisticsAndCeiling)
{
    auto& readout = editor->getReadout();

    // From silence to 0 dBFS: within one 25 ms time constant the level is above -37 dB.
    framesWithPeak (2, 1.0f);
    EXPECT_GT (readout.inDb, -37.0f);
    EXPECT_EQ (readout.inTenths, pruma::ui::tenthsForLevel (readout.inDb));

    // +20 dBFS shows as the readout's ceiling.
    for (int i = 0; i < 100; ++i)
    {
        processor.inputPeakHold.raise (10.0f);
        processor.outputPeakHold.raise (10.0f);
        editor->animateFrame (now += period);
        ASSERT_LE (readout.inTenths, 120);
    }
    EXPECT_EQ (readout.inTenths, 120);
    EXPECT_EQ (readout.getOutputText(), "OUT 12.0 dBFS");

    // No new peaks: the last level stays.
    frames (20);
    EXPECT_EQ (readout.inTenths, 120);

    // Silence settles at the floor and shows "--".
    framesWithPeak (800, 0.0f);
    EXPECT_EQ (readout.getInputText(), "IN --");
    EXPECT_EQ (readout.getOutputText(), "OUT -- dBFS");
}

TEST_F (EditorAnimation, ReadoutFallsWithASixTenthsOfASecondTimeConstant)
{
    auto& readout = editor->getReadout();
    // Settled at 0 dBFS (the 25 ms rise has long finished after 2.5 s), then silence, which reads -100 dB.
    framesWithPeak (200, 1.0f);
    ASSERT_NEAR (readout.inDb, 0.0f, 1.0e-3f);
    processor.inputPeakHold.raise (0.0f);
    processor.outputPeakHold.raise (0.0f);

    // After t seconds of silence the level is -100 (1 - exp (-t / 0.6)): 48 frames are one time constant.
    int shown = 0;
    for (const int n : { 1, 12, 48, 96 })
    {
        frames (n - shown);
        shown = n;
        const auto t = n * period;
        const auto expected = static_cast<float> (-100.0 * (1.0 - std::exp (-t / 0.6)));
        EXPECT_NEAR (readout.inDb, expected, 0.02f) << "input, " << t << " s after the signal stopped";
        EXPECT_NEAR (readout.outDb, expected, 0.02f) << "output, " << t << " s after the signal stopped";
    }
}

TEST_F (EditorAnimation, PowerAndAutoShowOnTheNextFrameWithTheLevelsUnchanged)
{
    auto& readout = editor->getReadout();
    frames (2);
    EXPECT_EQ (readout.getModeText(), "AUTO ON");

    pruma::test::setPlain (processor, "power", 0.0f);
    editor->animateFrame (now + 0.005);
    EXPECT_EQ (readout.getModeText(), "AUTO ON") << "too soon for a frame";
    editor->animateFrame (now += period);
    EXPECT_EQ (readout.getModeText(), "POWER OFF");

    pruma::test::setPlain (processor, "power", 1.0f);
    pruma::test::setPlain (processor, "auto", 0.0f);
    frames (1);
    EXPECT_EQ (readout.getModeText(), "AUTO OFF");
}
} // namespace
