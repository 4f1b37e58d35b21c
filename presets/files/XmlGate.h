#pragma once

#include <cstddef>
#include <string_view>

namespace tarnel::files
{
/** What an outside XML text may hold before JUCE's XML parser is allowed to see it. */
struct XmlLimits
{
    std::size_t maxBytes = 1 << 20;
    int maxDepth = 16;      ///< the root element is depth 1
    bool allowText = false; ///< character data other than whitespace between elements
};

enum class XmlVerdict
{
    ok,
    tooLarge,
    notUtf8, ///< invalid UTF-8, a NUL, or a raw control character other than tab, LF, CR
    tooDeep,
    doctype,               ///< any <!DOCTYPE>: its entities and external files are never read
    entity,                ///< a reference other than the five predefined ones or a valid character reference
    processingInstruction, ///< any <? ?> other than the XML declaration at the very start
    number,                ///< a value whose leading number JUCE's readers would overflow on
    text,                  ///< character data where limits.allowText is false
    malformed              ///< anything else JUCE's writer never produces: a comment or CDATA inside the root,
                           ///< unbalanced or mismatched tags, a repeated attribute, a stray '<' or '&', an
                           ///< element or attribute name that is not an XML 1.0 Name
};

/** Checks an outside XML document strictly enough that JUCE 7.0.5's XML parser and number readers are
    safe on it, while accepting everything juce::XmlElement's writer produces from valid names (any
    Unicode in values, control characters as character references, the five escapes, the XML
    declaration). Element and attribute names must be XML 1.0 Names, as JUCE's writer asserts they are:
    JUCE's parser reads "1a", ".b" or "-x" as names, and a state holding one would be written back into
    a document that does not load again.

    Numbers: every attribute value and text run is looked at as JUCE's getIntValue, getLargeIntValue and
    getDoubleValue read it (whitespace, a sign, digits, a fraction, an exponent). Its integer part must
    fit a signed 64-bit value (never wrapping; a negative value must not wrap a 32-bit reader onto
    INT_MIN, which JUCE then negates), and an exponent may have at most 9 significant digits. Readers
    of 32-bit values must still read wide and range-check: "99999999999" passes.

    Runs in time linear in the text, without recursion; any thread. */
[[nodiscard]] XmlVerdict checkOutsideXml (std::string_view text, const XmlLimits& limits);

/** A short English name of the verdict, for test messages. */
[[nodiscard]] const char* toString (XmlVerdict verdict) noexcept;
} // namespace tarnel::files
