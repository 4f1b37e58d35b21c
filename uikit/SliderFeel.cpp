/*
 * Turns raw input into value changes for a slider: WheelStepper reduces wheel deltas to signed
 * whole steps, and stepValue moves a value by one step in the chosen mode. Both linear modes and
 * the logarithmic one convert the value to a position counted in steps, let nextStepIndex pick the
 * next index, and convert back. Only the wheel part keeps state between calls.
 */
#include "uikit/SliderFeel.h"

#include <algorithm>
#include <cmath>

namespace plexa4::ui
{
FeelModifiers feelModifiersFor (juce::PluginHostType::HostType host) noexcept
{
    if (host == juce::PluginHostType::AvidProTools)
        return { juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier };
    return { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier };
}

const FeelModifiers& getFeelModifiers()
{
    static const FeelModifiers modifiers = feelModifiersFor (juce::PluginHostType().type);
    return modifiers;
}

double nextStepIndex (double position, int direction) noexcept
{
    const double r = std::round (position);
    // The tolerance absorbs rounding errors: 2.9997 going up gives 4, not a barely visible move to
    // 3. Off the grid, 2.4 gives 3 going up and 2 going down.
    if (std::abs (position - r) < 0.001)
        return r + direction;
    return direction <= 0 ? std::floor (position) : std::ceil (position);
}

double stepValue (double x, int direction, const SliderFeel& feel, bool fine, double rangeA, double rangeB) noexcept
{
    const double lo = std::min (rangeA, rangeB);
    const double hi = std::max (rangeA, rangeB);
    const double s = fine ? feel.fineStep : feel.step;

    switch (feel.stepMode)
    {
        case 0:
            if (s > 0.0 && lo < hi)
            {
                // With range 0 to 10, step 0.05 and x = 3.2, the position is 6.4; going up gives
                // index 7, so x becomes 3.5.
                const double f = std::clamp (nextStepIndex ((x - lo) / (hi - lo) / s, direction) * s, 0.0, 1.0);
                x = lo + f * (hi - lo);
            }
            break;
        case 1:
            if (s > 0.0)
                x = nextStepIndex ((x - feel.stepOrigin) / s, direction) * s + feel.stepOrigin;
            break;
        case 2:
            if (s > 1.0)
            {
                const double o = feel.stepOrigin > 0.0 ? feel.stepOrigin : 1.0;
                // The floor under x keeps the logarithm finite for zero and negative values. With
                // origin 1 and ratio 2, x = 3 lies at 1.58, so going up gives 2 squared, 4.
                x = o * std::pow (s, nextStepIndex (std::log (std::max (x, 0.000001) / o) / std::log (s), direction));
            }
            break;
        default:
            break;
    }
    return std::clamp (x, lo, hi);
}

int WheelStepper::next (const juce::MouseWheelDetails& wheel, juce::int64 nowMs) noexcept
{
    float d = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        d = -d;
    if (d == 0.0f || ! std::isfinite (d))
        return 0;

    // After a pause of more than half a second, the leftover of an old gesture no longer counts.
    if (nowMs - lastEventMs > 500)
        remainder = 0.0f;
    lastEventMs = nowMs;

    const auto bound = static_cast<float> (maxStepsPerEvent);
    if (wheel.isSmooth)
    {
        // A change of direction drops the leftover. Two deltas of 0.05 give no step, then one, and
        // leave 0.04.
        const float c = (remainder != 0.0f && (remainder < 0.0f) != (d < 0.0f)) ? 0.0f : remainder;
        const float steps = std::trunc ((d + c) / 0.06f);
        // Checked before the cast, because converting a float outside the int range is undefined.
        if (std::abs (steps) > bound)
        {
            remainder = 0.0f;
            return steps > 0.0f ? maxStepsPerEvent : -maxStepsPerEvent;
        }
        const int n = static_cast<int> (steps);
        remainder = d + c - static_cast<float> (n) * 0.06f;
        return n;
    }

    remainder = 0.0f;
    // A notched wheel moves at least one step however small its delta; a delta of 1.0 gives 2.
    const int n = static_cast<int> (std::min (bound, std::max (1.0f, std::round (std::abs (d) / 0.42f))));
    return d > 0.0f ? n : -n;
}
} // namespace plexa4::ui
