#include "EngineTestSupport.h"
#include "ReferenceChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace pruma::test;

Engine::Parameters with (std::function<void (Engine::Parameters&)> change)
{
    auto p = neutralParameters();
    change (p);
    return p;
}

juce::AudioBuffer<float> constant (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);
    return buffer;
}

/** Loudness change per tenth of the drive range, and the gain that undoes it, written out here. */
double compensation (double d)
{
    const double tableDb[] { 0.0, 0.0, 0.01, 0.01, 0.0, -0.03, -0.09, -0.28, -0.56, -0.86, -1.11 };
    const double x = 10.0 * std::clamp (d, 0.0, 1.0);
    const int k = std::min (static_cast<int> (x), 9);
    return std::pow (10.0, -(tableDb[k] + (tableDb[k + 1] - tableDb[k]) * (x - k)) / 20.0);
}

//==============================================================================
class MixLaw : public ::testing::TestWithParam<float>
{
};

// Between its ends the mix is a straight line from the aligned dry signal to the full wet one, here with
// tilt and harmonics both in the wet signal.
TEST_P (MixLaw, SitsOnTheLineFromDryToWet)
{
    const float mixPercent = GetParam();
    const auto full = with (
        [] (auto& p)
        {
            p.drive = 65.0f;
            p.tone = 4.0f;
        });
    auto partial = full;
    partial.mix = mixPercent;

    Engine wetEngine, mixedEngine;
    prepareEngine (wetEngine, full, 48000.0, 256);
    prepareEngine (mixedEngine, partial, 48000.0, 256);
    const int delay = wetEngine.getDryDelay();

    const auto input = makeNoise (2, 12000, 0.6f, 21);
    auto wet = input, mixed = input;
    processInBlocks (wetEngine, wet, full, { 256 });
    processInBlocks (mixedEngine, mixed, partial, { 256 });

    const float m = mixPercent * 0.01f;
    double moved = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int n = delay; n < input.getNumSamples(); ++n)
        {
            const float dry = input.getSample (c, n - delay);
            const float expected = dry + m * (wet.getSample (c, n) - dry);
            ASSERT_NEAR (mixed.getSample (c, n), expected, 1e-6f) << "channel " << c << " sample " << n;
            moved = std::max (moved, static_cast<double> (std::abs (wet.getSample (c, n) - dry)));
        }
    EXPECT_GT (moved, 0.05); // the wet signal is well away from the dry one
}

std::string percentName (const ::testing::TestParamInfo<float>& testInfo)
{
    return std::to_string (static_cast<int> (testInfo.param));
}

INSTANTIATE_TEST_SUITE_P (Settings, MixLaw, ::testing::Values (25.0f, 50.0f, 75.0f, 99.0f), percentName);

//==============================================================================
struct RampCase
{
    const char* name;
    Engine::Parameters before, after;
    // When set, the output is compared with a second engine that gets the same settings so changed; else
    // with the aligned dry input.
    std::function<void (Engine::Parameters&)> comparedChange;
    double seconds;
    bool oncePerBlock; // the setting takes effect once per processed block, at its position at the end
    std::function<double (double done)> expectedRatio; // done runs from 0 to 1 along the ramp
    friend void PrintTo (const RampCase& c, std::ostream* os) { *os << c.name; }
};

class RampCases : public ::testing::TestWithParam<RampCase>
{
};

// Each setting reaches its new value in a straight line over its own time, counted in whole samples at
// 44.1 kHz (where none of the times is a whole number of samples). A steady input of 0.5 makes every
// stage a plain factor: the tilt's gain at DC is the low one, 10^(-t/20).
TEST_P (RampCases, MovesInAStraightLineOverItsOwnTime)
{
    const auto& c = GetParam();
    constexpr double rate = 44100.0;
    constexpr int block = 16; // the tilt follows the tone once per block of this size
    const int steps = static_cast<int> (std::floor (rate * c.seconds));

    const auto changed = [&c] (Engine::Parameters p)
    {
        if (c.comparedChange)
            c.comparedChange (p);
        return p;
    };

    Engine engine, other;
    prepareEngine (engine, c.before, rate, block);
    prepareEngine (other, changed (c.before), rate, block);

    auto settle = constant (2, static_cast<int> (rate / 2), 0.5f);
    auto settleOther = settle;
    processInBlocks (engine, settle, c.before, { 512 });
    processInBlocks (other, settleOther, changed (c.before), { 512 });

    const int length = steps + 400;
    auto moved = constant (2, length, 0.5f);
    auto compared = moved;
    engine.setParameters (c.after);
    engine.process (moved);
    other.setParameters (changed (c.after));
    other.process (compared);
    const int delay = engine.getDryDelay();

    for (int n = 0; n < length; ++n)
    {
        const int stepsTaken = c.oncePerBlock ? (n / block + 1) * block : n + 1;
        const double done = std::min (1.0, static_cast<double> (stepsTaken) / steps);
        for (int ch = 0; ch < 2; ++ch)
        {
            const double reference = c.comparedChange ? compared.getSample (ch, n) : (n < delay ? 0.0 : 0.5);
            if (reference == 0.0)
                continue;
            const double ratio = moved.getSample (ch, n) / reference;
            // The smoothers add their step in single precision; one sample early or late is 30 times this.
            ASSERT_NEAR (ratio, c.expectedRatio (done), 2e-5) << "sample " << n << " of a " << steps << "-sample ramp";
        }
    }
}

