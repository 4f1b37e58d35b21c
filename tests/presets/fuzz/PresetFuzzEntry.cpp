/*
 * Turns raw fuzz bytes into a preset text and runs the readers, the writer and the text helpers on
 * it, looking for a broken promise. The first byte is taken off as the mode, and the rest passes
 * unchanged or with a new end line to three independent checks. Each check returns an empty string
 * when its promises hold, otherwise a description. Refusing an input is a normal outcome, so
 * arbitrary bytes do not count as a problem by themselves.
 */
#include "fuzz/PresetFuzzEntry.h"

#include "presets/PresetNames.h"
#include "presets/PresetText.h"
#include "presets/PresetTokens.h"

#include <cstring>

namespace tarnel::test
{
namespace
{
using namespace tarnel::presets;

bool isEmpty (const PresetData& p)
{
    return p.product.empty() && p.name.empty() && p.params.empty() && p.extras.empty();
}

// Compares the bytes, not the numbers: a NaN equals itself when its bits survive, and 0.0f differs
// from -0.0f. With == a preset holding a NaN would never count as read back identically.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

bool samePreset (const PresetData& a, const PresetData& b)
{
    if (a.product != b.product || a.name != b.name || a.params.size() != b.params.size()
        || a.extras.size() != b.extras.size())
        return false;
    for (std::size_t i = 0; i < a.params.size(); ++i)
        if (a.params[i].id != b.params[i].id || ! sameBits (a.params[i].value, b.params[i].value))
            return false;
    for (std::size_t i = 0; i < a.extras.size(); ++i)
        if (a.extras[i].key != b.extras[i].key || a.extras[i].value != b.extras[i].value)
            return false;
    return true;
}

std::string checkReaders (const std::string& text)
{
    PresetData parsed;
    // Leaves something to clear: a refusal that merely left the output alone would show up as
    // "stale".
    parsed.name = "stale";
    const auto status = parsePresetText (text, "Prm1", parsed);
    if (! status.isOk())
        return ! isEmpty (parsed)       ? "refused input left output"
               : status.message.empty() ? "refusal without message"
                                        : "";

    std::string written;
    const auto writeStatus = writePresetText (parsed, written);
    if (! writeStatus.isOk())
    {
        // A file near 1 MiB may fit the reader's limit but not the writer's 32-byte reserve.
        return writeStatus.code == 7 && text.size() > 1048544
                   ? ""
                   : "accepted preset does not write back: " + writeStatus.message;
    }

    PresetData again;
    if (! parsePresetText (written, "Prm1", again).isOk() || ! samePreset (parsed, again))
        return "accepted preset does not read back identically";
    return {};
}

std::string checkHeader (const std::string& text)
{
    std::size_t position = 0;
    std::string product, name;
    // The header reader sees at most the first 4096 bytes, so its position is checked against this
    // piece, not the whole text.
    const auto head = text.substr (0, 4096);
    if (readPresetHeader (head, position, product, name).isOk())
        if (position > head.size() || ! isProductCodeToken (product))
            return "header reader accepted a bad header";
    return {};
}

std::string checkNameAndEscapes (const std::string& text)
{
    std::string trimmed;
    if (validatePresetName (text, trimmed).isOk())
    {
        const auto stem = presetFileStem (trimmed);
        if (stem.empty() || stem.size() > 96 || stem == "." || stem == ".." || stem.front() == '.'
            || stem.find_first_of ("/\\") != std::string::npos)
            return "unsafe file stem";
    }

    // Text that does not unescape is no problem. The round trip starts from the decoded form,
    // because one value may have several escaped spellings.
    std::string decoded;
    if (unescapeExtraValue (text, decoded))
    {
        std::string roundTrip;
        if (! unescapeExtraValue (escapeExtraValue (decoded), roundTrip) || roundTrip != decoded)
            return "escape does not round-trip";
    }
    return {};
}
} // namespace

std::string presetTextFromFuzzInput (const std::uint8_t* data, std::size_t size)
{
    // An empty input has no mode byte, so data is not read at all.
    if (size == 0)
        return {};

    std::string text (reinterpret_cast<const char*> (data + 1), size - 1);
    if ((data[0] & 1u) == 0)
        return text;

    // Cuts after the newline, which stays in the hashed body: "a\nend x\n" gives the body "a\n".
    // Text without an end line is hashed whole, with a newline added if it lacks one.
    const auto endLine = text.rfind ("\nend ");
    std::string body = endLine == std::string::npos ? text : text.substr (0, endLine + 1);
    if (! body.empty() && body.back() != '\n')
        body += '\n';
    return body + "end " + toHex (presetHash (body), 16) + "\n";
}

std::string checkPresetFuzzInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = presetTextFromFuzzInput (data, size);
    // All three checks run before the loop starts; the order in the list only decides which
    // problem is reported.
    for (const auto& problem : { checkReaders (text), checkHeader (text), checkNameAndEscapes (text) })
        if (! problem.empty())
            return problem;
    return {};
}
} // namespace tarnel::test
