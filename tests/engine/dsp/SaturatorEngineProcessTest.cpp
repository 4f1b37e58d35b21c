/*
 * Runs the engine on synthetic noise and tones and checks what a host relies on: exact bypasses,
 * the tilt's response, output that does not depend on block splits or channel count, tolerance of
 * bad input, meters, and a process call without allocation or locks. Many tests run two engines
 * side by side, or one signal through fresh engines, and compare samples exactly. Processing is in
 * place and an engine keeps state between blocks, so inputs are copied beforehand and engines are
 * not shared between unrelated runs. The fingerprint tests go further and pin the output bits to
 * stored hashes.
 */
#include "EngineTestSupport.h"
#include "RealtimeCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
using namespace pruma::test;

constexpr float nanF = std::numeric_limits<float>::quiet_NaN();
constexpr float infF = std::numeric_limits<float>::infinity();

//==============================================================================
struct IdentityCase
{
    const char* name;
    Engine::Parameters parameters;
    float expectedGain; // output = input delayed by the latency, times this
    // GoogleTest finds this by argument-dependent lookup and prints the name in place of the
    // object's raw bytes.
    friend void PrintTo (const IdentityCase& c, std::ostream* os) { *os << c.name; }
};

// Starts from the neutral settings and lets the caller change only what its case is about.
Engine::Parameters with (std::function<void (Engine::Parameters&)> change)
{
    auto p = neutralParameters();
    change (p);
    return p;
}

class IdentityCases : public ::testing::TestWithParam<std::tuple<IdentityCase, double>>
{
};

// The delay is asked of the engine, and the first delay samples must come out as zero. A block of
// 700 is longer than the prepared 256, so the bypasses must also hold where the engine has to
// split a block.
TEST_P (IdentityCases, OutputIsTheDelayedInputFromTheFirstSample)
{
    const auto& [c, rate] = GetParam();
    Engine engine;
    prepareEngine (engine, c.parameters, rate, 256);
    const int delay = engine.getDryDelay();

    const auto input = makeNoise (2, 5000, 0.8f, 11);
    auto output = input;
    processInBlocks (engine, output, c.parameters, { 256, 100, 700 });

    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < output.getNumSamples(); ++n)
        {
            const float dry = n < delay ? 0.0f : input.getSample (ch, n - delay);
            // Exact equality: a bypass that only came close, say through a crossfade or a gain of
            // 0.9999999, would fail.
            ASSERT_EQ (output.getSample (ch, n), dry * c.expectedGain) << "channel " << ch << " sample " << n;
        }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Bypasses, IdentityCases, ::testing::Combine (::testing::Values (
    IdentityCase { "power_off_ignores_everything",
                   with ([] (auto& p) { p.power = false; p.drive = 100.0f; p.tone = 6.0f; p.mix = 40.0f; p.output = -12.0f; p.inputCal = 12.0f; }), 1.0f },
    IdentityCase { "drive0_auto_on",  with ([] (auto& p) { p.autoGain = true; }), 1.0f },
    IdentityCase { "drive0_auto_off", with ([] (auto& p) { p.autoGain = false; }), 1.0f },
    IdentityCase { "drive0_incal_changes_nothing", with ([] (auto& p) { p.inputCal = -9.0f; }), 1.0f },
    IdentityCase { "mix0_times_output",
                   with ([] (auto& p) { p.mix = 0.0f; p.drive = 80.0f; p.tone = -4.0f; p.output = 6.0f; }),
                   juce::Decibels::decibelsToGain (6.0f) }),
    ::testing::Values (44100.0, 96000.0, 192000.0)),
    [] (const auto& testInfo) {
        // The rate is part of the name, as in drive0_auto_on_44100, because each case runs at
        // three rates and test names must be unique.
        return std::string (std::get<0> (testInfo.param).name) + "_" + std::to_string (static_cast<int> (std::get<1> (testInfo.param)));
    });
// clang-format on

