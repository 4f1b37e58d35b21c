/*
 * Decodes UTF-8 one code point at a time and validates whole texts by stepping from one decoded
 * length to the next. A length of zero ends the walk as invalid.
 */
#include "presets/files/Utf8.h"

namespace tarnel::files
{
std::size_t decodeUtf8 (std::string_view text, std::size_t pos, char32_t& codePoint) noexcept
{
    if (pos >= text.size())
        return 0;

    const auto lead = static_cast<unsigned char> (text[pos]);
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }

    // The lead byte fixes length, first payload bits and smallest permitted value. For C3 A9 the
    // lead leaves 3, and the next byte makes it (3 << 6) | 0x29 = 0xE9.
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0u) == 0xC0u)
    {
        length = 2;
        value = lead & 0x1Fu;
        minimum = 0x80;
    }
    else if ((lead & 0xF0u) == 0xE0u)
    {
        length = 3;
        value = lead & 0x0Fu;
        minimum = 0x800;
    }
    else if ((lead & 0xF8u) == 0xF0u)
    {
        length = 4;
        value = lead & 0x07u;
        minimum = 0x10000;
    }
    else
    {
        return 0;
    }

    if (text.size() - pos < length)
        return 0;

    for (std::size_t i = 1; i < length; ++i)
    {
        const auto next = static_cast<unsigned char> (text[pos + i]);
        if ((next & 0xC0u) != 0x80u)
            return 0;
        value = (value << 6) | (next & 0x3Fu);
    }

    // C0 80 decodes to 0, below the two-byte minimum of 0x80, and is refused as overlong.
    if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;

    codePoint = value;
    return length;
}

bool isValidUtf8 (std::string_view text) noexcept
{
    char32_t ignored = 0;
    for (std::size_t pos = 0; pos < text.size();)
    {
        const auto length = decodeUtf8 (text, pos, ignored);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}
} // namespace tarnel::files
