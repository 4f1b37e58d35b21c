#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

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

/** What makes a text unsafe to give to JUCE 7.0.5's JSON parser. */
enum class JsonHazard
{
    none,
    /** Objects and arrays nested deeper than allowed: the parser recurses once per level. */
    tooDeep,
    /** A '-' not followed (after white space) by a digit: the parser takes whatever comes next as the
        number's first digit, a quote or bracket (so it no longer sees what the text says) or the text's
        terminator (and then reads past the end). */
    signWithoutDigit,
    /** An integer part above 2^63 - 1: the parser adds up the digits before any '.' or exponent in a
        signed 64-bit integer. */
    integerOverflow,
    /** An exponent outside the range of int, in which the parser adds up the exponent's digits. */
    exponentOverflow,
    /** An empty property name: JUCE asserts on the empty identifier before it refuses the text. An
        empty string after a comma in an array counts too. */
    emptyName,
};

/** Looks for the first hazard in a JSON text, reading it once, without parsing it, the way JUCE's
    parser reads it: strings in double or single quotes with backslash escapes, brackets inside them
    not counted, and numbers as the parser accumulates them. Any thread. */
[[nodiscard]] JsonHazard findJsonHazard (const juce::String& json, int maxDepth) noexcept;

/** The text of a reply body of size bytes: nothing when it is empty or not UTF-8, which JUCE's
    strings would read past the end of. */
[[nodiscard]] std::optional<juce::String> replyText (const char* bytes, std::size_t size);

/** True for a trimmed text of 1 to maxVersionLength printable ASCII characters without spaces. */
[[nodiscard]] bool isPlainVersion (const juce::String& version);

/** The fields of one reply the checker keeps, already checked: a plain version and safe https
    addresses, or empty texts where a field was absent, not a string, or unsafe. */
struct ReplyFields
{
    juce::String latest, page, download;
};

/** Reads a reply body of the update service for the given platform token. A body that is not a JSON
    object, holds a hazard for JUCE's parser, or names no plain version gives an empty latest. Any
    thread. */
[[nodiscard]] ReplyFields readReply (const juce::String& body, const juce::String& platform);

/** True when latest names a newer version than current. Both are split at "."; missing parts count
    as "0"; parts made of digits compare by value (as digit strings, so any length works), other
    parts byte by byte. Empty texts never count as newer. */
[[nodiscard]] bool isNewerVersion (const juce::String& latest, const juce::String& current);
} // namespace tarnel::detail
