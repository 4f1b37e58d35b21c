#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnel::test
{
/** The first input byte chooses the mode: with its low bit set the text's end line is rewritten with the
    right hash, so mutations reach the lines behind the hash. The rest is the file. */
std::string presetTextFromFuzzInput (const std::uint8_t* data, std::size_t size);

/** Runs the readers and helpers on one input and checks what must always hold: a refusal leaves the
    output empty and has a message; an accepted preset writes back and reads back identically; escaping
    and file stems keep their promises. Returns a description of the first broken promise, or empty. */
std::string checkPresetFuzzInput (const std::uint8_t* data, std::size_t size);
} // namespace tarnel::test
