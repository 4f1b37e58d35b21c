#pragma once

#include <cstddef>
#include <string_view>

namespace tarnel::files
{
/** Decodes the code point that starts at `pos`. Returns its length in bytes (1 to 4), or 0 for an invalid
    sequence: a stray continuation byte, a truncated sequence, an overlong form, a surrogate or a value
    above U+10FFFF. `codePoint` is set only on success. */
[[nodiscard]] std::size_t decodeUtf8 (std::string_view text, std::size_t pos, char32_t& codePoint) noexcept;

/** True when every byte of the text belongs to a valid sequence under decodeUtf8. */
[[nodiscard]] bool isValidUtf8 (std::string_view text) noexcept;
} // namespace tarnel::files
