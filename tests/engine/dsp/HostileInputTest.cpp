// Input far beyond full scale: a glitch upstream, a broken plug-in before this one.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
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
    float amplitude;     // of the noise passage
    double settleMs;     // after the passage: the tone tilt rings out its own input first
    float tolerance;
};

// A 0.1 sine, 170 ms of noise at the given amplitude, then the sine again.
juce::AudioBuffer<float> glitchProgramme (double rate, float amplitude, bool limitedToFullScale, int& passageEnd)
{
    const int before = static_cast<int> (0.5 * rate), passage = static_cast<int> (0.17 * rate);
    const int total = before + passage + static_cast<int> (0.6 * rate);
    auto audio = makeSine (2, total, 1000.0, rate, 0.1f);
    const auto noise = makeNoise (2, passage, 1.0f, 31);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < passage; ++n)
        {
            const float x = amplitude * noise.getSample (c, n);
            audio.setSample (c, before + n, limitedToFullScale ? std::clamp (x, -1.0f, 1.0f) : x);
        }
    passageEnd = before + passage;
    return audio;
}

class AfterGlitchCases : public ::testing::TestWithParam<std::tuple<AfterGlitchCase, double>> {};

// The passage limited to full scale is itself a full-scale passage of the same length (as loud as noise
// at full scale gets). After the hostile one nothing may come out that it would not leave behind.
TEST_P (AfterGlitchCases, OutputIsWhatTheSamePassageAtFullScaleLeavesBehind)
{
    const auto& [c, rate] = GetParam();
    auto p = neutralParameters();
    p.drive = c.drive;
    p.tone = c.tone;
    p.mix = c.mix;
    p.output = c.output;
    p.inputCal = c.inputCal;

    int end = 0;
    auto hostile = glitchProgramme (rate, c.amplitude, false, end);
    auto fullScale = glitchProgramme (rate, c.amplitude, true, end);
    Engine hostileEngine, fullScaleEngine;
    prepareEngine (hostileEngine, p, rate, 512);
    prepareEngine (fullScaleEngine, p, rate, 512);
    processInBlocks (hostileEngine, hostile, p, { 512 });
    processInBlocks (fullScaleEngine, fullScale, p, { 512 });

    const int from = end + hostileEngine.getDryDelay() + static_cast<int> (c.settleMs * 0.001 * rate);
    double worst = 0.0, hostilePeak = 0.0, fullScalePeak = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int n = from; n < hostile.getNumSamples(); ++n)
        {
            worst = std::max (worst, std::abs (static_cast<double> (hostile.getSample (ch, n)) - fullScale.getSample (ch, n)));
            hostilePeak = std::max (hostilePeak, static_cast<double> (std::abs (hostile.getSample (ch, n))));
            fullScalePeak = std::max (fullScalePeak, static_cast<double> (std::abs (fullScale.getSample (ch, n))));
        }

    EXPECT_LE (worst, c.tolerance) << "peak afterwards " << hostilePeak << ", after the full-scale passage " << fullScalePeak;
    EXPECT_TRUE (allFinite (hostile));
}

// clang-format off
const AfterGlitchCase afterGlitchCases[] = {
    { "defaults_1e6",              20.0f, 0.0f, 100.0f,   0.0f,  0.0f, 1.0e6f,  0.0, 0.0f },
    { "defaults_1e30",             20.0f, 0.0f, 100.0f,   0.0f,  0.0f, 1.0e30f, 0.0, 0.0f },
    { "full_drive_largest_float", 100.0f, 0.0f, 100.0f,   0.0f,  0.0f, largest, 0.0, 0.0f },
    { "drive60_mix50_output12",    60.0f, 0.0f,  50.0f,  12.0f,  0.0f, 1.0e30f, 0.0, 0.0f },
    { "drive90_incal12_1e3",       90.0f, 0.0f, 100.0f,  -6.0f, 12.0f, 1.0e3f,  0.0, 0.0f },
    // The tilt is a first-order filter on the whole signal; 1e30 takes it about 14 ms at 48 kHz to ring out.
    { "tone6_1e30",                50.0f, 6.0f, 100.0f,   0.0f,  0.0f, 1.0e30f, 25.0, 1.0e-6f },
};
// clang-format on

INSTANTIATE_TEST_SUITE_P (Passages, AfterGlitchCases,
                          ::testing::Combine (::testing::ValuesIn (afterGlitchCases), ::testing::Values (48000.0, 96000.0, 192000.0)),
                          [] (const auto& testInfo) {
                              return std::string (std::get<0> (testInfo.param).name) + "_" + std::to_string (static_cast<int> (std::get<1> (testInfo.param)));
                          });

TEST (AfterGlitch, InputWithinFullScaleIsProcessedAsBefore)
{
    // Only what lies beyond full scale is limited: a full-scale passage and its limited copy are the same
    // audio, and a passage just under full scale reaches the wet path unchanged.
    auto p = neutralParameters();
    p.drive = 100.0f;
    p.inputCal = 12.0f;
    int end = 0;
    auto a = glitchProgramme (48000.0, 0.999f, false, end);
    auto b = glitchProgramme (48000.0, 0.999f, true, end);
    Engine first, second;
    prepareEngine (first, p, 48000.0, 512);
    prepareEngine (second, p, 48000.0, 512);
    processInBlocks (first, a, p, { 512 });
    processInBlocks (second, b, p, { 512 });
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < a.getNumSamples(); ++n)
            ASSERT_EQ (a.getSample (ch, n), b.getSample (ch, n)) << "sample " << n;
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

class LargestInputCases : public ::testing::TestWithParam<std::tuple<LargestInputCase, GainCase>> {};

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
