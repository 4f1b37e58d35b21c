/*
 * Decides which web addresses may be kept or requested, and turns redirect targets into absolute
 * addresses. Both checks test length and characters first, then split the text and judge its
 * scheme and host. Resolving a redirect approves nothing, so its result must go through the
 * request check. Nothing here keeps state between calls.
 */
#include "updates/WebAddress.h"

#include <optional>

namespace tarnel::detail
{
namespace
{
struct SplitAddress
{
    juce::String scheme;    // lower case
    juce::String authority; // host with its port, as written
    juce::String host;      // lower case, IPv6 without brackets
    juce::String rest;      // path, query and fragment, possibly empty
};

bool isShellSafeCharacter (juce::juce_wchar c) noexcept
{
    // Control characters: ASCII below 0x20, DEL, and the C1 range 0x80 to 0x9f.
    if (c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f))
        return false;

    switch (c)
    {
        case ' ':
        case '"':
        case '\'':
        case '`':
        case '$':
        case '\\':
            return false;
        default:
            return true;
    }
}

bool hasOnlyShellSafeCharacters (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isShellSafeCharacter (*p))
            return false;

    return true;
}

std::optional<SplitAddress> split (const juce::String& address)
{
    const auto schemeEnd = address.indexOf ("://");
    // -1 means no "://" at all, 0 an empty scheme; both are refused.
    if (schemeEnd <= 0)
        return std::nullopt;

    SplitAddress parts;
    parts.scheme = address.substring (0, schemeEnd).toLowerCase();
    const auto afterScheme = address.substring (schemeEnd + 3);
    const auto authorityEnd = afterScheme.indexOfAnyOf ("/?#");
    parts.authority = authorityEnd < 0 ? afterScheme : afterScheme.substring (0, authorityEnd);
    parts.rest = authorityEnd < 0 ? juce::String() : afterScheme.substring (authorityEnd);

    // "https://good.example@evil.example/" reaches evil.example: user information is never legitimate here.
    if (parts.authority.isEmpty() || parts.authority.containsChar ('@'))
        return std::nullopt;

    // An IPv6 host contains colons itself, so it is cut at the bracket, not at the first colon:
    // "[::1]:8080" gives "::1".
    if (parts.authority.startsWithChar ('['))
    {
        const auto close = parts.authority.indexOfChar (']');
        if (close < 0)
            return std::nullopt;
        parts.host = parts.authority.substring (1, close);
    }
    else
    {
        parts.host = parts.authority.upToFirstOccurrenceOf (":", false, false);
    }

    parts.host = parts.host.toLowerCase();
    if (parts.host.isEmpty())
        return std::nullopt;

    return parts;
}

bool isWellFormed (const juce::String& address)
{
    // An empty text passes here and is refused later by split, which finds no "://".
    return address.length() <= maxWebAddressLength && hasOnlyShellSafeCharacters (address);
}

bool isLoopbackHost (const juce::String& host) { return host == "127.0.0.1" || host == "::1" || host == "localhost"; }
} // namespace

bool isSafeWebAddress (const juce::String& address)
{
    if (! isWellFormed (address))
        return false;

    const auto parts = split (address);
    return parts.has_value() && parts->scheme == "https";
}

bool isAllowedRequestAddress (const juce::String& address, bool allowPlainHttpToLoopback)
{
    if (! isWellFormed (address))
        return false;

    const auto parts = split (address);
    if (! parts.has_value())
        return false;

    if (parts->scheme == "https")
        return true;

    return allowPlainHttpToLoopback && parts->scheme == "http" && isLoopbackHost (parts->host);
}

juce::String resolveRedirect (const juce::String& currentAddress, const juce::String& location)
{
    const auto target = location.trim();
    const auto lower = target.toLowerCase();

    // Only the comparison uses the lower-case copy; the target keeps its case, since paths can be
    // case-sensitive.
    if (lower.startsWith ("https://") || lower.startsWith ("http://"))
        return target;

    // "//host/path" would switch hosts while looking like a path.
    if (! target.startsWithChar ('/') || target.startsWith ("//"))
        return {};

    const auto current = split (currentAddress);
    if (! current.has_value())
        return {};

    return current->scheme + "://" + current->authority + target;
}
} // namespace tarnel::detail
