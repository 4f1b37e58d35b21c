// Input far beyond full scale, up to the largest finite float: a glitch upstream, a broken plug-in
// before this one.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using namespace pruma::test;

constexpr float largest = std::numeric_limits<float>::max();

//==============================================================================
struct AfterGlitchCase
{
    const char* name;
    float drive, tone, mix, output, inputCal;
    bool autoGain;
    std::function<float (int n, float noise)> passage; // of the glitch, from noise in -1 .. 1
    double settleMs;        // after the passage: the tone tilt, a filter on the dry path too, rings out its input
    double allowance = 1.0; // on the full-scale passage's stray
    friend void PrintTo (const AfterGlitchCase& c, std::ostream* os) { *os << c.name; }
};

struct Programme
{
    juce::AudioBuffer<float> audio;
    int passageEnd = 0;
};

enum class Passage
{
    none, // the tone throughout
    hostile,
    fullScale, // the hostile passage limited to +-1
};

// A 0.1 sine at 1 kHz, 170 ms of the passage, then the sine again.
Programme glitchProgramme (const AfterGlitchCase& c, double rate, Passage passage)
{
    const int before = static_cast<int> (0.5 * rate), length = static_cast<int> (0.17 * rate);
    const int total = before + length + static_cast<int> (0.6 * rate);
    Programme result { makeSine (2, total, 1000.0, rate, 0.1f), before + length };
    const auto noise = makeNoise (2, length, 1.0f, 31);
    if (passage != Passage::none)
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < length; ++n)
            {
                const float x = c.passage (n, noise.getSample (ch, n));
                result.audio.setSample (ch, before + n,
                                        passage == Passage::fullScale ? std::clamp (x, -1.0f, 1.0f) : x);
            }
    return result;
}

Programme processedProgramme (const AfterGlitchCase& c, double rate, Passage passage)
{
    auto p = neutralParameters();
    p.drive = c.drive;
    p.tone = c.tone;
    p.mix = c.mix;
    p.output = c.output;
    p.inputCal = c.inputCal;
    p.autoGain = c.autoGain;
    auto programme = glitchProgramme (c, rate, passage);
    Engine engine;
    prepareEngine (engine, p, rate, 512);
    processInBlocks (engine, programme.audio, p, { 512, 100, 333 });
    programme.passageEnd += engine.getDryDelay(); // where the passage has left the output
    return programme;
}

class AfterGlitchCases : public ::testing::TestWithParam<std::tuple<AfterGlitchCase, double>>
{
};

// The passage limited to full scale is a full-scale passage of the same length, as loud as one gets.
// After the hostile passage nothing may come out that the full-scale one would not leave behind: in
// every stretch of time after it, its output may stray no further from the undisturbed tone's, and its
// peak may be no higher.
TEST_P (AfterGlitchCases, LeaveNoMoreBehindThanAFullScalePassage)
{
    const auto& [c, rate] = GetParam();
    const auto undisturbed = processedProgramme (c, rate, Passage::none);
    const auto hostile = processedProgramme (c, rate, Passage::hostile);
    const auto fullScale = processedProgramme (c, rate, Passage::fullScale);
    ASSERT_TRUE (allFinite (hostile.audio));

    const int from = hostile.passageEnd + static_cast<int> (c.settleMs * 0.001 * rate);
    const double edgesMs[] = { 0.0, 5.0, 10.0, 20.0, 50.0, 100.0, 250.0, 600.0 };
    double hostilePeak = 0.0, fullScalePeak = 0.0;
    for (size_t w = 0; w + 1 < std::size (edgesMs); ++w)
    {
        const int start = from + static_cast<int> (edgesMs[w] * 0.001 * rate);
        const int end =
            std::min (from + static_cast<int> (edgesMs[w + 1] * 0.001 * rate), hostile.audio.getNumSamples());
        double hostileStray = 0.0, fullScaleStray = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int n = start; n < end; ++n)
            {
                const float tone = undisturbed.audio.getSample (ch, n);
                const float h = hostile.audio.getSample (ch, n), f = fullScale.audio.getSample (ch, n);
                hostileStray = std::max (hostileStray, static_cast<double> (std::abs (h - tone)));
                fullScaleStray = std::max (fullScaleStray, static_cast<double> (std::abs (f - tone)));
                hostilePeak = std::max (hostilePeak, static_cast<double> (std::abs (h)));
                fullScalePeak = std::max (fullScalePeak, static_cast<double> (std::abs (f)));
            }

        EXPECT_LE (hostileStray, c.allowance * fullScaleStray)
            << edgesMs[w] << " to " << edgesMs[w + 1] << " ms after the passage";
    }
    EXPECT_LE (hostilePeak, fullScalePeak);
}

