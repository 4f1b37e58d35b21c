// Loads the built VST3 and LV2 through JUCE's hosting classes, the way a plug-in host does, and runs them.
#include "HostedBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using pruma::test::Format;
using pruma::test::HostedBuild;

/** Stands in for the test runner's assertion logger while this program runs, with one exception.
    A JUCE 7.0.5 VST3 on Linux runs its own message thread until an editor attaches it to the host's run
    loop, so the restart it requests after a latency change reaches JUCE's host off the host's message
    thread, which JUCE's host asserts on (and copes with). Every other assertion still fails the test. */
class KnownHostAssertionFilter final : public ::testing::Environment, private juce::Logger
{
public:
    void SetUp() override
    {
        previous = juce::Logger::getCurrentLogger();
        juce::Logger::setCurrentLogger (this);
    }

    void TearDown() override { juce::Logger::setCurrentLogger (previous); }

private:
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure") && ! message.contains ("juce_VST3PluginFormat.cpp:3635"))
            ADD_FAILURE() << message;
    }

    juce::Logger* previous = nullptr;
};

[[maybe_unused]] auto* const knownHostAssertionFilter =
    ::testing::AddGlobalTestEnvironment (new KnownHostAssertionFilter);

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

//==============================================================================
struct ParameterCase
{
    const char* id;
    const char* name;
    float defaultNormalised;
    const char* label;
    float changedNormalised; // on the parameter's grid, away from the default
};

// Host order: floats first, then the switches.
const ParameterCase parameterCases[] = {
    { "drive", "Drive", 0.2f, "%", 0.753f },
    { "tone", "Tone", 0.5f, "dB", 0.2916667f }, // -2.5 dB
    { "mix", "Mix", 1.0f, "%", 0.42f },
    { "output", "Output", 0.5f, "dB", 0.6666667f },   // +4 dB
    { "incal", "Input Cal", 0.5f, "dB", 0.3645833f }, // -3.25 dB
    { "auto", "Auto", 1.0f, "", 0.0f },
    { "power", "Power", 1.0f, "", 0.0f },
};

class EachBuild : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override { ASSERT_TRUE (build.load (GetParam(), sampleRate, blockSize)) << build.error; }

    HostedBuild build;
};

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

TEST_P (EachBuild, ShowsItsNameAndItsSevenParametersWithTheirDefaults)
{
    auto& plugin = *build.instance;
    EXPECT_EQ (plugin.getName(), "Pruma Saturator");

    // Both formats add a bypass of their own when the plug-in has none. A VST3 host sees our order;
    // JUCE's LV2 host lists the bypass first and the rest sorted by their URIs.
    std::vector<juce::String> names;
    for (auto* parameter : plugin.getParameters())
        names.push_back (parameter->getName (64));
    std::vector<ParameterCase> inHostOrder (std::begin (parameterCases), std::end (parameterCases));
    if (GetParam() == Format::lv2)
        std::sort (inHostOrder.begin(), inHostOrder.end(),
                   [] (const ParameterCase& a, const ParameterCase& b) { return std::strcmp (a.id, b.id) < 0; });
    std::vector<juce::String> expected;
    for (const auto& c : inHostOrder)
        expected.push_back (c.name);
    expected.insert (GetParam() == Format::vst3 ? expected.end() : expected.begin(), "Bypass");
    EXPECT_EQ (names, expected);

    for (const auto& c : parameterCases)
    {
        SCOPED_TRACE (c.name);
        auto* parameter = findParameter (plugin, c.name);
        ASSERT_NE (parameter, nullptr);
        EXPECT_NEAR (parameter->getDefaultValue(), c.defaultNormalised, 1.0e-5f);
        EXPECT_NEAR (parameter->getValue(), c.defaultNormalised, 1.0e-5f);
        if (GetParam() == Format::vst3) // LV2 carries no unit labels for atom parameters
        {
            EXPECT_EQ (parameter->getLabel(), c.label);
        }
    }
}

//==============================================================================
struct LayoutCase
{
    Format format;
    const char* description;
    juce::AudioChannelSet in, out;
    bool accepted;
};

