/*
 * Checks the preset names users type and derives file names from them. validatePresetName decides
 * what may be shown as a name, and presetFileStem then maps an accepted name to a stem. That
 * mapping loses information: "a/b" and "a:b" both give "a_b", so a stem cannot be turned back into
 * its name. Letter case is folded for ASCII only, which keeps results independent of the locale.
 */
#include "presets/PresetNames.h"

#include "presets/PresetTokens.h"
#include "presets/files/Utf8.h"

#include <vector>

namespace tarnel::presets
{
namespace
{
constexpr std::size_t maxNameCodePoints = 64;
constexpr std::size_t maxStemBytes = 96;
// 87 bytes, a "-" and 8 hex digits make the 96 of maxStemBytes; change them together.
constexpr std::size_t stemCutBytes = 87;

// Besides control characters this refuses line separators, the byte order mark and direction
// marks, which are invisible or reorder the text around them.
bool isForbiddenInName (char32_t c) noexcept
{
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F
           || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

bool isForbiddenInFileName (char32_t c) noexcept
{
    switch (c)
    {
        case '"':
        case '*':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '|':
            return true;
        default:
            return c < 0x20 || (c >= 0x7F && c <= 0x9F);
    }
}

void trimTrailingDotsAndSpaces (std::string& text)
{
    while (! text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
}

bool isReservedDeviceName (const std::string& stem)
{
    // Windows ignores what follows the first dot here, so "Con.lead" is tested as "con".
    const auto base = asciiLower (stem.substr (0, stem.find ('.')));
    if (base == "con" || base == "prn" || base == "aux" || base == "nul")
        return true;
    if (base.size() < 4 || (base.compare (0, 3, "com") != 0 && base.compare (0, 3, "lpt") != 0))
        return false;

    // "com1" leaves "1" and is reserved; "com10" leaves two digits and is not. Windows also
    // reserves superscript 1, 2 and 3, two bytes each in UTF-8.
    const auto rest = base.substr (3);
    const bool asciiDigit = rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9';
    const bool superscriptDigit = rest == "\xC2\xB9" || rest == "\xC2\xB2" || rest == "\xC2\xB3";
    return asciiDigit || superscriptDigit;
}
} // namespace

Status validatePresetName (const std::string& rawName, std::string& trimmed)
{
    // Cleared before rawName is read, so the two must not be the same string.
    trimmed.clear();

    if (! files::isValidUtf8 (rawName))
        return { StatusCode::invalidName, "That name is not valid text." };

    const auto first = rawName.find_first_not_of (' ');
    if (first == std::string::npos)
        return { StatusCode::invalidName, "A preset needs a name." };
    const auto candidate = rawName.substr (first, rawName.find_last_not_of (' ') - first + 1);

    std::vector<char32_t> codePoints;
    for (std::size_t pos = 0; pos < candidate.size();)
    {
        char32_t c = 0;
        pos += files::decodeUtf8 (candidate, pos, c);
        codePoints.push_back (c);
    }

    for (const auto c : codePoints)
        if (isForbiddenInName (c))
            return { StatusCode::invalidName, "Preset names cannot contain control characters." };

    // Counts code points, not bytes: 64 four-byte characters pass with 256 bytes, which is why
    // presetFileStem has its own byte limit.
    if (codePoints.size() > maxNameCodePoints)
        return { StatusCode::invalidName, "Preset names can be up to 64 characters." };

    if (candidate.find_first_not_of ('.') == std::string::npos)
        return { StatusCode::invalidName, "Please use letters or numbers in the name." };

    trimmed = candidate;
    return Status::success();
}

std::string presetFileStem (const std::string& name)
{
    std::string stem;
    stem.reserve (name.size());
    for (std::size_t pos = 0; pos < name.size();)
    {
        char32_t c = 0;
        const auto length = files::decodeUtf8 (name, pos, c);
        if (length == 0)
        {
            // Stepping over one byte keeps the loop moving when a name that was not validated
            // holds malformed UTF-8.
            stem += '_';
            ++pos;
            continue;
        }
        if (isForbiddenInFileName (c))
            stem += '_';
        else
            stem.append (name, pos, length);
        pos += length;
    }

    // A leading dot would hide the file on Unix-like systems.
    if (! stem.empty() && stem.front() == '.')
        stem.front() = '_';

    trimTrailingDotsAndSpaces (stem);
    if (stem.empty())
        stem = "preset";

    // Tested after trimming, since "con " matches only once its space is gone, and before the
    // length check, so that the added "_" is counted.
    if (isReservedDeviceName (stem))
        stem.insert (0, "_");

    if (stem.size() > maxStemBytes)
    {
        std::size_t cut = stemCutBytes;
        // Moves back to a character's first byte. If a three-byte character fills bytes 85 to 87,
        // the cut goes from 87 to 85 and drops it whole.
        while (cut > 0 && (static_cast<unsigned char> (stem[cut]) & 0xC0u) == 0x80u)
            --cut;
        stem.resize (cut);
        trimTrailingDotsAndSpaces (stem);
        // Hashes the full name, not the cut stem, to tell apart long names that begin alike.
        stem += "-" + toHex (presetHash (name) & 0xFFFFFFFFull, 8);
    }
    return stem;
}

bool hasPresetExtension (std::string_view fileName) noexcept
{
    if (fileName.size() < presetExtension.size() + 1)
        return false;
    const auto tail = fileName.substr (fileName.size() - presetExtension.size());
    for (std::size_t i = 0; i < tail.size(); ++i)
    {
        auto c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');
        // Only the file name's side is folded, so presetExtension must stay lower case.
        if (c != presetExtension[i])
            return false;
    }
    return true;
}

std::string asciiLower (std::string_view bytes)
{
    std::string lower (bytes);
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');
    return lower;
}
} // namespace tarnel::presets
