#pragma once

#include "engine/dsp/SaturatorEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace pruma::test
{
using Engine = pruma::dsp::SaturatorEngine;

/** Drive 0, tone 0, mix 100, output 0, input cal 0, auto on, power on: the path reduces to a delay. */
[[nodiscard]] Engine::Parameters neutralParameters();

/** An engine with its parameters set before prepare, as the processor does. */
void prepareEngine (Engine& engine, const Engine::Parameters& p, double rateHz, int block);

/** Sine of the given amplitude on every channel, starting at phase 0. */
[[nodiscard]] juce::AudioBuffer<float> makeSine (int channels, int samples, double hz, double rateHz, float amplitude);

/** Reproducible white noise in -amplitude .. amplitude, different on each channel. */
[[nodiscard]] juce::AudioBuffer<float> makeNoise (int channels, int samples, float amplitude, int seed);

/** Processes the buffer in place, in host blocks of the given sizes (cycled), setting p before each block. */
void processInBlocks (Engine& engine, juce::AudioBuffer<float>& buffer, const Engine::Parameters& p,
                      const std::vector<int>& blockSizes);

/** Amplitude of the component at hz in samples [start, start + length), by a Hann-windowed correlation. */
[[nodiscard]] double amplitudeAt (const float* samples, int start, int length, double hz, double rateHz);

[[nodiscard]] inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

[[nodiscard]] bool allFinite (const juce::AudioBuffer<float>& buffer);
} // namespace pruma::test
