#pragma once

#include "uikit/SliderFeel.h"

#include <functional>
#include <memory>

namespace plexa4::ui
{
/** Implemented by an editor that can learn a MIDI controller for one of its parameters. */
class ControllerContext
{
public:
    virtual ~ControllerContext() = default;
    virtual void learnController (const juce::String& parameterId) = 0;
};

/** A juce::Slider with the kit's feel: fine drags (the fine modifier scales the mouse movement),
    snapping to an interval with a detent, a reset click, wheel and arrow-key steps on the feel's grid
    held together in one host gesture (ended 400 ms after the last step), and a right-click menu with
    "Learn controller" and "Reset to default". Message thread only. */
// juce::Slider is already a SettableTooltipClient in JUCE 7.0.5, so it is not named as a base again.
class FeelSlider : public juce::Slider, private juce::Timer
{
public:
    /** The component property holding the id of the plug-in parameter the slider controls. */
    static constexpr const char* parameterProperty = "tarnel.controller.parameter";

    FeelSlider();
    FeelSlider (juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBoxPosition);
    ~FeelSlider() override;

    /** Run whenever the user starts to change the value; may be empty. May replace itself or
        destroy the slider. */
    std::function<void()> onInteractionStart;

    void setFeel (const SliderFeel& newFeel);
    [[nodiscard]] const SliderFeel& getFeel() const noexcept { return feel; }

    /** Ends a held step gesture (the host gesture ends once) and returns whether the slider may be
        changed; false when re-entered or when the hook destroyed the slider. */
    [[nodiscard]] bool beginInteraction (bool endStepping);
    /** `steps` steps of the feel (the fine step when `fine`), inside the held step gesture. */
    void stepBy (int steps, bool fine);
    void endStepGesture();
    [[nodiscard]] bool isStepGestureHeld() const noexcept { return stepNotification != nullptr; }

    /** The look of the right-click menu; null (the default) gives the slider's own. The look must
        outlive the slider. */
    void setMenuLookAndFeel (juce::LookAndFeel* look) noexcept { menuLook = look; }

    [[nodiscard]] static FeelSlider* fromSafePointer (const juce::Component::SafePointer<juce::Component>& pointer);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void startedDragging() override;
    double snapValue (double attemptedValue, juce::Slider::DragMode) override;

private:
    void timerCallback() override;
    void resetToDefaultInGesture();
    void resetDragTracking (const juce::MouseEvent&);

    SliderFeel feel;
    juce::LookAndFeel* menuLook = nullptr;
    WheelStepper wheelStepper;
    juce::Point<float> dragPosition, lastMousePosition;
    bool fineDrag = false;
    std::unique_ptr<juce::Slider::ScopedDragNotification> stepNotification;
    bool creatingStepNotification = false, beginningInteraction = false, inMouseAction = false;
    juce::uint32 lastStepMs = 0;
    int stepIdleMs = 400;
    juce::int64 lastWheelEventTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeelSlider)
};

/** Adds "Learn controller" when `component` carries FeelSlider::parameterProperty and an ancestor is
    a ControllerContext; true when the item was added. */
bool addControllerLearnItem (juce::PopupMenu& menu, juce::Component& component);

/** The component's accessibility title, and its description when not empty. */
void setAccessibleText (juce::Component& component, const juce::String& title, const juce::String& description);
} // namespace plexa4::ui
