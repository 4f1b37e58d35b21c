/*
 * Groups nudges of a juce::RangedAudioParameter into one change gesture, ended by a timer, a
 * flush, a parameter change or destruction. The work is done in a shared State, which outlives its
 * GestureCoalescer while a host callback is still on the stack. depth marks calls into the
 * parameter: meanwhile nudges are refused, and an end is noted in endRequested for
 * finishDeferredEnd to carry out.
 */
#include "uikit/GestureCoalescer.h"

#include <cmath>
#include <limits>

namespace plexa4::ui
{
namespace
{
struct DepthRaise
{
    explicit DepthRaise (int& d) : depth (d) { ++depth; }
    ~DepthRaise() { --depth; }
    DepthRaise (const DepthRaise&) = delete;
    DepthRaise& operator= (const DepthRaise&) = delete;
    int& depth;
};
} // namespace

void GestureCoalescer::State::nudge (int k, const SliderFeel& feel, bool fine)
{
    if (parameter == nullptr || k == 0 || ! enabled || depth != 0)
        return;

    const auto self = shared_from_this(); // the host may destroy our owner from inside its callbacks
    auto* const param = parameter;
    const auto& range = param->getNormalisableRange();
    // Rounds through the parameter's own range, so stepping starts from and lands on values it can
    // really take.
    const auto snap = [&range] (double v)
    { return static_cast<double> (range.snapToLegalValue (static_cast<float> (v))); };

    double v = snap (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, param->getValue())));
    const int direction = k > 0 ? 1 : -1;
    const int count = std::abs (k == std::numeric_limits<int>::min() ? k + 1 : k);

    for (int i = 0; i < count; ++i)
    {
        const double before = v;
        if (feel.stepMode == 1 || feel.stepMode == 2)
        {
            v = stepValue (v, direction, feel, fine, range.start, range.end);
        }
        else
        {
            const double s = fine ? feel.fineStep : feel.step;
            if (s <= 0.0)
                break;
            const double n = range.convertTo0to1 (static_cast<float> (snap (v)));
            const double next = juce::jlimit (0.0, 1.0, nextStepIndex (n / s, direction) * s);
            v = snap (range.convertFrom0to1 (static_cast<float> (next)));
        }
        if (v == before) // at the end of the range: further steps change nothing
            break;
    }

    if (! std::isfinite (v))
        return;
    const float target = range.convertTo0to1 (static_cast<float> (snap (v)));

    // Reading and converting the value can run the parameter's own code, so the conditions are
    // tested again before a gesture is opened.
    if (! enabled || parameter != param || depth != 0 || endRequested)
        return;

    if (! open)
    {
        gestureParameter = param;
        open = true;
        {
            const DepthRaise raise (depth);
            param->beginChangeGesture();
        }
        // An end requested from inside beginChangeGesture is carried out here, and the nudge then
        // stops without setting a value.
        finishDeferredEnd();
        if (! enabled || ! open || gestureParameter != param)
            return;
    }

    if (enabled && open && ! endRequested)
    {
        lastNudgeMs = juce::Time::getMillisecondCounter();
        if (! isTimerRunning())
            startTimer (tickMs);
    }

    if (gestureParameter == param)
    {
        {
            const DepthRaise raise (depth);
            param->setValueNotifyingHost (target);
        }
        // Carries out an end that was requested while the host handled the new value.
        if (endRequested && depth == 0)
            finishDeferredEnd();
    }
}

void GestureCoalescer::State::keepAlive()
{
    if (enabled && open && ! endRequested)
    {
        lastNudgeMs = juce::Time::getMillisecondCounter();
        if (! isTimerRunning())
            startTimer (tickMs);
    }
}

void GestureCoalescer::State::endGesture()
{
    stopTimer();
    // While nudge is inside a call into the parameter, just the request is recorded; nudge closes
    // the gesture when that call returns.
    endRequested = true;
    if (depth == 0)
        finishDeferredEnd();
}

void GestureCoalescer::State::finishDeferredEnd()
{
    if (! endRequested || depth != 0)
        return;

    endRequested = false;
    if (! open)
        return;

    // Cleared before the host is called, so a nested request cannot end the same gesture twice.
    open = false;
    auto* const param = gestureParameter;
    gestureParameter = nullptr;
    if (param != nullptr)
    {
        const auto self = shared_from_this();
        const DepthRaise raise (depth);
        param->endChangeGesture();
    }
}

void GestureCoalescer::State::timerCallback()
{
    // Keeps the State alive for the whole tick, as the host may destroy the owner during
    // endChangeGesture.
    const auto self = shared_from_this();
    if (juce::Time::getMillisecondCounter() - lastNudgeMs >= static_cast<juce::uint32> (idleMs))
        endGesture();
}

GestureCoalescer::GestureCoalescer() : state (std::make_shared<State>()) {}

GestureCoalescer::~GestureCoalescer()
{
    const auto s = state;
    // Disabled first, so that a host callback during the end cannot start a new nudge.
    s->enabled = false;
    s->endGesture();
}

void GestureCoalescer::setParameter (juce::RangedAudioParameter* parameter)
{
    const auto s = state;
    if (s->parameter == parameter)
        return;
    // Replaced before the end: gestureParameter still names the old parameter, which therefore
    // gets its endChangeGesture.
    s->parameter = parameter;
    s->endGesture();
}

void GestureCoalescer::nudge (int steps, const SliderFeel& feel, bool fine)
{
    const auto s = state;
    s->nudge (steps, feel, fine);
}

void GestureCoalescer::keepAlive() { state->keepAlive(); }

void GestureCoalescer::flush()
{
    const auto s = state;
    s->endGesture();
}
} // namespace plexa4::ui