const double minus12 = std::pow (10.0, -0.6), plus6 = std::pow (10.0, 0.3);

// clang-format off
INSTANTIATE_TEST_SUITE_P (Settings, RampCases, ::testing::Values (
    RampCase { "output", neutralParameters(), with ([] (auto& p) { p.output = -12.0f; }), {}, 0.02, false,
               [] (double r) { return 1.0 + r * (minus12 - 1.0); } },
    RampCase { "power", with ([] (auto& p) { p.output = 6.0f; }), with ([] (auto& p) { p.output = 6.0f; p.power = false; }),
               {}, 0.015, false, [] (double r) { return 1.0 + (1.0 - r) * (plus6 - 1.0); } },
    RampCase { "mix", with ([] (auto& p) { p.tone = 6.0f; }), with ([] (auto& p) { p.tone = 6.0f; p.mix = 0.0f; }),
               {}, 0.02, false, [] (double r) { return 1.0 + (1.0 - r) * (1.0 / plus6 - 1.0); } },
    RampCase { "tone", neutralParameters(), with ([] (auto& p) { p.tone = 6.0f; }), {}, 0.02, true,
               [] (double r) { return std::pow (10.0, -6.0 * r / 20.0); } },
    // The drive, seen through its make-up gain: auto on against auto off, the same drive ramp in both.
    RampCase { "drive", neutralParameters(), with ([] (auto& p) { p.drive = 100.0f; }),
               [] (auto& p) { p.autoGain = false; }, 0.02, false,
               [] (double r) { return compensation (r); } },
    RampCase { "auto", with ([] (auto& p) { p.drive = 100.0f; }), with ([] (auto& p) { p.drive = 100.0f; p.autoGain = false; }),
               [] (auto& p) { p.autoGain = false; }, 0.05, false,
               [] (double r) { return 1.0 + (1.0 - r) * (compensation (1.0) - 1.0); } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

//==============================================================================
class AutoCases : public ::testing::TestWithParam<float>
{
};

// "Auto" scales only the drive's fixed loudness compensation: with it off the output is the same wet
// signal without that gain, at every drive.
TEST_P (AutoCases, OffRemovesExactlyTheDrivesCompensation)
{
    const auto on = with (
        [] (auto& p)
        {
            p.drive = GetParam();
            p.tone = -2.0f;
        });
    auto off = on;
    off.autoGain = false;

    Engine withAuto, withoutAuto;
    prepareEngine (withAuto, on, 48000.0, 256);
    prepareEngine (withoutAuto, off, 48000.0, 256);
    auto a = makeSine (2, 9600, 500.0, 48000.0, 0.7f);
    auto b = a;
    processInBlocks (withAuto, a, on, { 256 });
    processInBlocks (withoutAuto, b, off, { 256 });

    const double expected = compensation (GetParam() * 0.01);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < a.getNumSamples(); ++n)
        {
            if (std::abs (b.getSample (c, n)) > 0.01f)
            {
                ASSERT_NEAR (a.getSample (c, n) / b.getSample (c, n), expected, 1e-6) << "sample " << n;
            }
        }
}

INSTANTIATE_TEST_SUITE_P (Drives, AutoCases, ::testing::Values (15.0f, 25.0f, 55.0f, 63.0f, 80.0f, 95.0f, 100.0f),
                          percentName);

//==============================================================================
// The heat weighs the harmonics by the power ramp as they reach the output: block by block of one sample,
// the ramped heat is the steady heat times the power's position on its 15 ms ramp.
TEST (EngineHeat, FollowsThePowerRampSquared)
{
    auto on = neutralParameters();
    on.drive = 80.0f;
    auto off = on;
    off.power = false;
    constexpr double rate = 48000.0;
    const int steps = static_cast<int> (rate * 0.015);

    Engine steady, ramped;
    prepareEngine (steady, on, rate, 64);
    prepareEngine (ramped, on, rate, 64);
    auto warm = makeSine (2, 24000, 1000.0, rate, 0.5f);
    auto warmCopy = warm;
    processInBlocks (steady, warm, on, { 64 });
    processInBlocks (ramped, warmCopy, on, { 64 });

    auto tone = makeSine (2, steps + 200, 1000.0, rate, 0.5f);
    auto toneCopy = tone;
    int compared = 0;
    for (int n = 0; n < tone.getNumSamples(); ++n)
    {
        juce::AudioBuffer<float> a (tone.getArrayOfWritePointers(), 2, n, 1);
        juce::AudioBuffer<float> b (toneCopy.getArrayOfWritePointers(), 2, n, 1);
        steady.setParameters (on);
        ramped.setParameters (off);
        steady.process (a);
        ramped.process (b);

        const double p = std::max (0.0, 1.0 - static_cast<double> (n + 1) / steps);
        if (steady.getHeat() > 1e-3f)
        {
            ASSERT_NEAR (ramped.getHeat() / steady.getHeat(), p, 1e-5) << "sample " << n;
            ++compared;
        }
    }
    EXPECT_GT (compared, steps / 2);
}

//==============================================================================
class SilenceCases : public ::testing::TestWithParam<std::tuple<float, double, int>>
{
};

// Silence in gives exact silence out at every drive: the asymmetric stage's offset at zero input is
// taken away exactly, at the level the silence gives (the low end of the level term).
TEST_P (SilenceCases, StaysExactlySilent)
{
    const auto [drive, rate, channels] = GetParam();
    const auto p = with (
        [drive = drive] (auto& q)
        {
            q.drive = drive;
            q.tone = 3.0f;
            q.output = 12.0f;
        });
    Engine engine;
    prepareEngine (engine, p, rate, 256);
    juce::AudioBuffer<float> buffer (channels, static_cast<int> (rate / 4));
    buffer.clear();
    processInBlocks (engine, buffer, p, { 256 });
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            ASSERT_EQ (buffer.getSample (c, n), 0.0f) << "channel " << c << " sample " << n;
    EXPECT_EQ (engine.getHeat(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Drives, SilenceCases,
                          ::testing::Combine (::testing::Values (0.0f, 30.0f, 55.0f, 56.0f, 75.0f, 100.0f),
                                              ::testing::Values (48000.0, 192000.0), ::testing::Values (1, 2)),
                          [] (const auto& testInfo)
                          {
                              return "drive" + std::to_string (static_cast<int> (std::get<0> (testInfo.param))) + "_"
                                     + std::to_string (static_cast<int> (std::get<1> (testInfo.param)))
                                     + (std::get<2> (testInfo.param) == 2 ? "_stereo" : "_mono");
                          });

//==============================================================================
// A sudden loud attack lowers the drive while the fast envelope runs more than 3 dB above the slow one;
// a steady tone leaves it alone. The reference without the transient gain shows where it acts.
TEST (EngineTransients, AnAttackDrivesLessAndASteadyToneDoesNot)
{
    constexpr double rate = 48000.0;
    auto p = neutralParameters();
    p.drive = 100.0f;

    juce::AudioBuffer<float> input (2, static_cast<int> (rate * 1.2));
    input.clear();
    const int onset = 4800;
    for (int c = 0; c < 2; ++c)
        for (int n = onset; n < input.getNumSamples(); ++n)
            input.setSample (
                c, n,
                0.8f
                    * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (n - onset) / rate)));

    Engine engine;
    prepareEngine (engine, p, rate, 256);
    ReferenceChain withoutTransients (p, rate, 256, ReferenceOptions { false });
    auto a = input, b = input;
    processInBlocks (engine, a, p, { 256 });
    for (int start = 0; start < b.getNumSamples(); start += 256)
    {
        juce::AudioBuffer<float> part (b.getArrayOfWritePointers(), 2, start,
                                       std::min (256, b.getNumSamples() - start));
        withoutTransients.setParameters (p);
        withoutTransients.process (part);
    }

    const int delay = engine.getDryDelay();
    const auto harmonicEnergy = [&] (const juce::AudioBuffer<float>& out, int from, int to)
    {
        double sum = 0.0;
        for (int n = from; n < to; ++n)
        {
            const double h = out.getSample (0, n) - input.getSample (0, n - delay);
            sum += h * h;
        }
        return sum;
    };

    // The first 3 ms of the tone: at full drive the attack is driven up to 6 dB less.
    const int attackEnd = onset + delay + 144;
    EXPECT_LT (harmonicEnergy (a, onset + delay, attackEnd), 0.7 * harmonicEnergy (b, onset + delay, attackEnd));

    // A second later the envelopes sit together and nothing is taken off any more.
    for (int n = input.getNumSamples() - 4800; n < input.getNumSamples(); ++n)
        ASSERT_NEAR (a.getSample (0, n), b.getSample (0, n), 2e-6f) << "sample " << n;
}
} // namespace
