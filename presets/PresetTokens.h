#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnel::presets
{
/** Limits of the ".tnpreset" format. */
namespace limits
{
constexpr std::size_t maxFileBytes = 1048576;
constexpr std::size_t maxParams = 4096;
constexpr std::size_t maxParamIdBytes = 128;
constexpr std::size_t maxExtras = 16;
constexpr std::size_t maxExtraKeyBytes = 64;
constexpr std::size_t maxExtraValueBytes = 524288;
constexpr std::size_t maxProductBytes = 16;
constexpr std::size_t maxCountDigits = 6;
} // namespace limits

/** 64-bit FNV-1a with this format's own start value; detects damage, not tampering. */
[[nodiscard]] std::uint64_t presetHash (std::string_view bytes) noexcept;

/** Exactly `digits` lower-case hexadecimal digits of the low bits of `value`, zero-padded. */
[[nodiscard]] std::string toHex (std::uint64_t value, int digits);

/** 1 to 16 characters of 0-9 and a-f (upper case refused); `out` is set only on success. */
[[nodiscard]] bool parseHex (std::string_view text, std::uint64_t& out) noexcept;

/** 1 to 16 bytes of "-", "0"-"9", "A"-"Z", "_", "a"-"z". */
[[nodiscard]] bool isProductCodeToken (std::string_view text) noexcept;

/** 1 to 128 bytes, each 0x21 to 0x7E. */
[[nodiscard]] bool isParameterIdToken (std::string_view text) noexcept;

/** 1 to 64 bytes of "-", ".", "0"-"9", "A"-"Z", "_", "a"-"z". */
[[nodiscard]] bool isExtraKeyToken (std::string_view text) noexcept;

/** The escaped form written on an extra line: "\\", "\n", "\r" and "\xNN" for other control bytes and 0x7F. */
[[nodiscard]] std::string escapeExtraValue (std::string_view value);

/** Reverses escapeExtraValue, accepting only its four forms; false for anything else or a result over
    524,288 bytes. `out` holds the decoded bytes. */
[[nodiscard]] bool unescapeExtraValue (std::string_view text, std::string& out);
} // namespace tarnel::presets