//==============================================================================
struct ToneCase
{
    const char* name;
    float toneDb;
    double hz;
    friend void PrintTo (const ToneCase& c, std::ostream* os) { *os << c.name; }
};

/** The tilt's response: gain 10^(t/20) plus a one-pole low-pass at 800 Hz weighted by 10^(-t/20) - 10^(t/20). */
double tiltResponseDb (double toneDb, double hz, double rateHz)
{
    // The tilt is g * (x - low) + low / g, which rearranges to g * x + (1 / g - g) * low. At DC
    // the low-pass is 1 and 1 / g remains, so -t dB; far above the corner it fades and g remains.
    const double g = std::pow (10.0, toneDb / 20.0);
    const double a = 1.0 - std::exp (-juce::MathConstants<double>::twoPi * 800.0 / rateHz);
    // This is one sample of delay at the given frequency, the inverse of the usual z.
    const std::complex<double> z = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / rateHz);
    const auto lowPass = a / (1.0 - (1.0 - a) * z);
    return toDb (std::abs (g + (1.0 / g - g) * lowPass));
}

class ToneCases : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P (ToneCases, TiltsAroundTheCorner)
{
    const auto& c = GetParam();
    auto p = neutralParameters();
    p.tone = c.toneDb;
    Engine engine;
    prepareEngine (engine, p, 48000.0, 512);

    auto buffer = makeSine (2, 24000, c.hz, 48000.0, 0.25f);
    processInBlocks (engine, buffer, p, { 512 });
    // The first 12000 samples are left for filters and smoothers to settle. The 9600 after them
    // are 0.2 s and hold whole cycles of each tested frequency, 20 of them at 100 Hz, so no
    // partial cycle skews the amplitude.
    const double outDb = toDb (amplitudeAt (buffer.getReadPointer (0), 12000, 9600, c.hz, 48000.0) / 0.25);
    EXPECT_NEAR (outDb, tiltResponseDb (c.toneDb, c.hz, 48000.0), 0.05);

