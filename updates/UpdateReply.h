#pragma once

#include <juce_core/juce_core.h>

namespace tarnel::detail
{
/** The platform's name towards the update service: "win", "mac", or "linux" on Linux, so that a Linux
    build is never offered another system's download. */
[[nodiscard]] const char* platformToken() noexcept;

/** Deepest nesting of objects and arrays a reply may have. JUCE's JSON parser recurses once per
    level with no limit of its own, so deeper replies are refused before they reach it. */
inline constexpr int maxReplyNesting = 32;

/** Longest text accepted as a version number. */
inline constexpr int maxVersionLength = 32;

/** True when the JSON text nests objects and arrays more than maxDepth levels deep. Brackets inside
    strings do not count. Reads the text once, without parsing it. */
[[nodiscard]] bool isNestedDeeperThan (const juce::String& json, int maxDepth) noexcept;

/** True for a trimmed text of 1 to maxVersionLength printable ASCII characters without spaces. */
[[nodiscard]] bool isPlainVersion (const juce::String& version);

/** The fields of one reply the checker keeps, already checked: a plain version and safe https
    addresses, or empty texts where a field was absent, not a string, or unsafe. */
struct ReplyFields
{
    juce::String latest, page, download;
};

/** Reads a reply body of the update service for the given platform token. A body that is not a JSON
    object, nests too deep, or names no plain version gives an empty latest. Any thread. */
[[nodiscard]] ReplyFields readReply (const juce::String& body, const juce::String& platform);

/** True when latest names a newer version than current. Both are split at "."; missing parts count
    as "0"; parts made of digits compare by value (as digit strings, so any length works), other
    parts byte by byte. Empty texts never count as newer. */
[[nodiscard]] bool isNewerVersion (const juce::String& latest, const juce::String& current);
} // namespace tarnel::detail
