#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace pruma::test
{
enum class Format
{
    vst3,
    lv2
};

[[nodiscard]] const char* formatName (Format format) noexcept;
void PrintTo (Format format, std::ostream* os);

/** One instance of a built plug-in, loaded from disk through JUCE's hosting classes.
    Message thread only; the format object outlives the instance it made. */
struct HostedBuild
{
    /** Loads the build that CMake named at compile time; false with `error` set when it cannot. */
    [[nodiscard]] bool load (Format format, double sampleRate, int blockSize);

    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

struct SineResult
{
    double inputRms = 0.0;
    std::vector<double> outputRms; // one per output channel, over the second half of the run
    std::int64_t nonFiniteSamples = 0;
};

/** Prepares the processor, feeds a sine to every input channel for `seconds` in host-sized blocks,
    and releases it again. */
[[nodiscard]] SineResult processSine (juce::AudioProcessor& processor, double sampleRate, int blockSize,
                                      double frequencyHz, double levelDbfs, double seconds);
} // namespace pruma::test
