/*
 * Gives the uikit tests a processor with a real parameter tree and a listener that records how a
 * control drives one parameter. A test makes the processor first, attaches a GestureCounter to one
 * of its parameters, works the control and then reads the counts. The message pump is made
 * available under this namespace as well.
 */
#pragma once

#include "support/SilentProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/MessagePump.h"

#include <memory>

namespace plexa4::test
{
/** A processor with one real parameter tree: by default "tone" (-12..12, default 0) and "mix" (0..100,
    default 50), or the parameters a test passes. */
class TestProcessor : public pruma::test::SilentProcessor
{
public:
    TestProcessor()
        : TestProcessor (
            { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("tone", 1), "Tone",
                                                           juce::NormalisableRange<float> (-12.0f, 12.0f), 0.0f),
              std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("mix", 1), "Mix",
                                                           juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f) })
    {
    }

    explicit TestProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : parameters (*this, nullptr, "PARAMETERS", std::move (layout))
    {
    }

    juce::AudioProcessorValueTreeState parameters;
};

/** Counts gesture begins and ends and value changes of one parameter, and checks that they pair up. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // The parameter must outlive the counter, because the destructor calls it to unregister.
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        ++changes;
        // A control that brackets its edits properly leaves this count at zero.
        if (! open)
            ++changesOutsideGesture;
    }
    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
        {
            ++begins;
            if (open)
                ++nestedBegins;
            open = true;
            lastBeginMs = juce::Time::getMillisecondCounterHiRes();
        }
        else
        {
            ++ends;
            if (! open)
                ++unmatchedEnds;
            open = false;
            lastEndMs = juce::Time::getMillisecondCounterHiRes();
        }
    }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, changes = 0, changesOutsideGesture = 0, nestedBegins = 0, unmatchedEnds = 0;
    // A flag, not a depth: begin, begin, end, end gives one nested begin and one unmatched end,
    // because the first end already closes the gesture.
    bool open = false;
    double lastBeginMs = 0, lastEndMs = 0;
};

using pruma::test::pump;
} // namespace plexa4::test
