/*
 * Checks that a captured user preset counts as unchanged only while its four sound values stand
 * where they were captured, and that the saved state carries the preset's name under the same
 * condition. For each parameter a new processor is set up, named and captured, in that order; then
 * one value is moved and put back.
 */
#include "engine/PrumaAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
void setValue (PrumaAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float valueOf (const PrumaAudioProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

bool stateNamesTheUserPreset (PrumaAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    return xml != nullptr && xml->hasAttribute ("tnrlShownUserPreset");
}

struct Nudge
{
    const char* id;
    float step; // one step of the parameter's interval
    bool describesTheSound;
};

// A user preset holds drive, tone, mix and output; input calibration, auto and power stay outside it.
TEST (UserPresetSnapshot, AnyOfTheFourSoundValuesChangedUnnamesThePreset)
{
    for (const auto& nudge :
         { Nudge { "drive", 0.1f, true }, Nudge { "tone", 0.01f, true }, Nudge { "mix", 0.1f, true },
           Nudge { "output", 0.01f, true }, Nudge { "incal", 0.01f, false }, Nudge { "auto", 1.0f, false },
           Nudge { "power", 1.0f, false } })
    {
        SCOPED_TRACE (nudge.id);
        PrumaAudioProcessor p;
        setValue (p, "drive", 40.0f);
        setValue (p, "tone", -2.0f);
        setValue (p, "mix", 60.0f);
        setValue (p, "output", 1.5f);
        setValue (p, "auto", 1.0f);
        setValue (p, "power", 1.0f);
        p.shownPreset.setUserPreset ("Warm Keys");
        p.captureUserPresetValues();
        ASSERT_TRUE (p.userPresetValuesUnchanged());
        ASSERT_TRUE (stateNamesTheUserPreset (p));

        const float before = valueOf (p, nudge.id);
        // A step of 1 marks a switch, which is flipped from 1 to 0; the others go one step down,
        // such as drive 40 to 39.9, the smallest change that must be noticed.
        setValue (p, nudge.id, nudge.step == 1.0f ? 1.0f - before : before - nudge.step);
        // Guards against a nudge that snaps back to the old value, which would make the next two
        // checks meaningless.
        ASSERT_NE (valueOf (p, nudge.id), before);
        EXPECT_EQ (p.userPresetValuesUnchanged(), ! nudge.describesTheSound);
        EXPECT_EQ (stateNamesTheUserPreset (p), ! nudge.describesTheSound);

        // A one-way "changed" flag would fail here; the current values have to be compared with
        // the captured ones.
        setValue (p, nudge.id, before);
        EXPECT_TRUE (p.userPresetValuesUnchanged()) << "back on the captured value";
    }
}
} // namespace