void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << pruma::test::formatName (c.format) << ' ' << c.description;
}

const auto mono = juce::AudioChannelSet::mono();
const auto stereo = juce::AudioChannelSet::stereo();
const auto surround = juce::AudioChannelSet::create5point1();
const auto disabled = juce::AudioChannelSet::disabled();

// A VST3 host may switch any bus off whatever the plug-in says, so the VST3 wrapper accepts a disabled
// input. An LV2 bundle declares its ports once: hosts see the default stereo layout only.
const LayoutCase layoutCases[] = {
    { Format::vst3, "mono to mono", mono, mono, true },
    { Format::vst3, "stereo to stereo", stereo, stereo, true },
    { Format::vst3, "mono to stereo", mono, stereo, true },
    { Format::vst3, "input disabled", disabled, stereo, true },
    { Format::vst3, "stereo to mono", stereo, mono, false },
    { Format::vst3, "5.1 to 5.1", surround, surround, false },
    { Format::lv2, "stereo to stereo", stereo, stereo, true },
    { Format::lv2, "mono to mono", mono, mono, false },
    { Format::lv2, "mono to stereo", mono, stereo, false },
    { Format::lv2, "5.1 to 5.1", surround, surround, false },
};

class EachLayout : public ::testing::TestWithParam<LayoutCase>
{
protected:
    void SetUp() override { ASSERT_TRUE (build.load (GetParam().format, sampleRate, blockSize)) << build.error; }

    HostedBuild build;
};

juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

TEST_P (EachLayout, IsAcceptedOrRefusedByTheBuild)
{
    const auto& c = GetParam();
    auto& plugin = *build.instance;
    const auto layout = makeLayout (c.in, c.out);

    EXPECT_EQ (plugin.checkBusesLayoutSupported (layout), c.accepted);
    EXPECT_EQ (plugin.setBusesLayout (layout), c.accepted);
    if (c.accepted)
    {
        EXPECT_EQ (plugin.getBusesLayout(), layout);
    }
}

std::string layoutCaseName (const ::testing::TestParamInfo<LayoutCase>& param)
{
    return (juce::String (pruma::test::formatName (param.param.format)) + "_"
            + juce::String (param.param.description).replace (" ", "_").replace (".", ""))
        .toStdString();
}

INSTANTIATE_TEST_SUITE_P (HostedBuilds, EachLayout, ::testing::ValuesIn (layoutCases), layoutCaseName);

//==============================================================================
class EachAcceptedLayout : public EachLayout
{
};

TEST_P (EachAcceptedLayout, PassesASineAtSensibleLevel)
{
    const auto& c = GetParam();
    auto& plugin = *build.instance;
    ASSERT_TRUE (plugin.setBusesLayout (makeLayout (c.in, c.out)));

    // At default settings the effect colours the sound but keeps its level within a few dB.
    // Without an input it must stay silent rather than make noise.
    const auto result = pruma::test::processSine (plugin, sampleRate, blockSize, 1000.0, -12.0, 1.0);
    ASSERT_EQ (result.outputRms.size(), static_cast<size_t> (c.out.size()));
    EXPECT_EQ (result.nonFiniteSamples, 0);
    for (size_t channel = 0; channel < result.outputRms.size(); ++channel)
    {
        SCOPED_TRACE ("output channel " + std::to_string (channel));
        const auto gainDb = juce::Decibels::gainToDecibels (result.outputRms[channel] / result.inputRms, -200.0);
        if (c.in.isDisabled())
        {
            EXPECT_LT (gainDb, -100.0);
        }
        else
        {
            EXPECT_GT (gainDb, -6.0);
            EXPECT_LT (gainDb, 6.0);
        }
    }
}

std::vector<LayoutCase> acceptedLayoutCases()
{
    std::vector<LayoutCase> accepted;
    std::copy_if (std::begin (layoutCases), std::end (layoutCases), std::back_inserter (accepted),
                  [] (const LayoutCase& c) { return c.accepted; });
    return accepted;
}

