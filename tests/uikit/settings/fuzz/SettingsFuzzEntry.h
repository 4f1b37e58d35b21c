#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace plexa4::test
{
/** Writes the input as the settings file `scratch` and reads it through the settings file's reader
    (open without blocking, regular file, XML gate, shape). Checks what must always hold: a refused
    file leaves no values; an accepted one writes back in the file's form and reads back to the same
    values. Returns the first broken promise, or empty. */
std::string checkSettingsFuzzInput (const juce::File& scratch, const std::uint8_t* data, std::size_t size);
} // namespace plexa4::test