    // A one-pole split gets most of the way: above the corner towards +t dB, below it towards -t dB.
    const double towards = (c.hz > 800.0 ? 1.0 : -1.0) * c.toneDb;
    // Guards against a mistake shared by the engine and the formula above, such as a swapped sign:
    // +6 dB must cut 100 Hz by more than 4.2 dB and lift 10 kHz by more than 4.2 dB.
    if (towards > 0.0)
        EXPECT_GT (outDb, 0.7 * towards);
    else if (towards < 0.0)
        EXPECT_LT (outDb, 0.7 * towards);
    else
        EXPECT_NEAR (outDb, 0.0, 0.01);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Tilt, ToneCases, ::testing::Values (
    ToneCase { "plus6_lifts_10k",   6.0f, 10000.0 },
    ToneCase { "plus6_cuts_100",    6.0f,   100.0 },
    ToneCase { "minus6_cuts_10k",  -6.0f, 10000.0 },
    ToneCase { "minus6_lifts_100", -6.0f,   100.0 },
    ToneCase { "plus3_at_2k",       3.0f,  2000.0 },
    ToneCase { "zero_leaves_10k",   0.0f, 10000.0 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

//==============================================================================
TEST (EngineProcess, ChunkingIsInvisibleWithASteadyTone)
{
    // Drive ramps and a tone setting held steady: only the tilt gains are set per chunk, so with the tone
    // steady every split of the same audio gives the same samples, bit for bit.
    auto start = neutralParameters();
    // The engine is prepared with the first settings and played with the second, so the drive ramp
    // from 20 to 95 runs across chunk borders while the tone stays put.
    start.drive = 20.0f;
    start.tone = 3.0f;
    auto moved = start;
    moved.drive = 95.0f;

    const int maxBlock = 64;
    // Eight times 197 samples, so that the longest block size divides the input evenly.
    const auto input = makeNoise (2, 8 * (3 * maxBlock + 5), 0.7f, 5);

    // Each run gets a new engine and its own copy of the input; a reused engine would start from
    // the state the run before left behind.
    const auto run = [&] (const std::vector<int>& blocks)
    {
        Engine engine;
        prepareEngine (engine, start, 48000.0, maxBlock);
        auto buffer = input;
        processInBlocks (engine, buffer, moved, blocks);
        return buffer;
    };

    // 197 samples are three full chunks of 64 and a rest of 5.
    const auto oneLongBlock = run ({ 3 * maxBlock + 5 });
    const auto maxBlocks = run ({ maxBlock });
    const auto ragged = run ({ 1, 7, 64, 13, 2, 50 });

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < input.getNumSamples(); ++n)
        {
            ASSERT_EQ (oneLongBlock.getSample (c, n), maxBlocks.getSample (c, n)) << "sample " << n;
            ASSERT_EQ (oneLongBlock.getSample (c, n), ragged.getSample (c, n)) << "sample " << n;
        }
}

// The engine must neither mix the channels nor scale anything by how many there are.
TEST (EngineProcess, MonoBufferMatchesEachOfTwoEqualChannels)
{
    auto p = neutralParameters();
    p.drive = 75.0f;
    p.tone = -2.0f;
    Engine mono, stereo;
    prepareEngine (mono, p, 48000.0, 256);
    prepareEngine (stereo, p, 48000.0, 256);

    auto one = makeSine (1, 9000, 440.0, 48000.0, 0.6f);
    auto two = makeSine (2, 9000, 440.0, 48000.0, 0.6f);
    processInBlocks (mono, one, p, { 256 });
    processInBlocks (stereo, two, p, { 256 });

    for (int n = 0; n < one.getNumSamples(); ++n)
    {
        ASSERT_EQ (one.getSample (0, n), two.getSample (0, n));
        ASSERT_EQ (one.getSample (0, n), two.getSample (1, n));
    }
}

// Settings that move while the audio plays: drive through off, the asymmetric range and back, tone,
// mix, power and auto toggled, over host blocks of uneven sizes (some longer than the prepared size).
Engine::Parameters movingSettings (double seconds)
{
    auto p = neutralParameters();
    // A triangle with a period of 0.5 s. After a steady 50 the drive jumps to 80 at 0.3 s, falls
    // to 0 at 0.5 s and reaches 100 at 0.75 s, so it passes through off and through the asymmetric
    // range.
    const double sweep = std::fmod (seconds / 0.5, 1.0);
    p.drive = seconds < 0.3 ? 50.0f : static_cast<float> (100.0 * (sweep < 0.5 ? 2.0 * sweep : 2.0 - 2.0 * sweep));
    const float tones[] = { 0.0f, 3.5f, -6.0f };
    p.tone = tones[static_cast<int> (seconds / 0.4) % 3];
    // The switching periods of 0.35 to 0.65 s differ from one another, so the changes fall at
    // different times and many combinations occur.
    p.mix = static_cast<int> (seconds / 0.35) % 3 == 1 ? 60.0f : 100.0f;
    p.inputCal = static_cast<int> (seconds / 0.45) % 2 == 1 ? 6.0f : 0.0f;
    p.autoGain = static_cast<int> (seconds / 0.55) % 2 == 0;
    // Off from 1.3 to 1.95 s, so a run has to be longer than 1.3 s to include it.
    p.power = static_cast<int> (seconds / 0.65) % 3 != 2;
    return p;
}

class MonoStereoCases : public ::testing::TestWithParam<double>
{
};

// The stereo path runs both channels side by side; each of its lanes must be the mono path exactly.
TEST_P (MonoStereoCases, EachStereoChannelEqualsTheMonoPathUnderMovingSettings)
{
    const double rate = GetParam();
    // Long enough to reach the stretch with power off.
    const int total = static_cast<int> (1.6 * rate);
    auto one = makeNoise (1, total, 0.5f, 11);
    juce::AudioBuffer<float> two (2, total);
    for (int c = 0; c < 2; ++c)
        two.copyFrom (c, 0, one, 0, 0, total);

    Engine mono, stereo;
    prepareEngine (mono, movingSettings (0.0), rate, 256);
    prepareEngine (stereo, movingSettings (0.0), rate, 256);

    // The five sizes repeat. 700 exceeds the prepared 256, while 7 and 100 leave block ends at odd
    // positions.
    const int sizes[] = { 256, 100, 700, 7, 64 };
    size_t next = 0;
    for (int start = 0; start < total;)
    {
        const int size = std::min (sizes[next++ % 5], total - start);
        // Settings depend on the block's start time alone, so both engines get the same ones at
        // the same sample.
        const auto p = movingSettings (start / rate);
        // These buffers refer to the long buffers' memory from start on and own nothing, so the
        // output replaces the input there.
        juce::AudioBuffer<float> a (one.getArrayOfWritePointers(), 1, start, size);
        juce::AudioBuffer<float> b (two.getArrayOfWritePointers(), 2, start, size);
        mono.setParameters (p);
        stereo.setParameters (p);
        mono.process (a);
        stereo.process (b);
        // Two equal channels must read the same heat as one, so the meter cannot depend on the
        // channel count. Checking per block also shows where a difference begins.
        ASSERT_EQ (mono.getHeat(), stereo.getHeat()) << "block at " << start;
        start += size;
    }

    for (int n = 0; n < total; ++n)
    {
        ASSERT_EQ (one.getSample (0, n), two.getSample (0, n)) << "sample " << n;
        ASSERT_EQ (one.getSample (0, n), two.getSample (1, n)) << "sample " << n;
    }
}

// By the rule in ReferenceChain these rates run at oversampling factors 4, 2 and 1.
INSTANTIATE_TEST_SUITE_P (Factors, MonoStereoCases, ::testing::Values (48000.0, 96000.0, 192000.0));

//==============================================================================
// A fingerprint of everything the engine produces (every output bit, heat, input peak and the
// follower's gain after each block) over a long program of moving settings. Any change to the
// arithmetic, its order or its rounding shows here; a deliberate change of the sound updates the
// figures. They hold for x86-64 with Debian 12's libm, built with contraction off as the engine is.
struct FingerprintCase
{
    const char* name;
    double rate;
    int channels;
    // The hash of the whole run; it says that something changed but not what or where.
    std::uint64_t expected;
    friend void PrintTo (const FingerprintCase& c, std::ostream* os) { *os << c.name; }
};

// A 64-bit FNV-1a hash. It depends on the order of the calls to add, so values must be fed in the
// same sequence every time.
struct Fnv1a
{
    std::uint64_t value = 14695981039346656037ull;

    template <typename T>
    void add (T x)
    {
        unsigned char bytes[sizeof (T)];
        // Hashes the stored bytes, so even 0.0 and -0.0 differ, which a comparison with == would
        // not notice. T must be a plain type without padding, as padding bytes could vary.
        std::memcpy (bytes, &x, sizeof (T));
        for (const auto b : bytes)
            value = (value ^ b) * 1099511628211ull;
    }
};

// Bursts up to +5 dB (the curve's fixed ends at high drive), sudden attacks, a silent stretch where the
// follower holds, and a low tone under noise on the second channel.
juce::AudioBuffer<float> fingerprintSignal (int channels, int total, double rate)
{
    auto noise = makeNoise (channels, total, 1.0f, 23);
    for (int n = 0; n < total; ++n)
    {
        const double t = n / rate;
        const double phase = std::fmod (t, 0.9);
        // Per 0.9 s: 0.3 s quiet at 0.05, 0.2 s at 1.8, 0.1 s of silence, then 0.3 s at 0.4. The
        // levels shape the first channel only.
        const float level = phase < 0.3 ? 0.05f : (phase < 0.5 ? 1.8f : (phase < 0.6 ? 0.0f : 0.4f));
        noise.setSample (0, n, level * noise.getSample (0, n));
        if (channels > 1)
            noise.setSample (1, n,
                             0.3f * noise.getSample (1, n)
                                 + 0.6f
                                       * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 70.0 * t)));
    }
    return noise;
}

