#include "engine/dsp/ShaperChannel.h"
#include "engine/dsp/ShaperPair.h"
#include "engine/dsp/ShaperRecord.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using pruma::dsp::ShaperChannel;
using pruma::dsp::ShaperPair;
using pruma::dsp::ShaperRecord;

struct PairCase
{
    int factor;
    int count;        // base samples per call; below the look-ahead too
    double driveFrom; // drive ramps linearly over the whole run
    double driveTo;
};

void PrintTo (const PairCase& c, std::ostream* os)
{
    *os << "x" << c.factor << ", " << c.count << " per call, drive " << c.driveFrom << " -> " << c.driveTo;
}

class ShaperPairCases : public ::testing::TestWithParam<PairCase>
{
};

// Every layout of the pair (baseline and, where the processor has them, 256-bit vectors) must give
// exactly what two ShaperChannels give, across calls, drive 0 (off), the asymmetric range and the
// sample-to-sample fields.
TEST_P (ShaperPairCases, EqualsTwoChannelsBitForBit)
{
    const auto param = GetParam();
    // The shaper runs at the oversampled rate, while the records stay at the base rate.
    const double rate = 48000.0 * param.factor;
    constexpr int calls = 7;
    const int baseSamples = calls * param.count;
    const int samples = baseSamples * param.factor;

    juce::Random random (5);
    std::vector<float> left (static_cast<size_t> (samples)), right (left.size());
    for (size_t n = 0; n < left.size(); ++n)
    {
        // Loud enough to reach the curve's fixed ends at high drive.
        left[n] = 1.6f * (2.0f * random.nextFloat() - 1.0f);
        // Much quieter than the left and with different values, so swapped or mixed channels show
        // up.
        right[n] = 0.3f * (2.0f * random.nextFloat() - 1.0f);
    }

    std::vector<ShaperRecord> records (static_cast<size_t> (baseSamples));
    for (int j = 0; j < baseSamples; ++j)
    {
        auto& r = records[static_cast<size_t> (j)];
        // The end value itself is not reached: with 7 base samples and a ramp from 0 to 1, the
        // drive goes 0, 1/7, up to 6/7.
        const double d = param.driveFrom + (param.driveTo - param.driveFrom) * j / baseSamples;
        pruma::dsp::setDriveFields (r, d, rate);
        r.transientGain = 0.5 + 0.5 * random.nextDouble();
        r.level = 0.75 + 0.5 * random.nextDouble();
        // These two fields depend on the level and on the drive fields, so they come last. 1 -
        // offset * offset is the slope of tanh at the bias, and the norm is the inverse of that
        // slope times asymGain: offset 0.5 and gain 2 give 1 / (0.75 * 2) = 0.667.
        if (r.asymAmount > 0.0)
        {
            r.asymOffset = pruma::dsp::fastTanh (r.level * r.asymBias);
            r.asymNorm = 1.0 / ((1.0 - r.asymOffset * r.asymOffset) * r.asymGain);
        }
    }

    ShaperChannel one, two;
    one.prepare (rate);
    two.prepare (rate);
    std::vector<float> expectedLeft (left), expectedRight (right);
    // All oversampled samples of one base sample share its record: at factor 4, record 2 serves
    // samples 8 to 11.
    for (int j = 0; j < baseSamples; ++j)
        for (int k = j * param.factor; k < (j + 1) * param.factor; ++k)
        {
            const auto sk = static_cast<size_t> (k);
            expectedLeft[sk] = one.step (expectedLeft[sk], records[static_cast<size_t> (j)]);
            expectedRight[sk] = two.step (expectedRight[sk], records[static_cast<size_t> (j)]);
        }

    std::vector<bool> layouts { false };
    if (ShaperPair::hasWideVectors())
        layouts.push_back (true);

    for (const bool wide : layouts)
    {
        ShaperChannel a, b;
        a.prepare (rate);
        b.prepare (rate);
        ShaperPair pair;
        pair.useWideVectors (wide);
        std::vector<float> l (left), r (right);

        for (int call = 0; call < calls; ++call)
        {
            // Records are counted in base samples and audio in oversampled ones: for call 2 with
            // 37 per call at factor 4, first is 74 and offset is 296.
            const int first = call * param.count;
            const auto offset = static_cast<size_t> (first * param.factor);
            // The state goes back to the channels after each call and is loaded again, so anything
            // lost on the way would show in the next call's samples.
            pair.load (a, b);
            pair.process (l.data() + offset, r.data() + offset, records.data() + first, param.count, param.factor);
            pair.store (a, b);
        }

        for (size_t n = 0; n < l.size(); ++n)
        {
            ASSERT_EQ (l[n], expectedLeft[n]) << (wide ? "wide" : "baseline") << " left " << n;
            ASSERT_EQ (r[n], expectedRight[n]) << (wide ? "wide" : "baseline") << " right " << n;
        }
        EXPECT_EQ (a.low, one.low);
        EXPECT_EQ (a.track, one.track);
        EXPECT_EQ (b.smoothed, two.smoothed);
    }
}

INSTANTIATE_TEST_SUITE_P (Layouts, ShaperPairCases,
                          ::testing::Values (PairCase { 4, 128, 0.5, 0.5 }, PairCase { 4, 1, 0.0, 1.0 },
                                             PairCase { 4, 37, 1.0, 0.0 }, PairCase { 2, 3, 0.2, 0.9 },
                                             PairCase { 2, 128, 0.9, 0.9 }, PairCase { 1, 5, 0.0, 1.0 },
                                             PairCase { 1, 128, 0.7, 0.7 }));
} // namespace