// clang-format off
const AfterGlitchCase afterGlitchCases[] = {
    { "defaults_1e6",                  20.0f, 0.0f, 100.0f,  0.0f,   0.0f, true,  [] (int, float x) { return 1.0e6f * x; }, 0.0 },
    { "defaults_1e30",                 20.0f, 0.0f, 100.0f,  0.0f,   0.0f, true,  [] (int, float x) { return 1.0e30f * x; }, 0.0 },
    { "full_drive_incal12_largest",   100.0f, 0.0f, 100.0f,  0.0f,  12.0f, true,  [] (int, float x) { return largest * x; }, 0.0 },
    { "drive90_incal_minus12_1e30",    90.0f, 0.0f, 100.0f,  0.0f, -12.0f, false, [] (int, float x) { return 1.0e30f * x; }, 0.0 },
    { "drive60_mix50_output12_1e6",    60.0f, 0.0f,  50.0f, 12.0f,   0.0f, false, [] (int, float x) { return 1.0e6f * x; }, 0.0 },
    { "drive40_alternating_largest",   40.0f, 0.0f, 100.0f,  0.0f,   0.0f, true,  [] (int n, float) { return n % 2 == 0 ? largest : -largest; }, 0.0 },
    // One sample in sixty lies within the hottest real input and counts as audio, sparse noise at +24 dBFS:
    // it moves the loudness follower a little more than full scale does.
    { "drive75_noise_at_1e3",          75.0f, 0.0f, 100.0f, -6.0f,   6.0f, false, [] (int, float x) { return 1.0e3f * x; }, 0.0, 1.05 },
    // The tilt is a first-order filter on the whole signal; 1e30 takes it about 14 ms to ring out.
    { "tone6_1e30",                    50.0f, 6.0f, 100.0f,  0.0f,   0.0f, true,  [] (int, float x) { return 1.0e30f * x; }, 25.0 },
};
// clang-format on

INSTANTIATE_TEST_SUITE_P (Passages, AfterGlitchCases,
                          ::testing::Combine (::testing::ValuesIn (afterGlitchCases),
                                              ::testing::Values (48000.0, 96000.0, 192000.0)),
                          [] (const auto& testInfo)
                          {
                              return std::string (std::get<0> (testInfo.param).name) + "_"
                                     + std::to_string (static_cast<int> (std::get<1> (testInfo.param)));
                          });

