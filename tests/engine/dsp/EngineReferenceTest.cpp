#include "EngineTestSupport.h"
#include "ReferenceChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace pruma::test;

// Far above the rounding by which two correct orders of the same double arithmetic can differ after
// the conversion to float (about one step of a float near 1.5), far below what a wrong constant leaves.
constexpr float sampleTolerance = 2.0e-6f;

struct Scenario
{
    const char* name;
    double seconds;
    std::function<float (int channel, double t)> signal;
    std::function<Engine::Parameters (double t)> settings;
};

double sine (double hz, double t) { return std::sin (juce::MathConstants<double>::twoPi * hz * t); }

Engine::Parameters at (float drive, float tone = 0.0f, float mix = 100.0f)
{
    auto p = neutralParameters();
    p.drive = drive;
    p.tone = tone;
    p.mix = mix;
    return p;
}

// Each scenario leans on one part of the chain; the reference only agrees with the engine when every
// stage it passes through does what it should.
const Scenario scenarios[] = {
    // Drive walks the whole range and back in steps (each a ramp), through the asymmetric range: the
    // record's drive fields and the make-up gain across drive.
    { "drive_range", 1.6,
      [] (int c, double t) { return static_cast<float> (0.45 * sine (220.0 + 30.0 * c, t) + 0.2 * sine (3300.0, t)); },
      [] (double t)
      {
          const double phase = std::fmod (t / 0.8, 1.0);
          return at (static_cast<float> (std::round (100.0 * (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase))), 2.0f);
      } },

    // Bursts of different heights after silence: the envelopes' attack and release, the transient gain
    // and the level term between its ends.
    { "bursts", 2.0,
      [] (int c, double t)
      {
          const double heights[] = { 0.9, 0.04, 0.3, 0.7, 0.12 };
          const int burst = static_cast<int> (t / 0.1);
          const bool on = std::fmod (t, 0.1) < (burst % 2 == 0 ? 0.035 : 0.06);
          return on ? static_cast<float> (heights[burst % 5] * sine (1000.0 + 150.0 * c, t)) : 0.0f;
      },
      [] (double t) { return at (t < 1.0 ? 100.0f : 45.0f); } },

    // A level that climbs slowly from very quiet to loud: the level term across its whole range.
    { "level_climb", 1.5,
      [] (int c, double t)
      { return static_cast<float> (std::pow (10.0, -2.0 + 1.4 * t) * sine (700.0 + 90.0 * c, t)); },
      [] (double) { return at (70.0f); } },

    // A low tone under a high one at high drive: the share of the lows kept out of the drive, the
    // inverse shelf and the output one-pole on high harmonics.
    // Hot signals above full scale, up to +23 dBFS, as a float path between plug-ins carries them: the
    // whole wet path takes them as they are.
    { "hot_climb", 2.0,
      [] (int c, double t)
      { return static_cast<float> (std::pow (10.0, (-12.0 + 17.5 * t) / 20.0) * sine (500.0 + 70.0 * c, t)); },
      [] (double) { return at (80.0f, 1.5f); } },

    { "low_and_high", 1.0,
      [] (int c, double t) { return static_cast<float> (0.8 * sine (55.0, t) + (0.15 + 0.05 * c) * sine (6500.0, t)); },
      [] (double) { return at (90.0f, -1.5f); } },

    // A loud input that the follower turns down for seconds, with the input calibration raised: the
    // harmonics must come back divided by the whole drive-level gain while that gain moves.
    { "follower_moving", 3.0,
      [] (int c, double t)
      {
          const double amplitude = t < 2.0 ? 1.4 : 0.05;
          return static_cast<float> (amplitude * (0.7 * sine (440.0, t) + 0.3 * sine (1870.0 + 100.0 * c, t)));
      },
      [] (double)
      {
          auto p = at (60.0f);
          p.inputCal = 6.0f;
          return p;
      } },

    // Every setting moving: tone, mix, output, input calibration, auto and power toggled over the drive.
    { "moving_settings", 2.0,
      [] (int c, double t) { return static_cast<float> (0.5 * sine (330.0, t) + 0.25 * sine (2500.0 + 200.0 * c, t)); },
      [] (double t)
      {
          auto p = neutralParameters();
          p.drive = static_cast<float> (std::round (30.0 + 70.0 * std::abs (std::sin (t * 2.1))));
          const float tones[] = { 0.0f, 3.5f, -6.0f, 1.0f };
          p.tone = tones[static_cast<int> (t / 0.3) % 4];
          p.mix = static_cast<int> (t / 0.35) % 3 == 1 ? 55.0f : 100.0f;
          p.output = static_cast<int> (t / 0.5) % 2 == 1 ? -7.5f : 2.0f;
          p.inputCal = static_cast<int> (t / 0.45) % 2 == 1 ? 6.0f : -3.0f;
          p.autoGain = static_cast<int> (t / 0.25) % 2 == 0;
          p.power = static_cast<int> (t / 0.4) % 3 != 2;
          return p;
      } },
};

