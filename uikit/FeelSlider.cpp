/*
 * Turns presses, drags, wheel movement and arrow keys into value changes of a juce::Slider,
 * bracketed by drag notifications. Wheel and arrow input goes through stepBy, which holds one
 * ScopedDragNotification open until the timer finds that 400 ms have passed without a step; a
 * mouse press ends that held gesture before its own begins. beginInteraction runs the start hook
 * for left presses, steps and the menu's reset, and inMouseAction then tells startedDragging not
 * to run it again. Hooks and listeners may destroy the slider, so a SafePointer is tested after
 * such calls before members are touched.
 */
#include "uikit/FeelSlider.h"

namespace plexa4::ui
{
namespace
{
// Restores a re-entry flag on scope exit unless the slider was destroyed meanwhile.
class ScopedFlag
{
public:
    ScopedFlag (juce::Component& owner, bool& f) : safe (&owner), flag (f), previous (f) { flag = true; }
    ~ScopedFlag()
    {
        if (safe != nullptr)
            flag = previous;
    }
    ScopedFlag (const ScopedFlag&) = delete;
    ScopedFlag& operator= (const ScopedFlag&) = delete;

private:
    // The flag is a member of the owner, so the reference dangles once the owner is gone; this
    // pointer tells the destructor whether it may still write.
    juce::Component::SafePointer<juce::Component> safe;
    bool& flag;
    // Restoring the earlier value instead of false keeps an outer scope's flag set when scopes
    // nest.
    const bool previous;
};

bool isArrow (const juce::KeyPress& key, int direction)
{
    const int code = key.getKeyCode();
    return direction < 0 ? (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
                         : (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey);
}
} // namespace

FeelSlider::FeelSlider() = default;

FeelSlider::FeelSlider (juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBoxPosition)
    : juce::Slider (style, textBoxPosition)
{
}

FeelSlider::~FeelSlider()
{
    stopTimer();
    stepNotification.reset(); // ends a held host gesture while the slider is still whole
}

// Gives null both for a destroyed component and for one that is not a FeelSlider, so callers need
// a single null test.
FeelSlider* FeelSlider::fromSafePointer (const juce::Component::SafePointer<juce::Component>& pointer)
{
    return dynamic_cast<FeelSlider*> (pointer.getComponent());
}

void FeelSlider::setFeel (const SliderFeel& newFeel)
{
    feel = newFeel;
    // Ctrl/alt/command drags would otherwise switch to velocity mode and fight the reset click.
    setVelocityModeParameters (getVelocitySensitivity(), getVelocityThreshold(), getVelocityOffset(), false,
                               juce::ModifierKeys::ctrlAltCommandModifiers);
    if (feel.doubleClickResets)
        setDoubleClickReturnValue (true, feel.defaultValue, juce::ModifierKeys::altModifier);
}

// The flag refuses re-entry from the hook or from listeners told of the ended step gesture. It is
// cleared by hand because either of them may destroy the slider, and then no member may be
// written. The enabled state is read last, since the hook may have changed it.
bool FeelSlider::beginInteraction (bool endStepping)
{
    if (beginningInteraction)
        return false;

    beginningInteraction = true;
    juce::Component::SafePointer<FeelSlider> safe (this);
    if (endStepping)
        endStepGesture();
    if (safe != nullptr)
        if (auto hook = onInteractionStart) // a copy: the hook may replace itself
            hook();
    if (safe == nullptr)
        return false;

    beginningInteraction = false;
    return isEnabled();
}

void FeelSlider::endStepGesture()
{
    stopTimer();
    // The member is emptied before the notification is destroyed. Drag-end listeners run from that
    // destructor, and a nested call then finds no gesture to end a second time.
    auto notification = std::move (stepNotification);
    notification.reset();
}

void FeelSlider::stepBy (int steps, bool fine)
{
    if (beginningInteraction || ! isEnabled() || steps == 0)
        return;
    // The hook runs for the first step of a burst; steps that join a held gesture skip it. Passing
    // false leaves the step gesture alone, as none is held here.
    if (stepNotification == nullptr && ! beginInteraction (false))
        return;

    juce::Component::SafePointer<FeelSlider> safe (this);
    // Creating the notification below makes JUCE call startedDragging, which must not run the hook
    // again.
    const ScopedFlag mouseAction (*this, inMouseAction);
    lastStepMs = juce::Time::getMillisecondCounter();

    if (stepNotification == nullptr)
    {
        creatingStepNotification = true;
        auto notification = std::make_unique<juce::Slider::ScopedDragNotification> (*this);
        if (safe == nullptr)
        {
            // Destroyed by a drag-start listener: the notification must not touch the dead slider.
            notification.release();
            return;
        }
        creatingStepNotification = false;
        stepNotification = std::move (notification);
    }

    // The tick is 60 ms and the idle limit 400 ms, so the gesture ends at the first tick after the
    // limit is reached, not exactly on it.
    if (! isTimerRunning())
        startTimer (60);

    double v = getValue();
    const int direction = steps > 0 ? 1 : -1;
    // The magnitude of the smallest int does not fit in an int, so std::abs would be undefined for
    // it; the largest int stands in.
    const int count = steps == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs (steps);
    for (int i = 0; i < count; ++i)
    {
        const double before = v;
        if (feel.stepMode == 1 || feel.stepMode == 2)
        {
            v = stepValue (v, direction, feel, fine, getMinimum(), getMaximum());
        }
        else
        {
            // Other step modes work on the slider's length, not its value, so a skewed range moves
            // evenly on screen. The proportion divided by the step gives a grid position, and the
            // next index times the step gives the new proportion. With a step of 0.3, index 4
            // would give 1.2, which is limited to 1.0. A step of zero or less leaves the value as
            // it is.
            const double s = fine ? feel.fineStep : feel.step;
            if (s <= 0.0)
                break;
            const double p = juce::jlimit (0.0, 1.0, nextStepIndex (valueToProportionOfLength (v) / s, direction) * s);
            v = proportionOfLengthToValue (p);
        }
        if (v == before) // the range's end: a huge count must not spin here
            break;
    }
    // Listeners run inside this call and may destroy the slider, so nothing after it touches a
    // member except the guarded flag.
    setValue (v, juce::sendNotificationSync);
}

// The notification brackets the change, so that listeners see a complete drag start, value and
// drag end. Callers set inMouseAction first to keep startedDragging from running the hook again.
void FeelSlider::resetToDefaultInGesture()
{
    const juce::Slider::ScopedDragNotification drag (*this);
    setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);
}

void FeelSlider::resetDragTracking (const juce::MouseEvent& e)
{
    lastMousePosition = dragPosition = e.position;
    fineDrag = getFeelModifiers().isFine (e.mods);
}

void FeelSlider::mouseDown (const juce::MouseEvent& e)
{
    if (beginningInteraction)
        return;

    juce::Component::SafePointer<FeelSlider> safe (this);
    if (e.mods.isLeftButtonDown() && ! e.mods.isRightButtonDown())
    {
        // Ends a held step gesture and runs the hook before anything changes. False means that the
        // slider is gone, disabled or already starting an interaction, so no member may be used
        // after it.
        if (! beginInteraction (true))
            return;
        const ScopedFlag mouseAction (*this, inMouseAction);
        if (isDoubleClickReturnEnabled() && getFeelModifiers().isResetClick (e.mods))
        {
            resetToDefaultInGesture();
            return;
        }
        resetDragTracking (e);
        juce::Slider::mouseDown (e);
        return;
    }

    endStepGesture();
    if (safe == nullptr)
        return;

    if (e.mods.isRightButtonDown())
    {
        juce::PopupMenu menu;
        // The menu depends on the learn item: without a parameter id and a ControllerContext
        // ancestor, the press goes on to the base class. Reset is offered only when the return
        // value lies within the range.
        if (addControllerLearnItem (menu, *this))
        {
            const double resetValue = getDoubleClickReturnValue();
            if (feel.doubleClickResets && resetValue >= getMinimum() && resetValue <= getMaximum())
            {
                menu.addItem ("Reset to default",
                              [safe]
                              {
                                  auto* slider = safe.getComponent();
                                  // The menu is asynchronous, so by the time an item is chosen the
                                  // slider may have been destroyed or disabled.
                                  if (slider == nullptr || ! slider->beginInteraction (true))
                                      return;
                                  const ScopedFlag mouseAction (*slider, slider->inMouseAction);
                                  slider->resetToDefaultInGesture();
                              });
            }
            // A menu takes no look from the component it drops from.
            menu.setLookAndFeel (menuLook != nullptr ? menuLook : &getLookAndFeel());
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
            return;
        }
    }

    // Every press JUCE sees starts a drag from here; stale positions of an earlier fine drag would jump it.
    resetDragTracking (e);
    juce::Slider::mouseDown (e);
}

void FeelSlider::mouseDrag (const juce::MouseEvent& e)
{
    fineDrag = getFeelModifiers().isFine (e.mods);
    const auto factor = static_cast<float> (fineDrag ? feel.fineDragFactor : 1.0);
    // The base class is given a virtual position built from scaled movements. With a fine factor
    // of 0.1, 20 pixels of mouse travel move it by 2. Because movements are added up, pressing or
    // releasing the fine modifier in mid-drag changes the speed without making the value jump.
    dragPosition += (e.position - lastMousePosition) * factor;
    lastMousePosition = e.position;
    if (isEnabled())
        juce::Slider::mouseDrag (e.withNewPosition (dragPosition));
}

void FeelSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<FeelSlider> safe (this);
    // The base class gets the same virtual position as during the drag, since the real one may be
    // far off after a fine drag. Its drag-end listeners may destroy the slider, hence the test
    // before fineDrag is cleared.
    juce::Slider::mouseUp (e.withNewPosition (dragPosition));
    if (safe != nullptr)
        fineDrag = false;
}

void FeelSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (beginningInteraction)
        return;

    if (e.mods.isLeftButtonDown() && ! e.mods.isRightButtonDown())
    {
        if (! beginInteraction (true))
            return;
        const ScopedFlag mouseAction (*this, inMouseAction);
        juce::Slider::mouseDoubleClick (e);
    }
    else if (isEnabled())
    {
        juce::Slider::mouseDoubleClick (e);
    }
}

void FeelSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto style = getSliderStyle();
    const bool multiValue = style == TwoValueHorizontal || style == TwoValueVertical || style == ThreeValueHorizontal
                            || style == ThreeValueVertical;
    // Sliders with two or three thumbs keep JUCE's own wheel handling, because stepBy changes just
    // the single current value.
    if (! isEnabled() || ! isScrollWheelEnabled() || multiValue)
    {
        juce::Slider::mouseWheelMove (e, wheel);
        return;
    }

    const auto eventMs = e.eventTime.toMilliseconds();
    if (eventMs == lastWheelEventTime)
        return; // the same event delivered twice
    lastWheelEventTime = eventMs;

    if (e.mods.isAnyMouseButtonDown() || getMinimum() >= getMaximum())
        return;

    const int steps = wheelStepper.next (wheel, eventMs);
    if (steps != 0)
    {
        juce::Component::SafePointer<FeelSlider> safe (this);
        // An open text box is closed with its typed text kept, which can change the value and call
        // listeners; the steps then start from that value.
        hideTextBox (false);
        if (safe != nullptr)
            stepBy (steps, e.mods.isShiftDown());
    }
    else if (stepNotification != nullptr)
    {
        // Movement too small for a whole step still counts as activity, so a slow scroll stays
        // within one gesture.
        lastStepMs = juce::Time::getMillisecondCounter();
    }
}

