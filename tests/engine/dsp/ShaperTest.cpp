#include "EngineTestSupport.h"
#include "engine/dsp/FastTanh.h"
#include "engine/dsp/MakeupGain.h"
#include "engine/dsp/ShaperRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using namespace pruma::test;
using pruma::dsp::fastTanh;
using pruma::dsp::makeupGainForDrive;
using pruma::dsp::ShaperRecord;

TEST (FastTanh, EndsAndCentre)
{
    EXPECT_EQ (fastTanh (0.0), 0.0);
    EXPECT_EQ (fastTanh (5.0), 0.9998634);
    EXPECT_EQ (fastTanh (-5.0), -0.9998634);
    // The smallest double above 4.97 already gives the fixed end, so the limit itself is the last
    // point on the curve.
    EXPECT_EQ (fastTanh (std::nextafter (4.97, 10.0)), 0.9998634);
    EXPECT_EQ (fastTanh (1e300), 0.9998634);
    EXPECT_EQ (fastTanh (-std::numeric_limits<double>::infinity()), -0.9998634);

    // Exactly 4.97 still goes through the curve, which lies above the fixed end there.
    EXPECT_NE (fastTanh (4.97), 0.9998634);
    EXPECT_NEAR (fastTanh (4.97), std::tanh (4.97), 2e-4);
    EXPECT_NE (fastTanh (-4.97), -0.9998634);
    // NaN has to pass through and not be taken for one of the fixed ends.
    EXPECT_TRUE (std::isnan (fastTanh (std::numeric_limits<double>::quiet_NaN())));
}

TEST (FastTanh, FollowsTanhInsideTheEnds)
{
    for (double x = -4.97; x <= 4.97; x += 0.001)
    {
        ASSERT_NEAR (fastTanh (x), std::tanh (x), 2e-4) << x;
        // Exact equality: the curve has to be perfectly odd, so that it adds no offset of its own
        // to a symmetric signal.
        ASSERT_EQ (fastTanh (-x), -fastTanh (x)) << x;
    }
}

struct MakeupCase
{
    const char* name;
    double drive;
    float expected;
    // Zero demands exact equality, used where the gain must be 1.
    float tolerance;
    friend void PrintTo (const MakeupCase& c, std::ostream* os) { *os << c.name; }
};

class MakeupCases : public ::testing::TestWithParam<MakeupCase>
{
};

TEST_P (MakeupCases, InterpolatesTheTable)
{
    EXPECT_NEAR (makeupGainForDrive (GetParam().drive), GetParam().expected, GetParam().tolerance);
}

// The gain must be exactly 10 ^ (-v / 20) rounded to float for every drive a ramp passes through,
// also where that rounding is a close call.
TEST (MakeupGain, EqualsThePowerOfTenBitForBit)
{
    // Slow reference: interpolates the table in dB and then converts. The sign is turned, so a
    // positive entry lowers the gain: 0.01 dB gives 0.99885.
    const auto exact = [] (double d)
    {
        const double x = 10.0 * std::clamp (d, 0.0, 1.0);
        // Drive 1 gives x = 10, which would need an entry past the end of the pair; holding k at 9
        // reads entries 9 and 10 with a fraction of 1. Drive 0.95 gives x = 9.5, halfway between
        // the same two.
        const int k = std::min (static_cast<int> (x), 9);
        const auto at = [] (int i) { return pruma::dsp::makeupTableDb[static_cast<size_t> (i)]; };
        const double v = at (k) + (at (k + 1) - at (k)) * (x - k);
        return v == 0.0 ? 1.0f : static_cast<float> (std::pow (10.0, -v / 20.0));
    };

    constexpr int steps = 1000000;
    for (int n = 0; n <= steps; ++n)
    {
        // Divided as float and then widened, so the drives tested are float values. Every n up to
        // a million is exact in a float.
        const auto d = static_cast<double> (static_cast<float> (n) / static_cast<float> (steps));
        ASSERT_EQ (makeupGainForDrive (d), exact (d)) << d;
    }
}