std::uint64_t fingerprint (double rate, int channels, bool wideVectors)
{
    // Three seconds hold three full level patterns and take the moving settings through each of
    // their states.
    const int total = static_cast<int> (3.0 * rate);
    auto audio = fingerprintSignal (channels, total, rate);

    Engine engine;
    // Chosen before the engine is prepared, so one layout serves the whole run.
    engine.useWideVectors (wideVectors);
    prepareEngine (engine, movingSettings (0.0), rate, 256);

    Fnv1a hash;
    // 513 is one more than twice the prepared 256, so a block splits into two full chunks and a
    // single sample. Changing these sizes changes the hash even if the sound stays the same, as
    // the settings and the meters are taken per block.
    const int sizes[] = { 256, 100, 700, 7, 64, 513 };
    size_t next = 0;
    for (int start = 0; start < total;)
    {
        const int size = std::min (sizes[next++ % 6], total - start);
        auto p = movingSettings (start / rate);
        // movingSettings leaves the output gain alone, so it is moved here, between +2 and -4.5 dB
        // every 0.7 s.
        p.output = static_cast<int> (start / rate / 0.7) % 2 == 1 ? -4.5f : 2.0f;
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), channels, start, size);
        engine.setParameters (p);
        engine.process (block);
        hash.add (engine.getHeat());
        hash.add (engine.getInputPeak());
        hash.add (engine.getFollower().getGain());
        start += size;
    }

    // The samples go in after the run, channel by channel, so the per-block meters come first in
    // the hash.
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < total; ++n)
            hash.add (audio.getSample (c, n));
    return hash.value;
}

