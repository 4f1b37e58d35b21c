#include "EngineTestSupport.h"
#include "engine/dsp/EmphasisPair.h"
#include "engine/dsp/FractionalDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace pruma::test;
using pruma::dsp::alignmentForLatency;
using pruma::dsp::EmphasisPair;
using pruma::dsp::FractionalDelay;

struct RateCase
{
    const char* name;
    double rate;
    int block;
    double expectedRate;
    int expectedFactor;
    int expectedLatency;
    int expectedMaxBlock;
    friend void PrintTo (const RateCase& c, std::ostream* os) { *os << c.name; }
};

class RateCases : public ::testing::TestWithParam<RateCase>
{
};

// The factor limits are inclusive: 50000 Hz still gets 4 and 50001 Hz gets 2, while 100000 Hz
// still gets 2 and 100001 Hz gets 1. Zero, negative, NaN and infinite rates become 48000 Hz, but a
// positive rate of 1 Hz is raised to 8000 Hz instead.
TEST_P (RateCases, PicksFactorLatencyAndBlock)
{
    const auto& c = GetParam();
    Engine engine;
    prepareEngine (engine, neutralParameters(), c.rate, c.block);

    EXPECT_EQ (engine.getSampleRate(), c.expectedRate);
    EXPECT_EQ (engine.getOversamplingFactor(), c.expectedFactor);
    // The expected factors are powers of two, so the logarithm is whole: 4 gives 2 stages, 2 gives
    // 1 and 1 gives 0.
    EXPECT_EQ (engine.getOversamplingStages(), static_cast<int> (std::log2 (c.expectedFactor)));
    EXPECT_EQ (engine.getDryDelay(), c.expectedLatency);
    EXPECT_EQ (engine.getMaxBlock(), c.expectedMaxBlock);
}