// A NaN drive must give gain 1 here, whereas fastTanh hands NaN on.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// clang-format off
INSTANTIATE_TEST_SUITE_P (Drives, MakeupCases, ::testing::Values (
    MakeupCase { "d0_exactly_one",    0.0,  1.0f,     0.0f },
    MakeupCase { "d40_exactly_one",   0.4,  1.0f,     0.0f },
    MakeupCase { "d20",               0.2,  0.99885f, 0.00001f },
    MakeupCase { "d30",               0.3,  0.99885f, 0.00001f },
    MakeupCase { "d60",               0.6,  1.0104f,  0.0001f },
    MakeupCase { "d95_interpolated",  0.95, 1.12004f, 0.0001f },
    MakeupCase { "d100",              1.0,  1.1363f,  0.0001f },
    MakeupCase { "above_range_held",  7.0,  1.1363f,  0.0001f },
    MakeupCase { "below_range_held", -3.0,  1.0f,     0.0f },
    MakeupCase { "nan_stays_in_table", nan, 1.0f,     0.0f }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (ShaperRecord, DriveFieldsAtTheEnds)
{
    ShaperRecord r;
    // A drive this small counts as off: the gain is exactly 0, not merely tiny. The same record is
    // refilled below, so each call must overwrite what the last one left.
    pruma::dsp::setDriveFields (r, 0.000001, 192000.0);
    EXPECT_EQ (r.driveGain, 0.0);
    EXPECT_EQ (r.smoothing, 1.0);

    pruma::dsp::setDriveFields (r, 0.55, 192000.0);
    EXPECT_EQ (r.asymAmount, 0.0);

    pruma::dsp::setDriveFields (r, 1.0, 192000.0);
    EXPECT_DOUBLE_EQ (r.driveGain, 5.0);
    EXPECT_DOUBLE_EQ (r.asymAmount, 0.8);
    EXPECT_DOUBLE_EQ (r.asymGain, 2.0);
    // The usual one-pole coefficient for a 7 kHz corner, about 0.205 at 192 kHz.
    EXPECT_DOUBLE_EQ (r.smoothing, 1.0 - std::exp (-juce::MathConstants<double>::twoPi * 7000.0 / 192000.0));
}

//==============================================================================
struct Harmonics
{
    // Amplitudes relative to the fundamental, so a change in overall gain does not count as
    // distortion.
    double second, third;
};

Harmonics harmonicsOf1k (float drive)
{
    auto p = neutralParameters();
    p.drive = drive;
    Engine engine;
    prepareEngine (engine, p, 48000.0, 512);
    auto buffer = makeSine (1, 48000, 1000.0, 48000.0, 0.5f);
    processInBlocks (engine, buffer, p, { 512 });
    const auto* x = buffer.getReadPointer (0);
    // Measures the second half of one second, after the engine has settled. Those 24000 samples
    // hold 500 whole cycles of 1 kHz, and whole cycles of its harmonics too.
    const double fundamental = amplitudeAt (x, 24000, 24000, 1000.0, 48000.0);
    return { amplitudeAt (x, 24000, 24000, 2000.0, 48000.0) / fundamental,
             amplitudeAt (x, 24000, 24000, 3000.0, 48000.0) / fundamental };
}

TEST (Shaper, SecondAndThirdHarmonicsAppearAndGrowWithDrive)
{
    const auto none = harmonicsOf1k (0.0f);
    EXPECT_LT (toDb (none.second), -120.0);
    EXPECT_LT (toDb (none.third), -120.0);

    // Starting from the undriven result makes the first step count as growth as well. The drives
    // must stay in rising order.
    Harmonics previous = none;
    for (const float drive : { 25.0f, 50.0f, 75.0f, 100.0f })
    {
        const auto h = harmonicsOf1k (drive);
        EXPECT_GT (toDb (h.second), -70.0) << "drive " << drive;
        EXPECT_GT (toDb (h.third), -70.0) << "drive " << drive;
        EXPECT_GT (h.second, previous.second) << "drive " << drive;
        EXPECT_GT (h.third, previous.third) << "drive " << drive;
        previous = h;
    }
    // previous now holds the result for drive 100; -40 dB is 1 % of the fundamental.
    EXPECT_GT (toDb (previous.third), -40.0);
}

TEST (Shaper, SteadySineLeavesNoOffset)
{
    auto p = neutralParameters();
    p.drive = 50.0f;
    Engine engine;
    prepareEngine (engine, p, 48000.0, 512);
    auto buffer = makeSine (2, 48000 * 2, 1000.0, 48000.0, 0.5f);
    processInBlocks (engine, buffer, p, { 512 });

    double sum = 0.0;
    // The second second holds 1000 whole cycles, so the sine itself sums to zero and the mean is
    // the offset alone.
    for (int n = 48000; n < 96000; ++n)
        sum += buffer.getSample (0, n);
    EXPECT_LT (std::abs (sum / 48000.0), 1e-4);
}

TEST (Shaper, Factor4KeepsAliasesOfA15kSineLow)
{
    // At full drive a 15 kHz sine makes harmonics from 30 kHz up, all above the base band: whatever lands
    // below 24 kHz apart from 15 kHz itself is aliasing (or the filters' leakage).
    constexpr int order = 14;
    constexpr int size = 1 << order;
    auto p = neutralParameters();
    p.drive = 100.0f;
    Engine engine;
    prepareEngine (engine, p, 48000.0, 512);
    ASSERT_EQ (engine.getOversamplingFactor(), 4);
    auto buffer = makeSine (1, 48000 + size, 15000.0, 48000.0, 0.7f);
    processInBlocks (engine, buffer, p, { 512 });

    std::vector<float> spectrum (2 * size, 0.0f);
    const auto* x = buffer.getReadPointer (0, 48000);
    for (int n = 0; n < size; ++n)
    {
        const double phase = juce::MathConstants<double>::twoPi * n / size; // Blackman-Harris window
        const double w =
            0.35875 - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2 * phase) - 0.01168 * std::cos (3 * phase);
        spectrum[static_cast<size_t> (n)] = static_cast<float> (w * x[n]);
    }
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (spectrum.data());

    const int toneBin = static_cast<int> (std::lround (15000.0 * size / 48000.0));
    double tonePower = 0.0, otherPower = 0.0;
    for (int bin = 8; bin <= size / 2; ++bin)
    {
        const double power =
            static_cast<double> (spectrum[static_cast<size_t> (bin)]) * spectrum[static_cast<size_t> (bin)];
        (std::abs (bin - toneBin) <= 8 ? tonePower : otherPower) += power;
    }
    const double aliasDb = 10.0 * std::log10 (otherPower / tonePower);
    EXPECT_LT (aliasDb, -75.0);
    RecordProperty ("alias_db", std::to_string (aliasDb));
}
} // namespace