INSTANTIATE_TEST_SUITE_P (HostedBuilds, EachAcceptedLayout, ::testing::ValuesIn (acceptedLayoutCases()),
                          layoutCaseName);

//==============================================================================
TEST_P (EachBuild, StaysFiniteAndAudibleAtTheExtremes)
{
    auto& plugin = *build.instance;
    for (const auto& [name, value] :
         { std::pair { "Drive", 1.0f }, { "Output", 1.0f }, { "Input Cal", 1.0f }, { "Tone", 0.0f } })
    {
        auto* parameter = findParameter (plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
    }

    const auto result = pruma::test::processSine (plugin, sampleRate, blockSize, 60.0, 0.0, 1.0);
    EXPECT_EQ (result.nonFiniteSamples, 0);
    for (auto rms : result.outputRms)
        EXPECT_GT (juce::Decibels::gainToDecibels (rms, -200.0), -40.0);
}

// Both formats add a bypass of their own, which JUCE's wrappers serve with processBlockBypassed.
TEST_P (EachBuild, HostBypassGivesTheInputDelayedByTheLatency)
{
    auto& plugin = *build.instance;
    auto* bypass = plugin.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    bypass->setValueNotifyingHost (1.0f);

    constexpr int latency = 6; // at 48 kHz
    juce::Random random (5);
    std::vector<float> history;
    juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                     blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
        {
            const float x = 0.8f * (2.0f * random.nextFloat() - 1.0f);
            history.push_back (x);
            for (int channel = 0; channel < plugin.getTotalNumInputChannels(); ++channel)
                buffer.setSample (channel, i, x);
        }
        midi.clear();
        plugin.processBlock (buffer, midi);

        for (int channel = 0; channel < plugin.getTotalNumOutputChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto n = static_cast<size_t> (block * blockSize + i);
                const float expected = n < latency ? 0.0f : history[n - latency];
                ASSERT_EQ (buffer.getSample (channel, i), expected) << "channel " << channel << " sample " << n;
            }
    }
    plugin.releaseResources();
}

TEST (HostedVST3, ValuesThatAreNoNumbersOrOutOfRangeLeaveAStateThatLoads)
{
    HostedBuild build;
    ASSERT_TRUE (build.load (Format::vst3, sampleRate, blockSize)) << build.error;
    auto& plugin = *build.instance;
    auto* drive = findParameter (plugin, "Drive");
    auto* autoGain = findParameter (plugin, "Auto");
    auto* power = findParameter (plugin, "Power");
    drive->setValueNotifyingHost (0.753f);
    autoGain->setValueNotifyingHost (1.0f);
    power->setValueNotifyingHost (0.0f);
    const auto played = pruma::test::processSine (plugin, sampleRate, blockSize, 1000.0, -12.0, 0.05);
    EXPECT_EQ (played.nonFiniteSamples, 0);

    // What a broken automation lane sends, delivered on the audio thread with the next block.
    drive->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    autoGain->setValueNotifyingHost (-std::numeric_limits<float>::infinity());
    power->setValueNotifyingHost (2.0f);
    const auto result = pruma::test::processSine (plugin, sampleRate, blockSize, 1000.0, -12.0, 0.05);
    EXPECT_EQ (result.nonFiniteSamples, 0);

    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    HostedBuild fresh;
    ASSERT_TRUE (fresh.load (Format::vst3, sampleRate, blockSize)) << fresh.error;
    fresh.instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_NEAR (findParameter (*fresh.instance, "Drive")->getValue(), 0.753f, 1.0e-4f);
    // JUCE's VST3 wrapper turns -Inf on a switch into "off" before the plug-in sees it; whatever a switch
    // ends on, it is a switch value.
    const auto autoValue = findParameter (*fresh.instance, "Auto")->getValue();
    EXPECT_TRUE (autoValue == 0.0f || autoValue == 1.0f) << autoValue;
    EXPECT_EQ (findParameter (*fresh.instance, "Power")->getValue(), 1.0f);
}

