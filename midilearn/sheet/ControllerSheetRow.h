#pragma once

#include "midilearn/sheet/ControllerSheet.h"

namespace tarnel::midi
{
/** One row of the control list: the name and, when mapped, controller, channel and range; Learn and
    Remove while hot, Cancel while this control is being learned. Owned and reused by the list. */
class ControllerSheet::Row : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Row (ControllerSheet& owner);
    ~Row() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void updateButtonVisibility();

    ControllerSheet& sheet;
    juce::String parameterId;
    juce::String name;
    bool mapped = false;
    Mapping mapping;
    bool selected = false, learning = false, waiting = false, separator = false;
    ControllerWord learnWord, removeWord, cancelWord;
};
} // namespace tarnel::midi