struct Layout
{
    double rate;
    int channels;
};

class ReferenceCases : public ::testing::TestWithParam<std::tuple<size_t, Layout>>
{
};

// Stereo at factors 4 and 2 takes the shaper's 256-bit path where the processor has one, stereo at
// factor 1 the baseline pair, mono the single-channel step.
TEST_P (ReferenceCases, EngineFollowsTheReferenceChain)
{
    const auto& scenario = scenarios[std::get<0> (GetParam())];
    const auto layout = std::get<1> (GetParam());
    const int total = static_cast<int> (scenario.seconds * layout.rate);

    juce::AudioBuffer<float> input (layout.channels, total);
    for (int c = 0; c < layout.channels; ++c)
        for (int n = 0; n < total; ++n)
            input.setSample (c, n, scenario.signal (c, n / layout.rate));

    Engine engine;
    prepareEngine (engine, scenario.settings (0.0), layout.rate, 256);
    ReferenceChain reference (scenario.settings (0.0), layout.rate, 256);
    ASSERT_EQ (engine.getDryDelay(), reference.getDryDelay());

    auto fromEngine = input, fromReference = input;
    const int sizes[] = { 256, 100, 700, 7, 64 };
    size_t next = 0;
    double worst = 0.0;
    for (int start = 0; start < total;)
    {
        const int size = std::min (sizes[next++ % 5], total - start);
        const auto p = scenario.settings (start / layout.rate);
        juce::AudioBuffer<float> a (fromEngine.getArrayOfWritePointers(), layout.channels, start, size);
        juce::AudioBuffer<float> b (fromReference.getArrayOfWritePointers(), layout.channels, start, size);
        engine.setParameters (p);
        reference.setParameters (p);
        engine.process (a);
        reference.process (b);

        for (int c = 0; c < layout.channels; ++c)
            for (int n = 0; n < size; ++n)
            {
                const double difference = std::abs (a.getSample (c, n) - b.getSample (c, n));
                worst = std::max (worst, difference);
                ASSERT_LE (difference, sampleTolerance) << "channel " << c << " sample " << start + n;
            }

        ASSERT_EQ (engine.getInputPeak(), reference.getInputPeak()) << "block at " << start;
        // The engine reads no heat from a dry input below -100 dBFS, where the ratio means nothing.
        if (reference.getDryMeanSquare() >= 1e-10)
        {
            ASSERT_NEAR (engine.getHeat(), reference.getHeat(), 1e-5 * reference.getHeat() + 1e-7)
                << "block at " << start;
        }
        start += size;
    }
    RecordProperty ("worst_difference", juce::String (worst, 3, true).toStdString());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Scenarios, ReferenceCases, ::testing::Combine (
    ::testing::Range (size_t { 0 }, std::size (scenarios)),
    ::testing::Values (Layout { 48000.0, 2 }, Layout { 48000.0, 1 }, Layout { 96000.0, 2 }, Layout { 192000.0, 2 })),
    [] (const auto& testInfo) {
        const auto layout = std::get<1> (testInfo.param);
        return std::string (scenarios[std::get<0> (testInfo.param)].name) + "_" + std::to_string (static_cast<int> (layout.rate))
             + (layout.channels == 2 ? "_stereo" : "_mono");
    });
// clang-format on
} // namespace
