#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class PrumaAudioProcessor;

namespace pruma::test
{
/** An input that starts with the blob's magic ("VC2!") is handed to the processor as it is; any
    other input is taken as the XML text and wrapped as a host would store it, so mutations reach
    the parts behind the header. */
std::string stateBlobFromFuzzInput (const std::uint8_t* data, std::size_t size);

/** Restores the input into `processor` and checks what must always hold: a refused state changes
    nothing; every parameter stays finite and the shown starting point in range; an accepted state
    saves, reloads and saves again to the same bytes. Returns the first broken promise, or empty. */
std::string checkStateFuzzInput (PrumaAudioProcessor& processor, const std::uint8_t* data, std::size_t size);
} // namespace pruma::test
