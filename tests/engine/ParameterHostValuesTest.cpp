// What hosts hand the parameters, through the calls JUCE 7.0.5's wrappers make.
#include "engine/PrumaAudioProcessor.h"
#include "engine/dsp/EngineTestSupport.h"
#include "engine/dsp/RealtimeCheck.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr float nanF = std::numeric_limits<float>::quiet_NaN();
constexpr float infF = std::numeric_limits<float>::infinity();

enum class Path
{
    notifyingHost,  // setValueNotifyingHost: the editor, MIDI learn, any host that calls it
    setValueOnly,   // setValue alone, as a host may before it tells anyone
    vst3Edit,       // the VST3 controller: limited to 0 .. 1 in double, then set when it differs
    vst3Automation, // the VST3 processor's parameter queue, on the audio thread: set when it differs
    lv2             // a plain value, converted with convertTo0to1, set when it differs
};

const char* pathName (Path path)
{
    switch (path)
    {
        case Path::notifyingHost:
            return "notifyingHost";
        case Path::setValueOnly:
            return "setValue";
        case Path::vst3Edit:
            return "vst3Edit";
        case Path::vst3Automation:
            return "vst3Automation";
        case Path::lv2:
            return "lv2";
    }
    return "";
}

void setValueAndNotifyIfChanged (juce::AudioProcessorParameter& parameter, float value)
{
    if (parameter.getValue() != value)
        parameter.setValueNotifyingHost (value);
}

void deliver (juce::RangedAudioParameter& parameter, Path path, float value)
{
    switch (path)
    {
        case Path::notifyingHost:
            parameter.setValueNotifyingHost (value);
            break;
        case Path::setValueOnly:
            parameter.setValue (value);
            // The host reads the value back before it tells the listeners, with what it sent.
            EXPECT_TRUE (parameter.getValue() >= 0.0f && parameter.getValue() <= 1.0f) << parameter.getValue();
            parameter.sendValueChangedMessageToListeners (value);
            break;
        case Path::vst3Edit:
            setValueAndNotifyIfChanged (parameter,
                                        static_cast<float> (juce::jlimit (0.0, 1.0, static_cast<double> (value))));
            break;
        case Path::vst3Automation:
            setValueAndNotifyIfChanged (parameter, value);
            break;
        case Path::lv2:
            setValueAndNotifyIfChanged (parameter, parameter.convertTo0to1 (value));
            break;
    }
}

struct HostValueCase
{
    const char* id;
    float previous; // denormalised, set before the host's value arrives
    float sent;     // normalised, or plain for the LV2 path
    float expected; // denormalised afterwards
    const char* description;
    float expectedAfterVst3Limits = nanF; // where the VST3 controller's own limiting makes a difference
};

// clang-format off
const HostValueCase hostValueCases[] = {
    { "drive",  55.3f,  nanF,  55.3f,  "nan_keeps_the_value" },
    { "tone",   -2.5f, -nanF,  -2.5f,  "negative_nan_keeps_the_value" },
    { "mix",    40.0f,  nanF,  40.0f,  "nan_keeps_the_value" },
    { "output",  4.0f,  nanF,   4.0f,  "nan_keeps_the_value" },
    { "incal", -3.25f,  nanF, -3.25f,  "nan_keeps_the_value" },
    // JUCE limits infinities on floats to the range's ends before anything of ours sees them.
    { "output",  4.0f,  infF,  12.0f,  "inf_is_the_top_of_the_range" },
    { "drive",  55.3f, -infF,   0.0f,  "minus_inf_is_the_bottom_of_the_range" },
    { "auto",    0.0f,  nanF,   0.0f,  "nan_keeps_off" },
    { "power",   1.0f,  nanF,   1.0f,  "nan_keeps_on" },
    // The VST3 controller limits to 0 .. 1 before the value reaches the parameter.
    { "auto",    0.0f,  infF,   0.0f,  "inf_keeps_off", 1.0f },
    { "power",   1.0f, -infF,   1.0f,  "minus_inf_keeps_on", 0.0f },
    { "power",   1.0f, -1.0f,   0.0f,  "minus_one_is_off" },
    { "auto",    0.0f,  2.0f,   1.0f,  "two_is_on" },
    // In between, a switch is what JUCE's bool parameter reads: on from one half.
    { "auto",    0.0f,  0.597f, 1.0f,  "above_half_is_on" },
    { "auto",    1.0f,  0.597f, 1.0f,  "above_half_stays_on" },
    { "power",   1.0f,  0.4f,   0.0f,  "below_half_is_off" },
    { "power",   0.0f,  1.0e-7f, 0.0f, "next_to_off_stays_off" },
    { "auto",    1.0f,  0.9999f, 1.0f, "next_to_on_stays_on" },
};
// clang-format on

bool isNumber (float x) { return ! std::isnan (x); }

class HostValues : public ::testing::TestWithParam<std::tuple<HostValueCase, Path>>
{
};

