#pragma once

#include "presets/PresetData.h"
#include "presets/PresetStatus.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnel::presets
{
/** The format version this code writes and the only one it reads. */
inline constexpr int presetFormatVersion = 1;

/** Serialises `preset` as a ".tnpreset" file. `text` is emptied first and receives the file only on
    success. Refused: a bad product code, a name that is not valid or not trimmed, too many entries,
    a bad or repeated parameter id, a NaN or infinite value, a bad or repeated extra key, an over-long
    extra value, and a file over 1 MiB. Pure computation; any thread. */
[[nodiscard]] Status writePresetText (const PresetData& preset, std::string& text);

/** Reads the header (format line, product and name) starting at `position`, which is left after the
    name line. `product` and `name` are meaningful only on success. Used for listings. */
[[nodiscard]] Status readPresetHeader (std::string_view text, std::size_t& position, std::string& product,
                                       std::string& name);

/** Reads a whole file. `out` is reset first and receives the preset only when every line, the
    product and the closing hash are valid; nothing is ever half-read. */
[[nodiscard]] Status parsePresetText (std::string_view text, const std::string& expectedProduct, PresetData& out);
} // namespace tarnel::presets
