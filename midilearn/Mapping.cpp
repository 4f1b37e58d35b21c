/*
 * Decides whether a controller binding is usable and whether two bindings are equal.
 */
#include "midilearn/Mapping.h"

#include <cmath>

namespace tarnel::midi
{
namespace
{
bool isUnitValue (float x) noexcept { return std::isfinite (x) && x >= 0.0f && x <= 1.0f; }
} // namespace

bool Mapping::isValid() const noexcept
{
    if (parameter.isEmpty())
        return false;
    // The unsigned cast turns negatives into huge values, so the default cc of -1 fails this one
    // comparison.
    if (static_cast<unsigned> (cc) > 119u || isReservedController (cc))
        return false;
    if (static_cast<unsigned> (channel) > 16u)
        return false;
    if (! isUnitValue (min) || ! isUnitValue (max))
        return false;
    // Coarse controllers end at 31, whose fine partner is 31 + 32 = 63.
    if (highResolution && (cc >= 32 || toggle))
        return false;
    return true;
}

bool Mapping::operator== (const Mapping& other) const noexcept
{
    return parameter == other.parameter && cc == other.cc && channel == other.channel && min == other.min
           && max == other.max && highResolution == other.highResolution && toggle == other.toggle;
}
} // namespace tarnel::midi
