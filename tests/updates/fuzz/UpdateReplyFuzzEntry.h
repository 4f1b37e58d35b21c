#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnel::test
{
/** Takes one input the way the update request takes a reply body (the UTF-8 check, the hazard check,
    JUCE's JSON parser and the field reader, for the Windows, macOS and Linux tokens) and checks what
    must always hold: a refused body gives nothing; what is kept is a plain version and safe https
    addresses. The reading runs on a thread with a small stack, so that nesting which slips past the
    check overflows it at once rather than only under a deeper one. Returns a description of the
    first broken promise, or empty. */
std::string checkUpdateReplyFuzzInput (const std::uint8_t* data, std::size_t size);
} // namespace tarnel::test
