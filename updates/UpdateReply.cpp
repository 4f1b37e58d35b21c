#include "updates/UpdateReply.h"

#include "updates/WebAddress.h"

#include <cstdint>
#include <limits>

namespace tarnel::detail
{
const char* platformToken() noexcept
{
#if JUCE_WINDOWS
    return "win";
#elif JUCE_MAC
    return "mac";
#else
    return "linux";
#endif
}

namespace
{
using Text = juce::String::CharPointerType;

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

// Past the string that opens at p, or at the end of the text. JUCE ends a string only at the quote
// that opened it; a backslash takes the next character with it (a "\u" that is not followed by four
// hex digits ends the parse, so reading on from there is harmless).
Text skipString (Text p) noexcept
{
    const auto quote = *p;

    for (++p; ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == quote)
            return ++p;

        if (c == '\\' && (++p).isEmpty())
            break;
    }

    return p;
}

// Digits from p on; p is left at the first character that is not one. Gives how many there were
// after the leading zeros, and their value while it still fits.
struct DigitRun
{
    int significant = 0;
    std::uint64_t value = 0;
};

DigitRun readDigits (Text& p) noexcept
{
    DigitRun run;

    for (; isDigit (*p); ++p)
    {
        const auto digit = static_cast<std::uint64_t> (*p - '0');
        if (run.significant == 0 && digit == 0)
            continue;

        if (++run.significant <= 19)
            run.value = run.value * 10 + digit;
    }

    return run;
}

// One number as JUCE reads it: an integer part, which its parser adds up in an int64 before it looks
// for a fraction or an exponent, then (through CharacterFunctions::readDoubleValue) an optional
// fraction, whose digits beyond the 18th are dropped, and an optional exponent, added up in an int
// together with one per integer digit beyond the 18th.
JsonHazard readNumber (Text& p) noexcept
{
    const auto integer = readDigits (p);
    constexpr auto int64Max = static_cast<std::uint64_t> (std::numeric_limits<std::int64_t>::max());
    if (integer.significant > 19 || integer.value > int64Max)
        return JsonHazard::integerOverflow;

    if (*p == '.')
    {
        ++p;
        (void) readDigits (p);
    }

    if (*p != 'e' && *p != 'E')
        return JsonHazard::none;

    ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    const auto exponent = readDigits (p);
    const auto droppedIntegerDigits = static_cast<std::uint64_t> (juce::jmax (0, integer.significant - 18));
    const auto intMax = static_cast<std::uint64_t> (std::numeric_limits<int>::max());
    const auto limit = negative ? intMax : intMax - droppedIntegerDigits;

    return exponent.significant > 19 || exponent.value > limit ? JsonHazard::exponentOverflow : JsonHazard::none;
}
} // namespace

JsonHazard findJsonHazard (const juce::String& json, int maxDepth) noexcept
{
    int depth = 0;
    juce::juce_wchar previous = 0; // the last character outside strings that is not white space

    for (auto p = json.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = *p;

        if (c == '"' || c == '\'')
        {
            // Where a name may stand (after '{' or ','; empty strings in arrays are refused too).
            if (c == '"' && *(p + 1) == '"' && (previous == '{' || previous == ','))
                return JsonHazard::emptyName;

            p = skipString (p);
        }
        else if (c == '{' || c == '[')
        {
            if (++depth > maxDepth)
                return JsonHazard::tooDeep;
            ++p;
        }
        else if (c == '}' || c == ']')
        {
            // Never below zero, so that stray closing brackets cannot hide deeper opening ones.
            if (depth > 0)
                --depth;
            ++p;
        }
        else if (c == '-')
        {
            p = (p + 1).findEndOfWhitespace();
            if (! isDigit (*p))
                return JsonHazard::signWithoutDigit;
        }
        else if (isDigit (c))
        {
            if (const auto hazard = readNumber (p); hazard != JsonHazard::none)
                return hazard;
        }
        else
        {
            ++p;
        }

        if (! juce::CharacterFunctions::isWhitespace (c))
            previous = c;
    }

    return JsonHazard::none;
}

std::optional<juce::String> replyText (const char* bytes, std::size_t size)
{
    if (bytes == nullptr || size == 0 || size > static_cast<std::size_t> (std::numeric_limits<int>::max())
        || ! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (size)))
        return std::nullopt;

    return juce::String::fromUTF8 (bytes, static_cast<int> (size));
}

bool isPlainVersion (const juce::String& version)
{
    if (version.isEmpty() || version.length() > maxVersionLength)
        return false;

    for (auto p = version.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= 0x20 || *p >= 0x7f)
            return false;

    return true;
}

namespace
{
// Only real strings count: JUCE turns an object or array into text such as "Object 0x…".
juce::String stringMember (const juce::var& object, const char* name)
{
    const auto& value = object[name];
    return value.isString() ? value.toString().trim() : juce::String();
}

juce::String plainVersionMember (const juce::var& object, const char* name)
{
    const auto text = stringMember (object, name);
    return isPlainVersion (text) ? text : juce::String();
}

juce::String safeAddressMember (const juce::var& object, const char* name)
{
    const auto text = stringMember (object, name);
    return isSafeWebAddress (text) ? text : juce::String();
}

bool isDigits (const juce::String& text) { return text.isNotEmpty() && text.containsOnly ("0123456789"); }

// Compares digit strings without converting them, so "99999999999999999999" cannot overflow.
int compareDigitStrings (const juce::String& a, const juce::String& b)
{
    auto significant = [] (const juce::String& digits)
    {
        const auto firstNonZero = digits.indexOfAnyOf ("123456789");
        return firstNonZero < 0 ? juce::String() : digits.substring (firstNonZero);
    };

    const auto x = significant (a);
    const auto y = significant (b);

    if (x.length() != y.length())
        return x.length() < y.length() ? -1 : 1;

    return x.compare (y);
}
} // namespace

ReplyFields readReply (const juce::String& body, const juce::String& platform)
{
    if (findJsonHazard (body, maxReplyNesting) != JsonHazard::none)
        return {};

    const auto reply = juce::JSON::parse (body);
    if (reply.getDynamicObject() == nullptr)
        return {};

    ReplyFields fields;
    fields.latest = plainVersionMember (reply, "latest");
    if (fields.latest.isEmpty())
        fields.latest = plainVersionMember (reply, (platform + "Version").toRawUTF8());
    if (fields.latest.isEmpty())
        fields.latest = plainVersionMember (reply, "version");

    fields.page = safeAddressMember (reply, "page");

    const auto& download = reply["download"];
    if (download.getDynamicObject() != nullptr)
        fields.download = safeAddressMember (download, platform.toRawUTF8());

    return fields;
}

bool isNewerVersion (const juce::String& latest, const juce::String& current)
{
    if (latest.isEmpty() || current.isEmpty())
        return false;

    const auto newer = juce::StringArray::fromTokens (latest.trim(), ".", "");
    const auto running = juce::StringArray::fromTokens (current.trim(), ".", "");

    for (int i = 0; i < juce::jmax (newer.size(), running.size()); ++i)
    {
        const auto a = i < newer.size() ? newer[i].trim() : juce::String ("0");
        const auto b = i < running.size() ? running[i].trim() : juce::String ("0");

        const auto order = isDigits (a) && isDigits (b) ? compareDigitStrings (a, b) : a.compare (b);
        if (order != 0)
            return order > 0;
    }

    return false;
}
} // namespace tarnel::detail