// NaN makes every ordered comparison false, so a plain "rate <= 0" test would let it through; it
// needs its own row.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// clang-format off
INSTANTIATE_TEST_SUITE_P (Rates, RateCases, ::testing::Values (
    RateCase { "r44100",            44100.0,  512, 44100.0,  4, 6,  512 },
    RateCase { "r48000",            48000.0,  512, 48000.0,  4, 6,  512 },
    RateCase { "r50000_still_x4",   50000.0,  512, 50000.0,  4, 6,  512 },
    RateCase { "r50001",            50001.0,  512, 50001.0,  2, 5,  512 },
    RateCase { "r88200",            88200.0,  512, 88200.0,  2, 5,  512 },
    RateCase { "r96000",            96000.0,  512, 96000.0,  2, 5,  512 },
    RateCase { "r100000_still_x2", 100000.0,  512, 100000.0, 2, 5,  512 },
    RateCase { "r100001",          100001.0,  512, 100001.0, 1, 1,  512 },
    RateCase { "r176400",          176400.0,  512, 176400.0, 1, 1,  512 },
    RateCase { "r192000",          192000.0,  512, 192000.0, 1, 1,  512 },
    RateCase { "rate0_block8",          0.0,    8, 48000.0,  4, 6,   16 },
    RateCase { "negative_rate",     -44100.0, 256, 48000.0,  4, 6,  256 },
    RateCase { "nan_rate",               nan, 256, 48000.0,  4, 6,  256 },
    RateCase { "infinite_rate",          inf, 256, 48000.0,  4, 6,  256 },
    RateCase { "minus_infinite_rate",   -inf, 256, 48000.0,  4, 6,  256 },
    RateCase { "tiny_rate_held",         1.0, 256, 8000.0,   4, 6,  256 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (EngineSetup, InvalidRateAndTinyBlockProcessLike48kAnd16)
{
    auto p = neutralParameters();
    p.drive = 70.0f;
    p.tone = 2.0f;

    for (const double badRate : { 0.0, nan, inf })
    {
        // Both engines are new for each rate, so no filter or follower state carries over from the
        // previous one.
        Engine bad, good;
        prepareEngine (bad, p, badRate, 8);
        prepareEngine (good, p, 48000.0, 16);

        auto a = makeNoise (2, 3000, 0.5f, 3);
        // Processing overwrites the buffer, so the second engine needs its own copy of the same
        // noise.
        auto b = a;
        processInBlocks (bad, a, p, { 8 });
        processInBlocks (good, b, p, { 8 });

        // The comparison is exact, and since NaN is unequal to itself it also fails if both
        // engines turn out NaN.
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < a.getNumSamples(); ++n)
                ASSERT_EQ (a.getSample (c, n), b.getSample (c, n)) << "rate " << badRate << " sample " << n;

        EXPECT_TRUE (std::isfinite (bad.getFollower().getGain()));
    }
}

struct AlignmentCase
{
    const char* name;
    double latency;
    int dryDelay;
    double wetDelay;
    friend void PrintTo (const AlignmentCase& c, std::ostream* os) { *os << c.name; }
};

class AlignmentCases : public ::testing::TestWithParam<AlignmentCase>
{
};

// The wet delay is what is left after the latency: for 4.4327 the dry path waits ceil (4.4327) + 1
// = 6 samples and the wet path 6 - 4.4327 = 1.5673. The extra sample keeps the wet delay from 1 up
// to just below 2, also at latency 0.
TEST_P (AlignmentCases, DryDelayIsCeilPlusOneAndWetTakesTheRest)
{
    const auto a = alignmentForLatency (GetParam().latency);
    EXPECT_EQ (a.dryDelaySamples, GetParam().dryDelay);
    EXPECT_NEAR (a.wetDelaySamples, GetParam().wetDelay, 1e-9);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Latencies, AlignmentCases, ::testing::Values (
    AlignmentCase { "dummy_stage",            0.0,    1, 1.0 },
    AlignmentCase { "whole_number",           3.0,    4, 1.0 },
    AlignmentCase { "just_above_whole",       3.0001, 5, 1.9999 },
    AlignmentCase { "factor4_filters",        4.4327, 6, 1.5673 },
    AlignmentCase { "factor2_filters",        3.1373, 5, 1.8627 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (FractionalDelay, WholeSampleDelayIsExact)
{
    FractionalDelay d;
    d.setDelay (1.0);
    EXPECT_EQ (d.taps[0], 0.0);
    EXPECT_EQ (d.taps[1], 1.0);
    EXPECT_EQ (d.taps[2], 0.0);
    EXPECT_EQ (d.taps[3], 0.0);

    const double in[] = { 0.3, -0.7, 0.25, 1.0, 0.0 };
    // The history starts silent, so the first output must be 0; after that each output is the
    // input before it: 0.3, then -0.7, and so on.
    double previous = 0.0;
    for (const double x : in)
    {
        EXPECT_EQ (FractionalDelay::step (d.taps, d.history, x), previous);
        previous = x;
    }
}

TEST (FractionalDelay, DelaysALowToneByTheFraction)
{
    // Covers the range of wet delays that the alignment hands out, from exactly 1 to just below 2.
    for (const double e : { 1.0, 1.25, 1.5673, 1.9999 })
    {
        FractionalDelay d;
        d.setDelay (e);
        const double w = juce::MathConstants<double>::twoPi * 1000.0 / 48000.0;
        double worst = 0.0;
        for (int n = 0; n < 400; ++n)
        {
            const double out = FractionalDelay::step (d.taps, d.history, std::sin (w * n));
            // The input starts from silence while the reference sine also has values before time
            // 0, so the first 11 outputs are left out of the comparison.
            if (n > 10)
                worst = std::max (worst, std::abs (out - std::sin (w * (n - e))));
        }
        EXPECT_LT (worst, 1e-4) << "delay " << e;
    }
}

// The shelf keeps DC, lowers the top of the band to 0.4 (its zero over its pole, 3 / 7.5 kHz) and the
// inverse after the shaper gives back exactly what went in, at any rate.
TEST (EmphasisPair, ShelfEndsAndInverse)
{
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        EmphasisPair e;
        e.setShelf (rate);
        juce::Random random (9);
        double dc = 0.0, nyquist = 0.0, worst = 0.0;
        for (int n = 0; n < 4000; ++n)
        {
            const double x = 2.0 * random.nextDouble() - 1.0;
            const double shelved = EmphasisPair::step (x, e.preB0, e.preB1, e.preA1, e.preState);
            // Compared with x of the same step, so the two filters together must add no delay.
            // Each one has its own state.
            worst = std::max (worst,
                              std::abs (EmphasisPair::step (shelved, e.postB0, e.postB1, e.postA1, e.postState) - x));
        }
        EXPECT_LT (worst, 1e-12) << rate;

        // Clears the state left by the noise but has to keep the coefficients, which are used
        // again without another setShelf.
        e.reset();
        for (int n = 0; n < 4000; ++n)
            dc = EmphasisPair::step (1.0, e.preB0, e.preB1, e.preA1, e.preState);
        e.reset();
        // Alternating +1 and -1 is a tone at half the sample rate. The value kept is the last one,
        // whose sign depends on where the loop stops, hence the abs below.
        for (int n = 0; n < 4000; ++n)
            nyquist = EmphasisPair::step (n % 2 == 0 ? 1.0 : -1.0, e.preB0, e.preB1, e.preA1, e.preState);
        EXPECT_NEAR (dc, 1.0, 1e-12) << rate;
        EXPECT_NEAR (std::abs (nyquist), 0.4, 1e-12) << rate;
    }
}

TEST (EngineSetup, FollowerKeepsItsLevelAcrossSameRateReprepareOnly)
{
    auto p = neutralParameters();
    Engine engine;
    prepareEngine (engine, p, 48000.0, 512);

    auto loud = makeSine (2, 48000 * 3, 1000.0, 48000.0, 0.9f);
    processInBlocks (engine, loud, p, { 512 });
    const double moved = engine.getFollower().getGain();
    ASSERT_LT (moved, 0.8); // a loud input is turned down before the shaper

    engine.prepare (48000.0, 128);
    EXPECT_EQ (engine.getFollower().getGain(), moved);

    engine.prepare (96000.0, 128);
    EXPECT_EQ (engine.getFollower().getGain(), 1.0);
}
} // namespace
