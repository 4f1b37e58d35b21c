/*
 * Builds settings and signals for engine tests, runs an engine over a buffer and measures what
 * comes out. A test takes the neutral settings, changes the fields it needs, prepares the engine,
 * then sends a buffer through it in uneven blocks. The helpers keep no state; what carries over
 * between blocks lives in the engine.
 */
#include "EngineTestSupport.h"

#include <cmath>

namespace pruma::test
{
Engine::Parameters neutralParameters()
{
    Engine::Parameters p;
    p.drive = 0.0f;
    p.tone = 0.0f;
    p.mix = 100.0f;
    p.output = 0.0f;
    p.inputCal = 0.0f;
    p.autoGain = true;
    p.power = true;
    return p;
}

void prepareEngine (Engine& engine, const Engine::Parameters& p, double rateHz, int block)
{
    engine.setParameters (p);
    engine.prepare (rateHz, block);
}

juce::AudioBuffer<float> makeSine (int channels, int samples, double hz, double rateHz, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < samples; ++n)
            buffer.setSample (
                c, n, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * n / rateHz)));
    return buffer;
}

juce::AudioBuffer<float> makeNoise (int channels, int samples, float amplitude, int seed)
{
    // One generator runs on from channel to channel, so the channels differ while the same seed
    // and sizes repeat the same buffer.
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < samples; ++n)
            buffer.setSample (c, n, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

void processInBlocks (Engine& engine, juce::AudioBuffer<float>& buffer, const Engine::Parameters& p,
                      const std::vector<int>& blockSizes)
{
    // The last block is cut to fit: sizes 512, 100, 333 over 1000 samples end with a block of 55.
    // The list must not be empty and its sizes must be positive.
    size_t next = 0;
    for (int start = 0; start < buffer.getNumSamples();)
    {
        const int size = std::min (blockSizes[next++ % blockSizes.size()], buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, size);
        engine.setParameters (p);
        engine.process (block);
        start += size;
    }
}

double amplitudeAt (const float* samples, int start, int length, double hz, double rateHz)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int n = 0; n < length; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * n / length);
        const double phase = juce::MathConstants<double>::twoPi * hz * (start + n) / rateHz;
        re += w * samples[start + n] * std::cos (phase);
        im += w * samples[start + n] * std::sin (phase);
        windowSum += w;
    }
    // A sine of amplitude A correlates to A / 2 times the window's sum, hence the factor 2.
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

// Peak searches with std::max can pass over a NaN, so finiteness needs its own check.
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            if (! std::isfinite (buffer.getSample (c, n)))
                return false;
    return true;
}
} // namespace pruma::test