class FingerprintCases : public ::testing::TestWithParam<FingerprintCase>
{
};

// The stereo path has a baseline and a 256-bit layout; both must give the same bits.
TEST_P (FingerprintCases, OutputBitsAreUnchanged)
{
    const auto& c = GetParam();
    EXPECT_EQ (fingerprint (c.rate, c.channels, false), c.expected);
    // The wide layout concerns the stereo path only, so a mono program is hashed once. Both
    // layouts are held to the same figure.
    if (c.channels == 2)
    {
        EXPECT_EQ (fingerprint (c.rate, c.channels, true), c.expected);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Programs, FingerprintCases, ::testing::Values (
    FingerprintCase { "mono_44100",    44100.0, 1, 2670898420512980504ull },
    FingerprintCase { "stereo_48000",  48000.0, 2, 8210788323734586713ull },
    FingerprintCase { "mono_96000",    96000.0, 1, 12823696133263748464ull },
    FingerprintCase { "stereo_96000",  96000.0, 2, 14341703804710240921ull },
    FingerprintCase { "mono_192000",   192000.0, 1, 11104255885173431197ull },
    FingerprintCase { "stereo_192000", 192000.0, 2, 2254861963982581758ull }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (EngineProcess, ChannelsBeyondTwoPassUntouched)
{
    // The other channels must come back at the same position, without even the delay that the
    // first two get.
    auto p = neutralParameters();
    p.drive = 60.0f;
    Engine engine;
    prepareEngine (engine, p, 48000.0, 256);
    auto buffer = makeNoise (4, 1000, 0.5f, 2);
    const auto original = buffer;
    processInBlocks (engine, buffer, p, { 256 });

    for (int c = 2; c < 4; ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            ASSERT_EQ (buffer.getSample (c, n), original.getSample (c, n));
}

//==============================================================================
TEST (EngineProcess, NonFiniteInputSamplesActAsZeros)
{
    auto p = neutralParameters();
    p.drive = 85.0f;
    p.tone = 4.0f;
    Engine dirtyEngine, cleanEngine;
    prepareEngine (dirtyEngine, p, 48000.0, 256);
    prepareEngine (cleanEngine, p, 48000.0, 256);

    auto dirty = makeSine (2, 20000, 500.0, 48000.0, 0.5f);
    auto clean = dirty;
    // Covers NaN and infinity of both signs, with two infinities of opposite sign next to each
    // other.
    const std::pair<int, float> bad[] = { { 100, nanF }, { 1000, infF }, { 1001, -infF }, { 5000, -nanF } };
    for (const auto& [n, value] : bad)
        for (int c = 0; c < 2; ++c)
        {
            dirty.setSample (c, n, value);
            // The clean copy gets a zero at the same place, so a bad sample must act exactly as
            // silence and must not be skipped or hold the value before it.
            clean.setSample (c, n, 0.0f);
        }

    processInBlocks (dirtyEngine, dirty, p, { 256 });
    processInBlocks (cleanEngine, clean, p, { 256 });

    // NaN equals nothing, itself included, so one in either output fails here. Infinities in both
    // would pass as equal, which the finiteness check below catches.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < dirty.getNumSamples(); ++n)
            ASSERT_EQ (dirty.getSample (c, n), clean.getSample (c, n)) << "sample " << n;

    EXPECT_TRUE (allFinite (dirty));
    EXPECT_TRUE (std::isfinite (dirtyEngine.getHeat()));
}

TEST (EngineProcess, HugeFiniteInputLeavesTheWetPathUsable)
{
    auto p = neutralParameters();
    p.drive = 60.0f;
    p.inputCal = 12.0f;
    Engine engine;
    prepareEngine (engine, p, 48000.0, 256);

    auto burst = makeSine (2, 4800, 1000.0, 48000.0, 0.25f);
    // With the 12 dB input gain, about 3.98, this goes past the largest float, near 3.4e38, so the
    // sample is finite on the way in but can overflow inside. The channels get opposite signs.
    burst.setSample (0, 2000, 3.0e38f);
    burst.setSample (1, 2000, -3.0e38f);
    processInBlocks (engine, burst, p, { 256 });
    EXPECT_TRUE (allFinite (burst));

    // Afterwards the tone comes through as it does through an engine that never saw the spike. (The
    // spike once held the loudness follower down for minutes, which the level alone did not show.)
    Engine untouched;
    prepareEngine (untouched, p, 48000.0, 256);
    auto clean = makeSine (2, 4800, 1000.0, 48000.0, 0.25f);
    processInBlocks (untouched, clean, p, { 256 });
    // The first tone held exactly 100 cycles, so this one continues it without a jump in phase.
    auto after = makeSine (2, 48000, 1000.0, 48000.0, 0.25f);
    auto reference = after;
    processInBlocks (engine, after, p, { 256 });
    processInBlocks (untouched, reference, p, { 256 });
    ASSERT_TRUE (allFinite (after));
    EXPECT_TRUE (std::isfinite (engine.getHeat()));
    // Zero heat would mean the harmonics had died, which the level comparison below might miss, as
    // the dry signal alone carries most of the tone.
    EXPECT_GT (engine.getHeat(), 0.0f);
    EXPECT_NEAR (toDb (engine.getFollower().getGain() / untouched.getFollower().getGain()), 0.0, 0.01);
    // The second half of the tone is compared, over 400 whole cycles, after both engines have had
    // 0.5 s to settle.
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (toDb (amplitudeAt (after.getReadPointer (c), 24000, 19200, 1000.0, 48000.0)
                           / amplitudeAt (reference.getReadPointer (c), 24000, 19200, 1000.0, 48000.0)),
                     0.0, 0.05);
}

//==============================================================================
struct BadParameterCase
{
    const char* name;
    // Overwrites one or more fields of otherwise good settings.
    std::function<void (Engine::Parameters&)> spoil;
    friend void PrintTo (const BadParameterCase& c, std::ostream* os) { *os << c.name; }
};

class BadParameterCases : public ::testing::TestWithParam<BadParameterCase>
{
};

TEST_P (BadParameterCases, NonFiniteValueKeepsThePreviousSetting)
{
    // None of these is zero, so a rejected value that fell back to zero instead of the setting
    // before it would show in the output.
    auto good = neutralParameters();
    good.drive = 55.0f;
    good.tone = 2.0f;
    good.mix = 80.0f;
    good.output = -3.0f;
    good.inputCal = 3.0f;
    auto bad = good;
    GetParam().spoil (bad);

    Engine spoiled, reference;
    prepareEngine (spoiled, good, 48000.0, 256);
    prepareEngine (reference, good, 48000.0, 256);

    // Both engines first play with good settings, so there is a previous value to hold on to and
    // equal state when the bad one arrives.
    auto a = makeSine (2, 24000, 300.0, 48000.0, 0.5f);
    auto b = a;
    processInBlocks (spoiled, a, good, { 256 });
    processInBlocks (reference, b, good, { 256 });
    auto c = makeSine (2, 24000, 300.0, 48000.0, 0.5f);
    auto d = c;
    // From here the engines differ only in the settings they are given. An infinite drive must
    // stay at 55 and must not be clamped to the top of the range.
    processInBlocks (spoiled, c, bad, { 256 });
    processInBlocks (reference, d, good, { 256 });

    ASSERT_TRUE (allFinite (c));
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < c.getNumSamples(); ++n)
            ASSERT_EQ (c.getSample (ch, n), d.getSample (ch, n)) << "sample " << n;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Values, BadParameterCases, ::testing::Values (
    BadParameterCase { "drive_nan",       [] (auto& p) { p.drive = nanF; } },
    BadParameterCase { "drive_inf",       [] (auto& p) { p.drive = infF; } },
    BadParameterCase { "tone_nan",        [] (auto& p) { p.tone = nanF; } },
    BadParameterCase { "tone_minus_inf",  [] (auto& p) { p.tone = -infF; } },
    BadParameterCase { "mix_nan",         [] (auto& p) { p.mix = nanF; } },
    BadParameterCase { "output_nan",      [] (auto& p) { p.output = nanF; } },
    BadParameterCase { "output_inf",      [] (auto& p) { p.output = infF; } },
    BadParameterCase { "incal_nan",       [] (auto& p) { p.inputCal = nanF; } },
    BadParameterCase { "incal_minus_inf", [] (auto& p) { p.inputCal = -infF; } },
    BadParameterCase { "all_nan",         [] (auto& p) { p.drive = p.tone = p.mix = p.output = p.inputCal = nanF; } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (EngineProcess, NonFiniteValuesBeforeTheFirstPrepareFallBackToSaneTargets)
{
    // There is no earlier setting to keep here, so the test asks only for finite output and heat,
    // not for particular values.
    auto p = neutralParameters();
    p.drive = p.tone = p.mix = p.output = p.inputCal = nanF;
    Engine engine;
    prepareEngine (engine, p, 48000.0, 256);
    auto buffer = makeNoise (2, 4000, 0.5f, 9);
    processInBlocks (engine, buffer, p, { 256 });
    EXPECT_TRUE (allFinite (buffer));
    EXPECT_TRUE (std::isfinite (engine.getHeat()));
}

//==============================================================================
TEST (EngineMeters, InputPeakIsTheAlignedDryPeakOfTheBuffer)
{
    auto p = neutralParameters();
    Engine engine;
    prepareEngine (engine, p, 48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 300);
    buffer.clear();
    buffer.setSample (1, 60, -0.75f); // comes out in a later chunk than it entered
    buffer.setSample (0, 297, 0.9f);  // still inside the dry delay at the end of the buffer
    engine.process (buffer);
    // The peak is of the absolute value, and the 0.9 does not count yet: it entered three samples
    // before the end and is still being delayed.
    EXPECT_EQ (engine.getInputPeak(), 0.75f);
    EXPECT_EQ (engine.getHeat(), 0.0f);

    // An empty buffer must set the meters to zero and not leave the last reading standing.
    juce::AudioBuffer<float> empty (2, 0);
    engine.process (empty);
    EXPECT_EQ (engine.getInputPeak(), 0.0f);
    EXPECT_EQ (engine.getHeat(), 0.0f);
}

TEST (EngineMeters, HeatRisesWithDriveAndDropsToZeroAfterAStop)
{
    // Starting from 0 makes the lowest drive prove that it gives any heat at all.
    double previous = 0.0;
    for (const float drive : { 10.0f, 40.0f, 70.0f, 100.0f })
    {
        auto p = neutralParameters();
        p.drive = drive;
        // A new engine for each drive, so that no tail from the louder or softer run before it
        // enters the reading.
        Engine engine;
        prepareEngine (engine, p, 48000.0, 512);
        auto tone = makeSine (2, 512 * 40, 1000.0, 48000.0, 0.5f);
        processInBlocks (engine, tone, p, { 512 });
        const double toneHeat = engine.getHeat();
        EXPECT_GT (toneHeat, previous) << "drive " << drive;
        EXPECT_LT (toneHeat, 1.0);
        previous = toneHeat;

        // The first silent block still carries the tone's last samples; later ones carry no dry signal,
        // only the harmonics' decaying tail, and must not read as heat.
        juce::AudioBuffer<float> silence (2, 512);
        // 200 blocks are a little over 2 s, long enough to follow the tail down.
        for (int block = 0; block < 200; ++block)
        {
            // Cleared each time because the engine writes its output, the decaying tail, into this
            // same buffer.
            silence.clear();
            engine.setParameters (p);
            engine.process (silence);
            if (block > 0)
            {
                ASSERT_EQ (engine.getHeat(), 0.0f) << "drive " << drive << " block " << block;
            }
        }
    }
}

//==============================================================================
TEST (EngineRealtime, ProcessAllocatesNothingAndTakesNoLock)
{
    auto p = neutralParameters();
    p.drive = 30.0f;
    Engine engine;
    prepareEngine (engine, p, 44100.0, 256);

    // 845 samples are three prepared blocks and a rest, so the path that splits long blocks is
    // checked too.
    auto stereo = makeNoise (2, 256 * 3 + 77, 0.5f, 4);
    auto mono = makeNoise (1, 300, 0.5f, 6);
    juce::AudioBuffer<float> empty (2, 0);
    // Takes the handling of bad samples into the check. The output overwrites it, so it is met in
    // the first round only.
    stereo.setSample (0, 10, nanF);

    int allocations = 0, locks = 0;
    {
        RealtimeCheck check;
        for (int round = 0; round < 20; ++round)
        {
            // Drive rises from 0 to 95 in steps of 5, tone walks from -3 to +3, auto gain
            // alternates and every fifth round has power off, so ramps and switches are running
            // while the counts are taken.
            p.drive = static_cast<float> (round * 5);
            p.tone = static_cast<float> (round % 7) - 3.0f;
            p.autoGain = round % 2 == 0;
            p.power = round % 5 != 0;
            engine.setParameters (p);
            engine.process (stereo);
            engine.process (mono);
            engine.process (empty);
        }
        // Copied out so that the expectations run after the check has ended; GoogleTest may
        // allocate or lock by itself.
        allocations = check.allocations();
        locks = check.locks();
    }
    EXPECT_EQ (allocations, 0);
    // In sanitizer builds locks are not counted, so there this holds whatever the engine does.
    EXPECT_EQ (locks, 0);
}

// Without this, counts of zero in the test above could simply mean that the replacements were not
// linked in or not armed.
TEST (EngineRealtime, TheCheckSeesAllocationsAndLocks)
{
    int allocations = 0, locks = 0;
    {
        RealtimeCheck check;
        // Two allocations, one for the vector object and one for its 100 elements.
        auto* vector = new std::vector<int> (100);
        delete vector;
        juce::CriticalSection section;
        {
            // Nobody else holds this lock, so it is taken at once; uncontended locks must be
            // counted too.
            const juce::ScopedLock hold (section);
        }
        allocations = check.allocations();
        locks = check.locks();
    }
    EXPECT_GE (allocations, 2);
    if (RealtimeCheck::countsLocks())
    {
        EXPECT_GE (locks, 1);
    }
}
} // namespace
