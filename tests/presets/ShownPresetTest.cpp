/*
 * Checks that setting or clearing the user preset's name in the shared record leaves its starting
 * point unchanged.
 */
#include "presets/ShownPreset.h"

#include <gtest/gtest.h>

namespace
{
TEST (ShownPreset, NameOperationsLeaveTheStartingPointAlone)
{
    tarnel::presets::ShownPreset shown;
    EXPECT_EQ (shown.read().startingPoint, -1);
    EXPECT_TRUE (shown.read().userPreset.isEmpty());

    shown.set (5, {});
    // The literal is split because c is a hex digit and would otherwise be read as part of the
    // \xbc escape.
    shown.setUserPreset (juce::String::fromUTF8 ("Br\xc3\xbc"
                                                 "cke"));
    EXPECT_EQ (shown.read().startingPoint, 5);
    EXPECT_EQ (shown.read().userPreset, juce::String::fromUTF8 ("Br\xc3\xbc"
                                                                "cke"));

    shown.clearUserPreset();
    EXPECT_EQ (shown.read().startingPoint, 5);
    EXPECT_TRUE (shown.read().userPreset.isEmpty());
}
} // namespace
