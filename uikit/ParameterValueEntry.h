#pragma once

#include "uikit/GestureCoalescer.h"
#include "uikit/SliderFeel.h"

#include <functional>
#include <memory>
#include <optional>

namespace plexa4::ui
{
/** The small value box under a knob: the parameter's name above its current value. A click (or Enter)
    opens a one-line field for an exact value; Enter or leaving the field applies it in one host change
    gesture, Escape cancels. A text that does not parse or lies outside the range is refused with
    "Invalid value. Enter <lowest> to <highest>" as the field's tooltip and the box's accessibility
    description; the field stays open until the text is fixed or dropped (Escape, a click elsewhere).
    A click with the reset-click modifier returns the parameter to its default; the wheel and the arrow
    keys step it on `feel`'s grid inside one coalesced gesture.

    Message thread only. The parameter must outlive the entry. The interaction hook and host callbacks
    inside a gesture may destroy the entry; a begun gesture is still ended. */
class ParameterValueEntry : public juce::Component, public juce::SettableTooltipClient
{
public:
    ParameterValueEntry (juce::RangedAudioParameter& parameter, juce::String label, juce::String tooltip);
    ~ParameterValueEntry() override;

    /** Plain value to display text; by default the parameter's own text (at most 64 characters). */
    std::function<juce::String (float)> formatter;
    /** Typed text to a plain value, nothing when it is not a number; by default the bare number. */
    std::function<std::optional<float> (const juce::String&)> parser;
    /** Run before the entry changes the value or opens its field; may destroy the entry. */
    std::function<void()> onInteractionStart;

    juce::Colour backgroundColour { 0xff14161a };
    juce::Colour textColour { 0xffe0e3e8 };
    juce::Colour accentColour { 0xffff684e };
    /** Multiplies every size of the layout and the painting; call resized() after changing it. */
    float scale = 1.0f;

    /** Ends a pending wheel or arrow-key gesture, then takes the steps of `newFeel`. */
    void setFeel (const SliderFeel& newFeel);
    [[nodiscard]] const SliderFeel& getFeel() const noexcept { return feel; }
    /** Gives the text field the entry's colours. */
    void applyEditorColours();

    /** Opens the field with the current value, all selected. Nothing when disabled or already open. */
    void openEditor();
    /** Applies the field's text; false when it was refused (the field then stays open with the error). */
    bool commitText();
    /** Leaves the field without applying it. */
    void closeEditor();
    /** Clears a shown error. */
    void refreshText();
    /** Sets the plain value `value` (snapped to a legal value) in one host gesture, unless the
        parameter already holds it. */
    void setValueWithGesture (float value);
    /** Runs the interaction hook; false when it destroyed the entry. */
    [[nodiscard]] bool beginInteraction();
    /** Ends a pending wheel or arrow-key gesture now. */
    void flushGesture();

    [[nodiscard]] juce::TextEditor& getTextEditor() noexcept { return textEditor; }
    [[nodiscard]] juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }
    [[nodiscard]] const juce::String& getLabel() const noexcept { return label; }
    [[nodiscard]] bool isEditing() const noexcept { return editing; }
    [[nodiscard]] bool isShowingError() const noexcept { return invalid; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (juce::Component::FocusChangeType) override;
    void focusLost (juce::Component::FocusChangeType) override;
    void resized() override;

private:
    void textFieldLostFocus();
    void textFieldChanged();
    [[nodiscard]] juce::String formatValue (float value) const;

    juce::RangedAudioParameter& parameter;
    const juce::String label;
    juce::String shownText, invalidText;
    float lastValue = 0.0f;
    bool editing = false, invalid = false;
    SliderFeel feel;

    juce::TextEditor textEditor;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    std::unique_ptr<GestureCoalescer> coalescer;
    WheelStepper wheelStepper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterValueEntry)
};
} // namespace plexa4::ui