// A sample beyond any real signal reaches only the dry path: to everything else, the follower and the
// envelopes shared by both channels included, it is silence.
TEST (AfterGlitch, AFaultIsSilenceToAllButTheDryPath)
{
    auto p = neutralParameters();
    p.drive = 70.0f;
    p.inputCal = 6.0f;
    const double rate = 48000.0;
    const int start = 12000, length = 8000;

    auto faulty = makeSine (2, 48000, 700.0, rate, 0.3f);
    auto silent = faulty;
    const auto noise = makeNoise (1, length, 1.0f, 7);
    for (int n = 0; n < length; ++n)
    {
        faulty.setSample (0, start + n, n % 3 == 0 ? largest : 1.0e30f * noise.getSample (0, n));
        silent.setSample (0, start + n, 0.0f);
    }

    Engine faultyEngine, silentEngine;
    prepareEngine (faultyEngine, p, rate, 256);
    prepareEngine (silentEngine, p, rate, 256);
    processInBlocks (faultyEngine, faulty, p, { 256, 77 });
    processInBlocks (silentEngine, silent, p, { 256, 77 });

    const int passedOut = start + length + faultyEngine.getDryDelay();
    for (int n = 0; n < faulty.getNumSamples(); ++n)
    {
        ASSERT_EQ (faulty.getSample (1, n), silent.getSample (1, n)) << "right, sample " << n;
        if (n >= passedOut)
        {
            ASSERT_EQ (faulty.getSample (0, n), silent.getSample (0, n)) << "left, sample " << n;
        }
    }
    EXPECT_EQ (faultyEngine.getFollower().getGain(), silentEngine.getFollower().getGain());

    // The dry path delivered the fault as it came.
    const int delay = faultyEngine.getDryDelay();
    EXPECT_EQ (faulty.getSample (0, start + delay), largest);
    EXPECT_GT (faulty.getMagnitude (0, start + delay, length), 1.0e29f);
}

//==============================================================================
struct LargestInputCase
{
    const char* name;
    std::function<float (int n, float noise)> sample;
};

struct GainCase
{
    const char* name;
    float drive, tone, mix, output, inputCal;
};

class LargestInputCases : public ::testing::TestWithParam<std::tuple<LargestInputCase, GainCase>>
{
};

TEST_P (LargestInputCases, GiveFiniteOutputAndMeters)
{
    const auto& [input, gains] = GetParam();
    auto p = neutralParameters();
    p.drive = gains.drive;
    p.tone = gains.tone;
    p.mix = gains.mix;
    p.output = gains.output;
    p.inputCal = gains.inputCal;
    Engine engine;
    prepareEngine (engine, p, 48000.0, 256);

    auto buffer = makeNoise (2, 4800, 1.0f, 41);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            buffer.setSample (c, n, input.sample (n, buffer.getSample (c, n)));

    size_t next = 0;
    const std::vector<int> sizes { 256, 100, 700 };
    for (int start = 0; start < buffer.getNumSamples();)
    {
        const int size = std::min (sizes[next++ % sizes.size()], buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, size);
        engine.setParameters (p);
        engine.process (block);
        ASSERT_TRUE (std::isfinite (engine.getHeat())) << "block at " << start;
        ASSERT_TRUE (std::isfinite (engine.getInputPeak())) << "block at " << start;
        start += size;
    }
    EXPECT_TRUE (allFinite (buffer));
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, buffer.getNumSamples())));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Extremes, LargestInputCases, ::testing::Combine (
    ::testing::Values (
        LargestInputCase { "plus_largest",        [] (int, float) { return largest; } },
        LargestInputCase { "minus_largest",       [] (int, float) { return -largest; } },
        LargestInputCase { "alternating_largest", [] (int n, float) { return n % 2 == 0 ? largest : -largest; } },
        LargestInputCase { "noise_at_largest",    [] (int, float x) { return largest * x; } },
        LargestInputCase { "largest_then_quiet",  [] (int n, float x) { return n < 1000 ? largest : 0.1f * x; } }),
    ::testing::Values (
        GainCase { "output12",             20.0f,  0.0f, 100.0f, 12.0f,   0.0f },
        GainCase { "full_drive_output12", 100.0f,  0.0f, 100.0f, 12.0f,  12.0f },
        GainCase { "tone6_output12",       50.0f,  6.0f, 100.0f, 12.0f,   0.0f },
        GainCase { "tone_minus6_mix50",    70.0f, -6.0f,  50.0f, 12.0f,   0.0f },
        GainCase { "unity",                 0.0f,  0.0f, 100.0f,  0.0f,   0.0f })),
    [] (const auto& testInfo) { return std::string (std::get<0> (testInfo.param).name) + "_" + std::get<1> (testInfo.param).name; });
// clang-format on
} // namespace
