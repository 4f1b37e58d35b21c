#include "presets/PresetTokens.h"

namespace tarnel::presets
{
namespace
{
constexpr char hexDigits[] = "0123456789abcdef";

bool isAlphaNumeric (unsigned char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

template <typename IsAllowed>
bool isToken (std::string_view text, std::size_t maxBytes, IsAllowed isAllowed) noexcept
{
    if (text.empty() || text.size() > maxBytes)
        return false;
    for (const char c : text)
        if (! isAllowed (static_cast<unsigned char> (c)))
            return false;
    return true;
}

int hexValue (char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

std::uint64_t presetHash (std::string_view bytes) noexcept
{
    std::uint64_t h = 0x14650FB0739D0383ull;
    for (const char c : bytes)
    {
        // The cast keeps bytes from 0x80 up from being sign-extended, which would change the upper
        // bits of the hash where char is signed. The exclusive-or must come before the
        // multiplication, or stored hashes no longer match.
        h ^= static_cast<unsigned char> (c);
        h *= 0x100000001B3ull;
    }
    return h;
}

std::string toHex (std::uint64_t value, int digits)
{
    std::string text (static_cast<std::size_t> (digits), '0');
    // Fills from the last digit backwards, four bits at a time; 0x1F with 4 digits gives "001f".
    for (auto i = text.size(); i-- > 0;)
    {
        text[i] = hexDigits[value & 0xFu];
        value >>= 4;
    }
    return text;
}

bool parseHex (std::string_view text, std::uint64_t& out) noexcept
{
    if (text.empty() || text.size() > 16)
        return false;

    std::uint64_t value = 0;
    for (const char c : text)
    {
        const int digit = hexValue (c);
        if (digit < 0)
            return false;
        // Sixteen digits of four bits fill the 64-bit value exactly, so the length limit above
        // prevents lost bits.
        value = (value << 4) | static_cast<std::uint64_t> (digit);
    }
    out = value;
    return true;
}

bool isProductCodeToken (std::string_view text) noexcept
{
    return isToken (text, limits::maxProductBytes,
                    [] (unsigned char b) { return isAlphaNumeric (b) || b == '-' || b == '_'; });
}

bool isParameterIdToken (std::string_view text) noexcept
{
    // The range leaves out the space, which ends the id on a parameter line, and all control
    // bytes.
    return isToken (text, limits::maxParamIdBytes, [] (unsigned char b) { return b >= 0x21 && b <= 0x7E; });
}

bool isExtraKeyToken (std::string_view text) noexcept
{
    return isToken (text, limits::maxExtraKeyBytes,
                    [] (unsigned char b) { return isAlphaNumeric (b) || b == '-' || b == '.' || b == '_'; });
}

std::string escapeExtraValue (std::string_view value)
{
    std::string text;
    text.reserve (value.size());
    for (const char c : value)
    {
        const auto b = static_cast<unsigned char> (c);
        if (b == '\\')
            text += "\\\\";
        else if (b == '\n')
            text += "\\n";
        else if (b == '\r')
            text += "\\r";
        else if (b < 0x20 || b == 0x7F)
        {
            // Always two digits, so the decoder knows where the escape ends; 0x1B becomes \x1b.
            // Bytes from 0x80 up are copied as they are, which leaves UTF-8 text readable.
            text += "\\x";
            text += hexDigits[b >> 4];
            text += hexDigits[b & 0xFu];
        }
        else
            text += c;
    }
    return text;
}

bool unescapeExtraValue (std::string_view text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (out.size() >= limits::maxExtraValueBytes)
            return false;

        if (text[i] != '\\')
        {
            out += text[i];
            continue;
        }

        if (++i == text.size())
            return false;

        switch (text[i])
        {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x':
            {
                if (text.size() - i < 3)
                    return false;
                const int high = hexValue (text[i + 1]);
                const int low = hexValue (text[i + 2]);
                if (high < 0 || low < 0)
                    return false;
                out += static_cast<char> ((high << 4) | low);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}
} // namespace tarnel::presets
