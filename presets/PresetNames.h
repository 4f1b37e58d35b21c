#pragma once

#include "presets/PresetStatus.h"

#include <string>
#include <string_view>

namespace tarnel::presets
{
/** The file extension of user presets. */
inline constexpr std::string_view presetExtension = ".tnpreset";

/** Checks a name the user typed. On success `trimmed` holds it without leading and trailing spaces;
    on refusal (code 1 with a sentence for the user) it is empty. */
[[nodiscard]] Status validatePresetName (const std::string& rawName, std::string& trimmed);

/** The file name, without extension, for a name validatePresetName accepted: characters that Windows
    refuses become "_", device names get a "_" in front, and long names are cut to at most 96 bytes with
    a hash of the full name appended. Never holds a separator and never is "." or "..". */
[[nodiscard]] std::string presetFileStem (const std::string& name);

/** True for a file name of at least 10 bytes ending in ".tnpreset" in any ASCII letter case. */
[[nodiscard]] bool hasPresetExtension (std::string_view fileName) noexcept;

/** A copy with A-Z replaced by a-z; every other byte unchanged. */
[[nodiscard]] std::string asciiLower (std::string_view bytes);
} // namespace tarnel::presets
