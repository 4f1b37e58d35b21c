/*
 * Loads one built plug-in from disk as a host would, then measures how it handles a sine. A
 * successful load leaves a live instance whose processor can be handed to processSine, which runs
 * prepare, process and release in that order and returns levels plus a count of non-finite
 * samples. Any bus layout change belongs between the two calls, because processSine reads the
 * channel counts once at its start.
 */
#include "HostedBuild.h"

#include <cmath>

namespace pruma::test
{
const char* formatName (Format format) noexcept { return format == Format::vst3 ? "VST3" : "LV2"; }

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Format.
void PrintTo (Format format, std::ostream* os) { *os << formatName (format); }

bool HostedBuild::load (Format whichFormat, double sampleRate, int blockSize)
{
    juce::String identifier;
    if (whichFormat == Format::vst3)
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        identifier = juce::CharPointer_UTF8 (PRUMA_VST3_BUNDLE);
    }
    else
    {
        // Only the folder of our bundle, so that an installed copy elsewhere is never picked up instead.
        format = std::make_unique<juce::LV2PluginFormat>();
        const auto folder = juce::File (juce::CharPointer_UTF8 (PRUMA_LV2_BUNDLE)).getParentDirectory();
        // The LV2 format looks plug-ins up by URI among the bundles it has scanned, so this must
        // come before findAllTypesForFile.
        format->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false);
        identifier = PRUMA_LV2_URI;
    }

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, identifier);
    // Zero matches and several matches both fail, so types[0] below is unambiguous.
    if (types.size() != 1)
    {
        error = juce::String (formatName (whichFormat)) + ": " + juce::String (types.size()) + " plug-ins found for "
                + identifier;
        return false;
    }

    instance = format->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    return instance != nullptr;
}

SineResult processSine (juce::AudioProcessor& processor, double sampleRate, int blockSize, double frequencyHz,
                        double levelDbfs, double seconds)
{
    const auto numInputs = processor.getTotalNumInputChannels();
    const auto numOutputs = processor.getTotalNumOutputChannels();
    const auto amplitude = std::pow (10.0, levelDbfs / 20.0);
    const auto numBlocks = static_cast<int> (std::ceil (seconds * sampleRate / blockSize));
    // Skips start-up transients: 1 s at 48000 Hz in blocks of 512 rounds 93.75 up to 94 blocks,
    // and blocks 47 to 93 are measured.
    const auto firstMeasuredBlock = numBlocks / 2;

    SineResult result;
    result.inputRms = amplitude / std::sqrt (2.0);
    std::vector<double> sumSquares (static_cast<size_t> (numOutputs), 0.0);
    std::int64_t measuredSamples = 0;

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (juce::jmax (numInputs, numOutputs), blockSize);
    juce::MidiBuffer midi;
    const auto phaseStep = juce::MathConstants<double>::twoPi * frequencyHz / sampleRate;
    std::int64_t sampleIndex = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        // Processing is in place, so this removes the previous output and leaves channels beyond
        // the inputs silent.
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
        {
            const auto value =
                static_cast<float> (amplitude * std::sin (phaseStep * static_cast<double> (sampleIndex + i)));
            for (int channel = 0; channel < numInputs; ++channel)
                buffer.setSample (channel, i, value);
        }
        // Carrying the index across blocks keeps the sine's phase continuous at block edges.
        sampleIndex += blockSize;

        midi.clear();
        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < numOutputs; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = static_cast<double> (samples[i]);
                // Non-finite samples count from the first block on, but stay out of the sums,
                // where a single NaN would spoil the whole channel's RMS.
                if (! std::isfinite (x))
                    ++result.nonFiniteSamples;
                else if (block >= firstMeasuredBlock)
                    sumSquares[static_cast<size_t> (channel)] += x * x;
            }
        }
        if (block >= firstMeasuredBlock)
            measuredSamples += blockSize;
    }

    processor.releaseResources();

    for (auto sum : sumSquares)
        result.outputRms.push_back (std::sqrt (sum / static_cast<double> (measuredSamples)));
    return result;
}
} // namespace pruma::test