// JUCE 7.0.5 as an LV2 host does not restore state, so the round trip runs on the VST3 alone.
TEST (HostedVST3, RestoresEveryParameterFromItsSavedStateInAFreshInstance)
{
    HostedBuild build;
    ASSERT_TRUE (build.load (Format::vst3, sampleRate, blockSize)) << build.error;
    auto& plugin = *build.instance;
    for (const auto& c : parameterCases)
        findParameter (plugin, c.name)->setValueNotifyingHost (c.changedNormalised);

    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    HostedBuild fresh;
    ASSERT_TRUE (fresh.load (Format::vst3, sampleRate, blockSize)) << fresh.error;
    fresh.instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (const auto& c : parameterCases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (findParameter (*fresh.instance, c.name)->getValue(), c.changedNormalised, 1.0e-4f);
    }

    // And the restored state is saved again unchanged.
    juce::MemoryBlock again;
    fresh.instance->getStateInformation (again);
    HostedBuild third;
    ASSERT_TRUE (third.load (Format::vst3, sampleRate, blockSize)) << third.error;
    third.instance->setStateInformation (again.getData(), static_cast<int> (again.getSize()));
    for (const auto& c : parameterCases)
        EXPECT_NEAR (findParameter (*third.instance, c.name)->getValue(), c.changedNormalised, 1.0e-4f) << c.name;
}

// A validator's state check: save, set every parameter to a value off its grid (a switch half on, or
// next to an end), restore. A switch whose on or off meaning did not change must still read as saved.
TEST (HostedVST3, RestoringASavedStateGivesBackEveryValueAfterValuesOffTheGrid)
{
    HostedBuild build;
    ASSERT_TRUE (build.load (Format::vst3, sampleRate, blockSize)) << build.error;
    auto& plugin = *build.instance;

    for (const bool changed : { false, true })
    {
        for (const auto& c : parameterCases)
            findParameter (plugin, c.name)->setValueNotifyingHost (changed ? c.changedNormalised : c.defaultNormalised);
        juce::MemoryBlock state;
        plugin.getStateInformation (state);

        for (const float between : { 0.597f, 0.4f, 1.0e-7f, 0.9999f })
        {
            SCOPED_TRACE (juce::String (changed ? "changed" : "default") + " state, all set to "
                          + juce::String (between));
            for (const auto& c : parameterCases)
                findParameter (plugin, c.name)->setValue (between);

            plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

            for (const auto& c : parameterCases)
            {
                const auto expected = changed ? c.changedNormalised : c.defaultNormalised;
                const auto value = findParameter (plugin, c.name)->getValue();
                const bool isSwitch = *c.label == '\0'; // the switches alone carry no unit
                if (isSwitch)
                    EXPECT_EQ (value, expected) << c.name;
                else
                    EXPECT_NEAR (value, expected, 1.0e-4f) << c.name;
            }
        }
    }
}

// A host may hold our VST3 and our LV2, or another JUCE plug-in, in one process: their JUCE copies must not
// meet through symbols the modules export.
TEST (HostedBuildsTogether, RunSideBySideInOneProcess)
{
    HostedBuild vst3, lv2;
    ASSERT_TRUE (vst3.load (Format::vst3, sampleRate, blockSize)) << vst3.error;
    ASSERT_TRUE (lv2.load (Format::lv2, sampleRate, blockSize)) << lv2.error;

    for (auto* build : { &vst3, &lv2, &vst3 })
    {
        SCOPED_TRACE (build == &lv2 ? "LV2" : "VST3");
        const auto result = pruma::test::processSine (*build->instance, sampleRate, blockSize, 1000.0, -12.0, 0.5);
        EXPECT_EQ (result.nonFiniteSamples, 0);
        for (auto rms : result.outputRms)
            EXPECT_GT (juce::Decibels::gainToDecibels (rms / result.inputRms, -200.0), -6.0);
    }
}

INSTANTIATE_TEST_SUITE_P (HostedBuilds, EachBuild, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const ::testing::TestParamInfo<Format>& param)
                          { return std::string (pruma::test::formatName (param.param)); });
} // namespace
