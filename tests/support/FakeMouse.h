#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace pruma::test
{
/** A mouse event on c at a point in c's own coordinates, for calling c's mouse handlers directly.
    downAt is where the button went down (default: at); a drag when the two differ. Event times move
    forward a millisecond with every event, as a quick real wheel's do, whatever the clock says: the feel
    slider drops an event whose time repeats, and a wheel forgets its remainder after a pause.
    Message thread. */
inline juce::MouseEvent fakeMouseEvent (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {},
                                        int clicks = 1, std::optional<juce::Point<float>> downAt = std::nullopt)
{
    static juce::int64 lastMs = 1000000;
    const juce::Time t (++lastMs);
    const auto down = downAt.value_or (at);
    return { juce::Desktop::getInstance().getMainMouseSource(),
             at,
             mods,
             juce::MouseInputSource::defaultPressure,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &c,
             &c,
             t,
             down,
             t,
             clicks,
             at != down };
}
} // namespace pruma::test
