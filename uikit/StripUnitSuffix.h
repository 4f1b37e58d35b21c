#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace plexa4::ui
{
/** Reads a typed value such as "  -3.5 dB ": white space around it is ignored, and so is `unit` at its
    end in any case ("db", "DB"); an empty `unit` accepts the bare number only.

    The number is read as C's strtod reads it in the "C" locale, whatever locale the host has set for
    the process: a decimal point, never a comma; "1e3" and hexadecimal "0x10" are numbers. The whole text
    must be the number. Nothing (std::nullopt) for an empty text, trailing text, NaN, infinities and
    values beyond the float range. Any thread. */
[[nodiscard]] std::optional<float> stripUnitSuffix (juce::String text, juce::String unit);
} // namespace plexa4::ui
