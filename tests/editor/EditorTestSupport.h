/*
 * Lets editor tests build an editor on a live processor, set parameters in their own units and
 * check the gestures the editor sends to the host. A GestureLog listens to the processor's
 * parameters for as long as it lives, so a change made through setPlain on the same processor
 * reaches it too. Its tallies are keyed by parameter index, while tests ask by parameter ID.
 */
#pragma once

#include "editor/PrumaAudioProcessorEditor.h"
#include "support/FakeMouse.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

namespace pruma::test
{
/** Counts the host gestures of every parameter and remembers the first fault: an end without a
    begin or a begin inside an open gesture. */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    explicit GestureLog (juce::AudioProcessor& p) : processor (p)
    {
        // The parameters hold a plain pointer to this log, so the processor must outlive it for
        // the destructor to unregister.
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~GestureLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { ++changes[index]; }
    void parameterGestureChanged (int index, bool starting) override
    {
        // The first event for an index inserts false, so an unseen parameter counts as closed.
        // Begin, end, begin on index 2 leaves begins 2, ends 1 and the gesture open.
        auto& open = openGestures[index];
        if (starting)
        {
            if (open)
                fault = "a gesture begun twice on parameter " + juce::String (index);
            open = true;
            ++begins[index];
        }
        else
        {
            if (! open)
                fault = "a gesture ended without a begin on parameter " + juce::String (index);
            open = false;
            ++ends[index];
        }
    }

    [[nodiscard]] int totalBegins() const
    {
        int n = 0;
        for (const auto& [index, count] : begins)
            n += count;
        return n;
    }
    [[nodiscard]] bool anyOpen() const
    {
        for (const auto& [index, open] : openGestures)
            if (open)
                return true;
        return false;
    }
    [[nodiscard]] int beginsOf (const char* id) const { return countOf (begins, id); }
    [[nodiscard]] int endsOf (const char* id) const { return countOf (ends, id); }

    juce::AudioProcessor& processor;
    std::map<int, int> begins, ends, changes;
    std::map<int, bool> openGestures;
    juce::String fault;

private:
    [[nodiscard]] int countOf (const std::map<int, int>& counts, const char* id) const
    {
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
                withId && withId->paramID == id)
            {
                const auto found = counts.find (parameter->getParameterIndex());
                return found == counts.end() ? 0 : found->second;
            }
        // An unknown ID gives -1, which a test can tell from 0, a known parameter with no such
        // event.
        return -1;
    }
};

inline juce::MouseEvent mouseAt (juce::Component& c, juce::ModifierKeys mods, juce::Point<float> at)
{
    return fakeMouseEvent (c, at, mods);
}

inline void setPlain (PrumaAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.parameters.getParameter (id);
    // Notifies listeners of the value but opens no gesture, so begins and ends stay as they were.
    // The ID must exist: the pointer is used unchecked.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** A processor with its editor, as a host holds them. The size saved for this user is put back to the
    base size first, so an earlier test's resize does not carry over. */
struct EditorFixture
{
    // The comma operator runs the reset before the editor is constructed.
    EditorFixture() : editor ((resetSavedSize(), std::make_unique<PrumaAudioProcessorEditor> (processor))) {}

    static void resetSavedSize()
    {
        plexa4::ui::SharedSettings settings;
        (void) settings.setEditorSize ("Pruma", 720, 440);
    }

    // Declared before the editor, which refers to it: built first, destroyed last.
    PrumaAudioProcessor processor;
    std::unique_ptr<PrumaAudioProcessorEditor> editor;
};
} // namespace pruma::test
