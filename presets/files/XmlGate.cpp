/*
 * Scans XML text without building a tree and returns ok or the first reason to refuse it. A
 * Scanner settles size, UTF-8 and control bytes first, then walks the tags with one cursor, `pos`,
 * that its helpers move forward. Attribute values and text runs are decoded into the shared
 * `value`, so the number check sees them with references already replaced. What passes is narrower
 * than XML: no DOCTYPE, no processing instructions, and no comments or CDATA inside the root.
 */
#include "presets/files/XmlGate.h"

#include "presets/files/Utf8.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace tarnel::files
{
namespace
{
bool isXmlSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// XML 1.0's NameStartChar and NameChar. JUCE's parser takes digits, '.' and '-' first too, and its writer
// asserts on such a name and writes it back, into a document no XML reader accepts.
bool isNameStartChar (char32_t c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6)
           || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
           || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
           || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
           || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar (char32_t c) noexcept
{
    return isNameStartChar (c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7
           || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Whitespace as JUCE's number readers skip it: ASCII, or iswspace in whatever locale the host set.
bool isNumberSpace (char32_t c) noexcept
{
    // 9 to 13 includes vertical tab and form feed; run() refuses raw ones, but "&#11;" still
    // decodes to one.
    return c == ' ' || (c >= 9 && c <= 13) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
           || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

// The leading number of a value, as CharacterFunctions::getIntValue and readDoubleValue see it.
bool leadingNumberIsSafe (std::string_view value) noexcept
{
    // Each value is tested as if it were a number, since nothing here knows which ones will be
    // read that way. "abc" passes for having no number, while "-2147483648 Hz" is refused for its
    // start.
    std::size_t i = 0;
    for (char32_t c = 0; i < value.size();)
    {
        const auto length = decodeUtf8 (value, i, c);
        if (length == 0 || ! isNumberSpace (c))
            break;
        i += length;
    }

    // With a minus, a value whose low 32 bits are 0x80000000 is refused below: -2147483648 and
    // -6442450944 (0x180000000) fail, 2147483648 passes. A '+' is just stepped over.
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';

    // Leading zeros are skipped and left out of the digit count, so twenty zeros and a 7 is still
    // 7.
    bool anyDigit = false;
    while (i < value.size() && value[i] == '0')
    {
        anyDigit = true;
        ++i;
    }

    // Nineteen digits make at most 9999999999999999999, below 2^64, so `magnitude` cannot wrap and
    // the comparison with INT64_MAX is exact.
    std::uint64_t magnitude = 0;
    int significant = 0;
    for (; i < value.size() && isDigit (value[i]); ++i)
    {
        anyDigit = true;
        if (++significant > 19)
            return false; // 64-bit readers would wrap
        magnitude = magnitude * 10 + static_cast<std::uint64_t> (value[i] - '0');
    }

    if (magnitude > static_cast<std::uint64_t> (INT64_MAX))
        return false;
    // JUCE negates the value after casting it: a wrap onto INT_MIN is signed overflow.
    if (negative && (magnitude & 0xffffffffu) == 0x80000000u)
        return false;

    // Fraction digits have no limit; they matter only as proof that a number has begun, so ".5e3"
    // has an exponent to check and "e3" has not.
    if (i < value.size() && value[i] == '.')
        for (++i; i < value.size() && isDigit (value[i]); ++i)
            anyDigit = true;

    if (anyDigit && i < value.size() && (value[i] == 'e' || value[i] == 'E'))
    {
        ++i;
        if (i < value.size() && (value[i] == '-' || value[i] == '+'))
            ++i;
        // Zeros are skipped again, then nine digits give at most 999999999, which fits an int:
        // "1e0000000012" passes, "1e1234567890" does not.
        while (i < value.size() && value[i] == '0')
            ++i;
        int exponentDigits = 0;
        for (; i < value.size() && isDigit (value[i]); ++i)
            if (++exponentDigits > 9)
                return false; // readDoubleValue accumulates the exponent in an int
    }
    return true;
}

// What a numeric reference may stand for: not NUL, not a surrogate, nothing past U+10FFFF. This is
// wider than the raw byte test in run(): "&#1;" passes, a raw byte 1 does not.
bool isAllowedCodePoint (std::uint32_t c) noexcept { return c >= 1 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Expects a code point that passed isAllowedCodePoint; a surrogate would come out as invalid
// UTF-8. Each byte after the first carries six bits: 0xE9 becomes 0xC3 0xA9.
void appendUtf8 (std::string& out, std::uint32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char> (c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char> (0xC0 | (c >> 6));
        out += static_cast<char> (0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char> (0xE0 | (c >> 12));
        out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char> (0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char> (0xF0 | (c >> 18));
        out += static_cast<char> (0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char> (0x80 | (c & 0x3F));
    }
}

// Good for one run, because `pos` is never reset. It is a byte offset into `text`, and each
// parsing step leaves it just past what it accepted.
class Scanner
{
public:
    Scanner (std::string_view t, const XmlLimits& l) : text (t), limits (l) {}

    XmlVerdict run()
    {
        if (text.size() > limits.maxBytes)
            return XmlVerdict::tooLarge;
        if (! isValidUtf8 (text))
            return XmlVerdict::notUtf8;
        // Control bytes are valid UTF-8 but share its verdict. After this loop the text holds no
        // NUL byte.
        for (const char c : text)
            if (static_cast<unsigned char> (c) < 0x20 && ! isXmlSpace (c))
                return XmlVerdict::notUtf8;

        if (startsWith ("\xEF\xBB\xBF"))
            pos += 3;

        // The next character tells the declaration from a longer name: "<?xml-stylesheet" is left
        // for skipMisc() to refuse. A declaration counts only at the very start or right after a
        // byte order mark.
        if (startsWith ("<?xml") && pos + 5 < text.size() && (isXmlSpace (text[pos + 5]) || text[pos + 5] == '?'))
        {
            // The angle bracket test stops an unclosed declaration from swallowing tags up to some
            // later "?>".
            const auto end = text.find ("?>", pos);
            if (end == std::string_view::npos
                || text.substr (pos + 2, end - pos - 2).find_first_of ("<>") != std::string_view::npos)
                return XmlVerdict::malformed;
            pos = end + 2;
        }

        if (const auto v = skipMisc(); v != XmlVerdict::ok)
            return v;
        if (pos >= text.size() || text[pos] != '<')
            return XmlVerdict::malformed;

        if (const auto v = element(); v != XmlVerdict::ok)
            return v;

        if (const auto v = skipMisc(); v != XmlVerdict::ok)
            return v;
        return pos == text.size() ? XmlVerdict::ok : XmlVerdict::malformed;
    }

private:
    bool startsWith (std::string_view prefix) const noexcept { return text.substr (pos, prefix.size()) == prefix; }

    void skipSpace() noexcept
    {
        while (pos < text.size() && isXmlSpace (text[pos]))
            ++pos;
    }

    // Whitespace and comments before and after the root element.
    XmlVerdict skipMisc()
    {
        for (;;)
        {
            skipSpace();
            if (startsWith ("<!--"))
            {
                // Searching from four bytes on keeps "<!-->" from closing itself with its own
                // dashes.
                const auto end = text.find ("-->", pos + 4);
                if (end == std::string_view::npos)
                    return XmlVerdict::malformed;
                pos = end + 3;
            }
            else if (startsWith ("<!DOCTYPE") || startsWith ("<!doctype"))
                return XmlVerdict::doctype;
            else if (startsWith ("<!"))
                return XmlVerdict::malformed;
            else if (startsWith ("<?"))
                return XmlVerdict::processingInstruction;
            else
                return XmlVerdict::ok;
        }
    }

    // An XML name; false when none starts here. The name ends before the first character that cannot be
    // in one, where the caller then finds what follows a name or refuses the document.
    bool name (std::string_view& out) noexcept
    {
        const auto start = pos;
        while (pos < text.size())
        {
            char32_t c = 0;
            const auto length = decodeUtf8 (text, pos, c); // the text is valid UTF-8 by now
            if (length == 0 || ! (pos == start ? isNameStartChar (c) : isNameChar (c)))
                break;
            pos += length;
        }
        // `out` points into `text` and is no copy, so the names kept in the open-element list and
        // the attribute set stay valid as long as the text does.
        out = text.substr (start, pos - start);
        return ! out.empty();
    }

    // One reference after '&', decoded into `out`.
    XmlVerdict reference (std::string& out)
    {
        // `pos` is on the '&'. At most 11 characters fit before the ';', and only the five
        // predefined names and numeric forms pass, so entities a document defines itself are never
        // expanded.
        const auto end = text.find (';', pos);
        if (end == std::string_view::npos || end - pos > 12)
            return XmlVerdict::entity;
        const auto body = text.substr (pos + 1, end - pos - 1);
        pos = end + 1;

        if (body == "amp")
            out += '&';
        else if (body == "lt")
            out += '<';
        else if (body == "gt")
            out += '>';
        else if (body == "quot")
            out += '"';
        else if (body == "apos")
            out += '\'';
        else if (body.size() >= 2 && body[0] == '#')
        {
            const bool hex = body[1] == 'x' || body[1] == 'X';
            const auto digits = body.substr (hex ? 2 : 1);
            // The digit limits keep `code` from overflowing: at most 0xFFFFFF or 9999999, leading
            // zeros counted. For "&#x41;" the digits "41" give 4 * 16 + 1 = 65, an 'A'.
            if (digits.empty() || digits.size() > (hex ? 6u : 7u))
                return XmlVerdict::entity;
            std::uint32_t code = 0;
            for (const char c : digits)
            {
                std::uint32_t d = 0;
                if (isDigit (c))
                    d = static_cast<std::uint32_t> (c - '0');
                else if (hex && c >= 'a' && c <= 'f')
                    d = static_cast<std::uint32_t> (c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F')
                    d = static_cast<std::uint32_t> (c - 'A' + 10);
                else
                    return XmlVerdict::entity;
                code = code * (hex ? 16u : 10u) + d;
            }
            if (! isAllowedCodePoint (code))
                return XmlVerdict::entity;
            appendUtf8 (out, code);
        }
        else
            return XmlVerdict::entity;
        return XmlVerdict::ok;
    }

    // Starts just past the opening quote; the other kind of quote is ordinary content. The number
    // check runs on the decoded bytes, so "&#45;2147483648" is caught as -2147483648.
    XmlVerdict attributeValue (char quote)
    {
        value.clear();
        while (pos < text.size() && text[pos] != quote)
        {
            const auto c = text[pos];
            if (c == '<')
                return XmlVerdict::malformed;
            if (c == '&')
            {
                if (const auto v = reference (value); v != XmlVerdict::ok)
                    return v;
                continue;
            }
            value += c;
            ++pos;
        }
        if (pos >= text.size())
            return XmlVerdict::malformed;
        ++pos;
        return leadingNumberIsSafe (value) ? XmlVerdict::ok : XmlVerdict::number;
    }

    // A start tag after '<'; leaves `selfClosed` set for "/>".
    XmlVerdict startTag (std::string_view& tag, bool& selfClosed)
    {
        if (! name (tag))
            return XmlVerdict::malformed;

        attributes.clear();
        for (;;)
        {
            // `before` reveals a missing space: in a="1"b="2" the cursor has not moved when b is
            // reached, so the tag is refused. The tag's end is tested first and needs no space.
            const auto before = pos;
            skipSpace();
            if (startsWith ("/>"))
            {
                pos += 2;
                selfClosed = true;
                return XmlVerdict::ok;
            }
            if (startsWith (">"))
            {
                ++pos;
                selfClosed = false;
                return XmlVerdict::ok;
            }
            std::string_view attribute;
            if (pos == before || ! name (attribute))
                return XmlVerdict::malformed;
            if (! attributes.insert (attribute).second)
                return XmlVerdict::malformed; // JUCE would keep one value and write back the other
            skipSpace();
            if (! startsWith ("="))
                return XmlVerdict::malformed;
            ++pos;
            skipSpace();
            if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\''))
                return XmlVerdict::malformed;
            const auto quote = text[pos++];
            if (const auto v = attributeValue (quote); v != XmlVerdict::ok)
                return v;
        }
    }

    // Judges one decoded run of text between two tags. White space alone passes even where text is
    // not allowed, which lets indented documents through; a no-break space counts as text.
    XmlVerdict finishText()
    {
        if (value.find_first_not_of (" \t\n\r") == std::string::npos)
            return XmlVerdict::ok;
        if (! limits.allowText)
            return XmlVerdict::text;
        return leadingNumberIsSafe (value) ? XmlVerdict::ok : XmlVerdict::number;
    }

    // The root element and everything inside it, without recursion.
    XmlVerdict element()
    {
        // Names of the elements still open, outermost first, so nesting costs heap and not call
        // stack. In <a><b/></a>, a is pushed, b is not, and </a> pops a, which empties the list
        // and ends the root.
        std::vector<std::string_view> open;
        ++pos; // '<'
        for (;;)
        {
            std::string_view tag;
            bool selfClosed = false;
            if (const auto v = startTag (tag, selfClosed); v != XmlVerdict::ok)
                return v;
            if (! selfClosed)
            {
                // The new element counts itself, and a self-closed one counts the same: with
                // maxDepth 1 a lone root passes and any child is too deep.
                if (static_cast<int> (open.size()) + 1 > limits.maxDepth)
                    return XmlVerdict::tooDeep;
                open.push_back (tag);
            }
            else if (static_cast<int> (open.size()) + 1 > limits.maxDepth)
                return XmlVerdict::tooDeep;

            // Content until the next start tag, or until the root closes.
            for (;;)
            {
                if (open.empty())
                    return XmlVerdict::ok;

                value.clear();
                while (pos < text.size() && text[pos] != '<')
                {
                    if (text[pos] == '&')
                    {
                        if (const auto v = reference (value); v != XmlVerdict::ok)
                            return v;
                        continue;
                    }
                    value += text[pos++];
                }
                if (pos >= text.size())
                    return XmlVerdict::malformed;
                if (const auto v = finishText(); v != XmlVerdict::ok)
                    return v;

                if (startsWith ("</"))
                {
                    pos += 2;
                    std::string_view closing;
                    if (! name (closing) || closing != open.back())
                        return XmlVerdict::malformed;
                    skipSpace();
                    if (! startsWith (">"))
                        return XmlVerdict::malformed;
                    ++pos;
                    open.pop_back();
                    continue;
                }
                if (startsWith ("<?"))
                    return XmlVerdict::processingInstruction;
                if (startsWith ("<!DOCTYPE") || startsWith ("<!doctype"))
                    return XmlVerdict::doctype;
                if (startsWith ("<!"))
                    return XmlVerdict::malformed; // JUCE never writes comments or CDATA here
                // Steps over the '<' so that startTag() begins on the name, as it did for the
                // root.
                ++pos;
                break; // a child element
            }
        }
    }

    std::string_view text;
    const XmlLimits& limits;
    std::size_t pos = 0;
    // Scratch buffer shared by attribute values and text runs; each use clears it first and checks
    // it before the next overwrites it.
    std::string value;
    std::unordered_set<std::string_view> attributes;
};
} // namespace

XmlVerdict checkOutsideXml (std::string_view text, const XmlLimits& limits) { return Scanner (text, limits).run(); }

const char* toString (XmlVerdict verdict) noexcept
{
    // Without a default label a compiler can warn when a new verdict lacks a case; the last return
    // covers values outside the enumeration.
    switch (verdict)
    {
        case XmlVerdict::ok:
            return "ok";
        case XmlVerdict::tooLarge:
            return "too large";
        case XmlVerdict::notUtf8:
            return "not UTF-8";
        case XmlVerdict::tooDeep:
            return "too deep";
        case XmlVerdict::doctype:
            return "DOCTYPE";
        case XmlVerdict::entity:
            return "entity";
        case XmlVerdict::processingInstruction:
            return "processing instruction";
        case XmlVerdict::number:
            return "number";
        case XmlVerdict::text:
            return "text";
        case XmlVerdict::malformed:
            return "malformed";
    }
    return "unknown";
}
} // namespace tarnel::files
