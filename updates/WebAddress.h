#pragma once

#include <juce_core/juce_core.h>

namespace tarnel::detail
{
/** Longest web address the checker stores or requests; real download links are far shorter. */
inline constexpr int maxWebAddressLength = 2048;

/** True for an "https://" address with a host, at most maxWebAddressLength characters, and no quote,
    backquote, dollar, backslash, space or control character.
    Addresses from the update service are later opened, and on Linux JUCE opens a URL through
    /bin/sh -c, so anything a shell could act on is refused rather than escaped. Any thread. */
[[nodiscard]] bool isSafeWebAddress (const juce::String& address);

/** True when the checker may send its request to this address: a safe "https://" address, or, only
    when allowPlainHttpToLoopback is set (the tests' local server), "http://" to 127.0.0.1, ::1 or
    localhost. An address with user information ("user@host") is refused. Any thread. */
[[nodiscard]] bool isAllowedRequestAddress (const juce::String& address, bool allowPlainHttpToLoopback);

/** The absolute address a redirect's Location header points at, seen from currentAddress: an absolute
    "http(s)://" location as it is, a path beginning with a single "/" on the current scheme, host and
    port. Empty for anything else (relative paths, other schemes, an unparsable current address).
    The result still has to pass isAllowedRequestAddress. */
[[nodiscard]] juce::String resolveRedirect (const juce::String& currentAddress, const juce::String& location);
} // namespace tarnel::detail
