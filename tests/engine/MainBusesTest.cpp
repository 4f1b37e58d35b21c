/*
 * Checks that a new processor offers hosts exactly one input and one output bus, each main, stereo
 * and enabled by default.
 */
#include "engine/PrumaAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Hosts show the bus names, and some store sessions by them.
TEST (MainBuses, OneStereoInputAndOneStereoOutputNamedForTheHost)
{
    PrumaAudioProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);

    for (const auto& [isInput, name] : { std::pair { true, "Input" }, std::pair { false, "Output" } })
    {
        const auto* bus = processor.getBus (isInput, 0);
        ASSERT_NE (bus, nullptr);
        // juce::String compares its text with the literal's here, not two pointers.
        EXPECT_EQ (bus->getName(), name);
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo()) << name;
        EXPECT_TRUE (bus->isEnabledByDefault()) << name;
        EXPECT_TRUE (bus->isMain()) << name;
    }
}
} // namespace
