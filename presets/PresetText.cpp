#include "presets/PresetText.h"

#include "presets/PresetNames.h"
#include "presets/PresetTokens.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace tarnel::presets
{
namespace
{
constexpr std::string_view headerPrefix = "TARNEL-PRESET ";
// "end " is 4 bytes and the hash 16 hexadecimal digits, which makes 20 without the line feed.
constexpr std::size_t endLineBytes = 20;
// Room kept for the closing line when the file size is checked; that line takes 21 bytes with its
// line feed, so 32 is enough.
constexpr std::size_t endLineReserve = 32;

Status notAPreset() { return { StatusCode::badData, "This is not a Tarnel preset." }; }
Status damaged() { return { StatusCode::badData, "The preset file is damaged." }; }

// Uses memcpy because reading a float through an integer pointer is undefined behaviour. Storing
// the bits keeps the exact value across a save and load: 0.5f becomes 0x3F000000.
std::uint32_t floatBits (float value) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

float floatFromBits (std::uint32_t bits) noexcept
{
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

// An exponent field of all ones marks NaN and infinity: infinity is 0x7F800000 and matches, while
// 1.0f is 0x3F800000 and does not.
bool isNanOrInfinityBits (std::uint32_t bits) noexcept { return (bits & 0x7F800000u) == 0x7F800000u; }

/** The bytes up to the next line feed; false when no line feed follows. */
bool nextLine (std::string_view text, std::size_t& position, std::string_view& line) noexcept
{
    if (position > text.size())
        return false;
    const auto end = text.find ('\n', position);
    if (end == std::string_view::npos)
        return false;
    line = text.substr (position, end - position);
    // After the last line position equals text.size(); a further call then finds no line feed and
    // returns false.
    position = end + 1;
    return true;
}

bool isDecimal (std::string_view digits) noexcept
{
    if (digits.empty())
        return false;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::uint64_t decimalValue (std::string_view digits) noexcept
{
    std::uint64_t value = 0;
    for (const char c : digits)
        value = value * 10 + static_cast<std::uint64_t> (c - '0');
    return value;
}

bool startsWith (std::string_view text, std::string_view prefix) noexcept
{
    return text.size() >= prefix.size() && text.compare (0, prefix.size(), prefix) == 0;
}

/** A line "<keyword> <1 to 6 digits>" whose value is at most `maximum`. */
bool readCount (std::string_view text, std::size_t& position, std::string_view keyword, std::size_t maximum,
                std::size_t& count)
{
    std::string_view line;
    if (! nextLine (text, position, line) || ! startsWith (line, keyword))
        return false;
    const auto digits = line.substr (keyword.size());
    if (digits.size() > limits::maxCountDigits || ! isDecimal (digits))
        return false;
    const auto value = decimalValue (digits);
    if (value > maximum)
        return false;
    count = static_cast<std::size_t> (value);
    return true;
}

/** Splits "<prefix><token> <rest>" at the first space after the prefix. */
bool splitKeyedLine (std::string_view line, std::string_view prefix, std::string_view& token, std::string_view& rest)
{
    if (! startsWith (line, prefix))
        return false;
    // Only the first space splits, so rest may contain spaces or be empty; an extra with an empty
    // value is written as its key followed by a space.
    const auto space = line.find (' ', prefix.size());
    if (space == std::string_view::npos)
        return false;
    token = line.substr (prefix.size(), space - prefix.size());
    rest = line.substr (space + 1);
    return true;
}

bool readParams (std::string_view text, std::size_t& position, std::vector<ParamValue>& params)
{
    std::size_t count = 0;
    if (! readCount (text, position, "params ", limits::maxParams, count))
        return false;

    // The views point into text, not into the strings in params, so they stay valid while that
    // vector changes.
    std::unordered_set<std::string_view> seen;
    params.reserve (count);
    for (std::size_t i = 0; i < count; ++i)
    {
        std::string_view line, id, hex;
        std::uint64_t bits = 0;
        if (! nextLine (text, position, line) || ! splitKeyedLine (line, "p ", id, hex))
            return false;
        // parseHex takes 1 to 16 digits, so the width of 8 is checked separately; it also
        // guarantees that the value fits in 32 bits.
        if (! isParameterIdToken (id) || hex.size() != 8 || ! parseHex (hex, bits))
            return false;
        const auto bits32 = static_cast<std::uint32_t> (bits);
        if (isNanOrInfinityBits (bits32) || ! seen.insert (id).second)
            return false;
        params.push_back ({ std::string (id), floatFromBits (bits32) });
    }
    return true;
}

bool readExtras (std::string_view text, std::size_t& position, std::vector<Extra>& extras)
{
    std::size_t count = 0;
    if (! readCount (text, position, "extras ", limits::maxExtras, count))
        return false;

    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < count; ++i)
    {
        std::string_view line, key, escaped;
        std::string value;
        if (! nextLine (text, position, line) || ! splitKeyedLine (line, "x ", key, escaped))
            return false;
        if (! isExtraKeyToken (key) || ! unescapeExtraValue (escaped, value) || ! seen.insert (key).second)
            return false;
        extras.push_back ({ std::string (key), std::move (value) });
    }
    return true;
}

bool readEndLine (std::string_view text, std::size_t position)
{
    // Taken before nextLine moves position, so the hash covers everything up to and including the
    // line feed before the closing line, as in writePresetText.
    const auto hashed = text.substr (0, std::min (position, text.size()));
    std::string_view line;
    std::uint64_t stored = 0;
    if (! nextLine (text, position, line) || ! startsWith (line, "end ") || line.size() != endLineBytes)
        return false;
    // The hash does not cover bytes after the closing line, so they are refused by requiring
    // position to be at the end.
    if (! parseHex (line.substr (4), stored) || position != text.size())
        return false;
    return presetHash (hashed) == stored;
}
} // namespace

Status writePresetText (const PresetData& preset, std::string& text)
{
    text.clear();

    if (! isProductCodeToken (preset.product))
        return { StatusCode::badData, "Bad product code." };

    std::string trimmed;
    if (auto status = validatePresetName (preset.name, trimmed); ! status.isOk())
        return status;
    // readPresetHeader refuses a name that differs from its trimmed form, so such a file could not
    // be loaded again.
    if (trimmed != preset.name)
        return { StatusCode::invalidName, "The name must be trimmed before saving." };

    if (preset.params.size() > limits::maxParams || preset.extras.size() > limits::maxExtras)
        return { StatusCode::tooLarge, "Too many settings to save." };

    std::string out;
    out += std::string (headerPrefix) + std::to_string (presetFormatVersion) + "\n";
    out += "product " + preset.product + "\n";
    out += "name " + preset.name + "\n";
    out += "params " + std::to_string (preset.params.size()) + "\n";

    // A repeated id or key would be written happily but refused by every reader: the user would get a
    // successful save of a preset that can never be loaded.
    std::unordered_set<std::string_view> seenIds;
    for (const auto& param : preset.params)
    {
        const auto bits = floatBits (param.value);
        if (! isParameterIdToken (param.id) || isNanOrInfinityBits (bits) || ! seenIds.insert (param.id).second)
            return { StatusCode::badData, "A parameter could not be saved: " + param.id };
        out += "p " + param.id + " " + toHex (bits, 8) + "\n";
    }

    out += "extras " + std::to_string (preset.extras.size()) + "\n";
    std::unordered_set<std::string_view> seenKeys;
    for (const auto& extra : preset.extras)
    {
        // The size limit applies to the raw value. Escaping can make it up to four times longer,
        // which the check on the whole file below catches.
        if (! isExtraKeyToken (extra.key) || extra.value.size() > limits::maxExtraValueBytes
            || ! seenKeys.insert (extra.key).second)
            return { StatusCode::tooLarge, "An extra could not be saved: " + extra.key };
        out += "x " + extra.key + " " + escapeExtraValue (extra.value) + "\n";
    }

    if (out.size() + endLineReserve > limits::maxFileBytes)
        return { StatusCode::tooLarge, "The preset is too large to save." };

    out += "end " + toHex (presetHash (out), 16) + "\n";
    text = std::move (out);
    return Status::success();
}

Status readPresetHeader (std::string_view text, std::size_t& position, std::string& product, std::string& name)
{
    std::string_view line;
    if (! nextLine (text, position, line) || ! startsWith (line, headerPrefix) || line.size() < 15 || line.size() > 20)
        return notAPreset();
    const auto versionDigits = line.substr (headerPrefix.size());
    if (! isDecimal (versionDigits))
        return notAPreset();
    const auto version = decimalValue (versionDigits);
    if (version == 0)
        return notAPreset();
    if (version > static_cast<std::uint64_t> (presetFormatVersion))
        return { StatusCode::newerVersion, "This preset was saved by a newer version of the plugin." };

    if (! nextLine (text, position, line) || ! startsWith (line, "product ") || ! isProductCodeToken (line.substr (8)))
        return damaged();
    product = std::string (line.substr (8));

    std::string trimmed;
    if (! nextLine (text, position, line) || ! startsWith (line, "name "))
        return damaged();
    const std::string rawName (line.substr (5));
    if (! validatePresetName (rawName, trimmed).isOk() || trimmed != rawName)
        return damaged();
    name = std::move (trimmed);
    return Status::success();
}

Status parsePresetText (std::string_view text, const std::string& expectedProduct, PresetData& out)
{
    out = PresetData {};

    if (text.size() > limits::maxFileBytes)
        return { StatusCode::tooLarge, "That file is too large to be a preset." };
    // Extra values are written with both bytes escaped. A file whose line ends were converted to
    // CR LF is refused here.
    if (text.find ('\0') != std::string_view::npos || text.find ('\r') != std::string_view::npos)
        return damaged();

    PresetData preset;
    std::size_t position = 0;
    if (auto status = readPresetHeader (text, position, preset.product, preset.name); ! status.isOk())
        return status;

    // Compared before the body is read, so a preset of another plugin gets this answer even when
    // its later lines are damaged.
    if (preset.product != expectedProduct)
        return { StatusCode::wrongProduct, "This preset belongs to a different plugin." };

    // The order matters: each reader starts at the position the one before it left, and the first
    // failure stops the chain.
    if (! readParams (text, position, preset.params) || ! readExtras (text, position, preset.extras)
        || ! readEndLine (text, position))
        return damaged();

    out = std::move (preset);
    return Status::success();
}
} // namespace tarnel::presets
