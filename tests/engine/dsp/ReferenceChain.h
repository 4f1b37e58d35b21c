#pragma once

#include "EngineTestSupport.h"
#include "engine/dsp/LoudnessFollower.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

namespace pruma::test
{
/** The saturator's chain written out the plain way: one sample, one channel and one step at a time, with
    every coefficient and table made here from the design values, so that none of the engine's own
    arithmetic is borrowed. Only JUCE's oversampler and smoothers and the loudness follower (tested on
    its own) are shared with the engine. Slow, for tests only. */
/** Switches for showing what one stage contributes; the defaults are the product's chain. */
struct ReferenceOptions
{
    bool transientGain = true; // false keeps the transient gain at 1
};

class ReferenceChain
{
public:
    using Options = ReferenceOptions;

    /** Prepared as the engine is: parameters first, then the rate and the largest block. */
    ReferenceChain (const Engine::Parameters& initial, double sampleRateHz, int largestBlock, Options options = {});

    void setParameters (const Engine::Parameters& p);
    void process (juce::AudioBuffer<float>& buffer);

    [[nodiscard]] int getDryDelay() const noexcept { return dryDelay; }
    [[nodiscard]] float getHeat() const noexcept { return heat; }
    [[nodiscard]] float getInputPeak() const noexcept { return inputPeak; }
    /** Mean square of the aligned dry input of the last buffer, per channel sample. */
    [[nodiscard]] double getDryMeanSquare() const noexcept { return dryMeanSquare; }

    /** One base sample's shaper settings; the asymmetric curve's offset and scale are made where it is used. */
    struct Record
    {
        double driveGain = 0.0, evenAmount = 0.0, oddAmount = 0.0, asymAmount = 0.0, asymGain = 1.0, asymBias = 0.0,
               smoothing = 1.0, transientGain = 1.0, level = 1.0;
    };

    /** The drive fields for drive d (0 .. 1); neutral at or below 0.000001. */
    [[nodiscard]] static Record driveRecord (double d, double oversampledRateHz);
    /** Drive make-up gain for drive d (0 .. 1), interpolated in the loudness table. */
    [[nodiscard]] static float makeupGain (double d);
    [[nodiscard]] static double tanhApproximation (double x);

private:
    void processChunk (juce::AudioBuffer<float>& buffer, int start, int count, int channels);
    void recordStep (int i, double d, double peak);
    [[nodiscard]] float shaperStep (int channel, double x, const Record& r);

    Options options;
    int stages = 2, factor = 4, maxBlock = 0, dryDelay = 0;
    double rate = 48000.0;
    std::array<double, 4> taps {};

    juce::SmoothedValue<float> drive, tone, mix, outputGain, inputGain, power, autoAmount;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    pruma::dsp::LoudnessFollower follower;

    double preB0 = 1.0, preB1 = 0.0, preA1 = 0.0, postB0 = 1.0, postB1 = 0.0, postA1 = 0.0;
    double lowCoefficient = 0.0, trackCoefficient = 0.0;
    double fastAttack = 0.0, fastRelease = 0.0, slowAttack = 0.0, slowRelease = 0.0, levelAttack = 0.0,
           levelRelease = 0.0;
    double tiltCoefficient = 0.0;

    struct Channel
    {
        double preState = 0.0, postState = 0.0, low = 0.0, track = 0.0, smoothed = 0.0, tiltBelow = 0.0;
        std::array<double, 4> history {};
        std::vector<float> ring, alignedDry;
    };
    Channel channels[2];
    int dryWrite = 0;

    double fastEnvelope = 0.0, slowEnvelope = 0.0, levelEnvelope = 0.0;
    juce::AudioBuffer<float> work;
    std::vector<Record> records;
    std::vector<float> makeupGains, inverseGains;

    float heat = 0.0f, inputPeak = 0.0f, blockInputPeak = 0.0f;
    double dryEnergy = 0.0, harmonicEnergy = 0.0, dryMeanSquare = 0.0;
};
} // namespace pruma::test