bool FeelSlider::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    const auto mods = key.getModifiers().withoutMouseButtons();
    const bool plainOrShift =
        mods == juce::ModifierKeys() || mods == juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    if (plainOrShift && (isArrow (key, -1) || isArrow (key, 1)))
    {
        stepBy (isArrow (key, -1) ? -1 : 1, mods.isShiftDown());
        // The arrow key counts as used even when the value is already at the end of its range, so
        // it does not travel on to a parent component.
        return true;
    }
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    return juce::Slider::keyPressed (key);
}

// Serves drags that did not come through beginInteraction. It ends a held step gesture first,
// unless the drag being started is that gesture itself.
void FeelSlider::startedDragging()
{
    if (inMouseAction)
        return; // our own paths began the interaction already

    juce::Component::SafePointer<FeelSlider> safe (this);
    if (! creatingStepNotification)
        endStepGesture();
    if (safe != nullptr)
        if (auto hook = onInteractionStart)
            hook();
}

double FeelSlider::snapValue (double x, juce::Slider::DragMode mode)
{
    // Values set outside a drag and those of a fine drag pass unchanged. Otherwise the detent is
    // tested first, then the nearest multiple of the interval. With an interval of 10 and a
    // tolerance of 2, 19 becomes 20, while 16 is 4 away from 20 and stays 16.
    if (mode == juce::Slider::notDragging || fineDrag || feel.snapInterval <= 0.0)
        return x;
    if (feel.detentTolerance > 0.0 && std::abs (x - feel.detentValue) <= feel.detentTolerance)
        return feel.detentValue;
    const double r = std::round (x / feel.snapInterval) * feel.snapInterval;
    return std::abs (x - r) <= feel.snapTolerance ? r : x;
}

void FeelSlider::timerCallback()
{
    // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
    // 0x180 it is 0x190, which is 400.
    if (juce::Time::getMillisecondCounter() - lastStepMs >= static_cast<juce::uint32> (stepIdleMs))
        endStepGesture();
}

bool addControllerLearnItem (juce::PopupMenu& menu, juce::Component& component)
{
    const auto parameterId = component.getProperties()[FeelSlider::parameterProperty].toString();
    if (parameterId.isEmpty())
        return false;

    // Walks up from the parent and uses the nearest ancestor that is a ControllerContext.
    for (auto* ancestor = component.getParentComponent(); ancestor != nullptr;
         ancestor = ancestor->getParentComponent())
    {
        if (dynamic_cast<ControllerContext*> (ancestor) == nullptr)
            continue;

        // The item may be chosen after either component has gone, so both are held weakly and the
        // id is copied. The context is kept as a Component, which SafePointer needs, and cast back
        // when used.
        juce::Component::SafePointer<juce::Component> safeContext (ancestor), safeComponent (&component);
        menu.addItem ("Learn controller",
                      [safeContext, safeComponent, parameterId]
                      {
                          if (safeComponent == nullptr)
                              return;
                          if (auto* context = dynamic_cast<ControllerContext*> (safeContext.getComponent()))
                              context->learnController (parameterId);
                      });
        return true;
    }
    return false;
}

void setAccessibleText (juce::Component& component, const juce::String& title, const juce::String& description)
{
    component.setTitle (title);
    // An empty description leaves an earlier one in place.
    if (description.isNotEmpty())
        component.setDescription (description);
}
} // namespace plexa4::ui
