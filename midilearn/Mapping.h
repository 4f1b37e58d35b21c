#pragma once

#include <juce_core/juce_core.h>

namespace tarnel::midi
{
/** One MIDI control-change controller bound to one parameter. A plain value, copied freely. */
struct Mapping
{
    /** Identifier of the bound parameter. */
    juce::String parameter;
    /** Controller number; for a 14-bit pair the coarse one, the fine one being cc + 32. */
    int cc = -1;
    /** 0 listens on every channel, else the MIDI channel 1..16. */
    int channel = 0;
    /** Normalised parameter value (0..1) at controller value 0 and at the full value; max below min runs
        backwards. Unused by toggle mappings, but kept. */
    float min = 0.0f;
    float max = 1.0f;
    /** cc and cc + 32 as one 14-bit value. */
    bool highResolution = false;
    /** Each press flips a boolean parameter. */
    bool toggle = false;

    /** False for an empty parameter, controllers that are not plain CCs (6, 38, 96..101, 120 and up),
        channels outside 0..16, a range end that is not finite or outside 0..1, and 14-bit pairs whose
        fine controller would not be cc + 32 or that toggle. */
    [[nodiscard]] bool isValid() const noexcept;

    /** Every member equal, floats compared exactly. */
    [[nodiscard]] bool operator== (const Mapping& other) const noexcept;
    [[nodiscard]] bool operator!= (const Mapping& other) const noexcept { return ! (*this == other); }
};

/** Data entry, increment and decrement, NRPN and RPN numbers and the channel-mode messages: never bound,
    never moving anything. */
[[nodiscard]] constexpr bool isReservedController (int controller) noexcept
{
    return controller == 6 || controller == 38 || (controller >= 96 && controller <= 101) || controller >= 120
           || controller < 0;
}
} // namespace tarnel::midi