TEST_P (HostValues, NeverReachTheParameterStateOrTheAudioUnlessTheyAreNumbersInRange)
{
    const auto& [c, path] = GetParam();
    PrumaAudioProcessor processor;
    auto& parameter = *processor.parameters.getParameter (c.id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (c.previous));
    ASSERT_EQ (processor.parameters.getRawParameterValue (c.id)->load(), c.previous);

    {
        // JUCE's range conversions assert on NaN; that is JUCE noticing the host's value, not a fault here.
        std::optional<pruma::test::ScopedExpectedAssertions> expectedAssertions;
        if (std::isnan (c.sent))
            expectedAssertions.emplace();
        deliver (parameter, path, c.sent);
    }

    const float expected =
        path == Path::vst3Edit && ! std::isnan (c.expectedAfterVst3Limits) ? c.expectedAfterVst3Limits : c.expected;
    const float normalised = parameter.getValue();
    EXPECT_TRUE (normalised >= 0.0f && normalised <= 1.0f) << normalised;
    if (parameter.isBoolean())
    {
        EXPECT_TRUE (normalised == 0.0f || normalised == 1.0f) << normalised;
    }
    EXPECT_EQ (parameter.convertFrom0to1 (normalised), expected);
    EXPECT_EQ (processor.parameters.getRawParameterValue (c.id)->load(), expected);

    // The state saves the value, and a fresh instance accepts it.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    PrumaAudioProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored.stateRestoreCount.load(), 1);
    EXPECT_EQ (restored.parameters.getRawParameterValue (c.id)->load(), expected);

    processor.prepareToPlay (48000.0, 512);
    auto buffer = pruma::test::makeNoise (2, 4096, 0.5f, 3);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (pruma::test::allFinite (buffer));
    EXPECT_TRUE (isNumber (processor.heat.load()));
}

std::string hostValueCaseName (const ::testing::TestParamInfo<std::tuple<HostValueCase, Path>>& info)
{
    const auto& [c, path] = info.param;
    return std::string (c.id) + "_" + c.description + "_" + pathName (path) + "_" + std::to_string (info.index);
}

INSTANTIATE_TEST_SUITE_P (Cases, HostValues,
                          ::testing::Combine (::testing::ValuesIn (hostValueCases),
                                              ::testing::Values (Path::notifyingHost, Path::setValueOnly,
                                                                 Path::vst3Edit, Path::vst3Automation)),
                          hostValueCaseName);

// LV2 hands plain values; JUCE's conversion limits infinities to the range and passes NaN on.
const HostValueCase plainValueCases[] = {
    { "drive", 55.3f, nanF, 55.3f, "nan_keeps_the_value" },
    { "output", 4.0f, -nanF, 4.0f, "negative_nan_keeps_the_value" },
    { "tone", -2.5f, infF, 6.0f, "inf_is_the_top_of_the_range" },
    { "auto", 0.0f, nanF, 0.0f, "nan_keeps_off" },
    { "power", 1.0f, nanF, 1.0f, "nan_keeps_on" },
    { "power", 1.0f, -5.0f, 0.0f, "below_the_range_is_off" },
};

INSTANTIATE_TEST_SUITE_P (PlainValues, HostValues,
                          ::testing::Combine (::testing::ValuesIn (plainValueCases), ::testing::Values (Path::lv2)),
                          hostValueCaseName);

TEST (HostValues, AValueInRangeAfterANaNIsTakenAsUsual)
{
    PrumaAudioProcessor processor;
    auto& drive = *processor.parameters.getParameter ("drive");
    auto& power = *processor.parameters.getParameter ("power");
    {
        const pruma::test::ScopedExpectedAssertions expected;
        drive.setValueNotifyingHost (nanF);
    }
    power.setValueNotifyingHost (infF);

    drive.setValueNotifyingHost (drive.convertTo0to1 (75.0f));
    power.setValueNotifyingHost (0.0f);
    EXPECT_EQ (processor.driveValue->load(), 75.0f);
    EXPECT_EQ (processor.powerValue->load(), 0.0f);
    EXPECT_EQ (power.getValue(), 0.0f);
}

// VST3 automation reaches setValue on the audio thread.
TEST (HostValues, ASwitchValueBecomesExactlyOffOrOnWithoutAllocatingOrLocking)
{
    PrumaAudioProcessor processor;
    auto& power = *processor.parameters.getParameter ("power");
    const float sent[] = { 0.597f, 0.4f, 1.0e-7f, 0.9999f, 2.0f, -1.0f, infF, 0.5f, 0.49999f };
    std::vector<float> read (std::size (sent));

    int allocations = 0, locks = 0;
    {
        pruma::test::RealtimeCheck check;
        for (size_t i = 0; i < std::size (sent); ++i)
        {
            power.setValue (sent[i]);
            read[i] = power.getValue();
        }
        allocations = check.allocations();
        locks = check.locks();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);

    // Infinity keeps what was there: off, from -1.
    const float expected[] = { 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f };
    for (size_t i = 0; i < std::size (sent); ++i)
        EXPECT_EQ (read[i], expected[i]) << "sent " << sent[i];
}
} // namespace
