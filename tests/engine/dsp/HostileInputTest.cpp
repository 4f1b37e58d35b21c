// The largest finite input: a glitch upstream, a broken plug-in before this one.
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
