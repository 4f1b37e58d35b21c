#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace plexa4::ui::detail
{
/** Key to value, as the settings file holds them. Keys are case-sensitive. */
using SettingsValues = std::map<juce::String, juce::String>;

/** Real files hold a few kilobytes; a larger one is treated as damaged. */
constexpr std::size_t maxSettingsBytes = 256 * 1024;

/** Reads the text of a settings file: it must pass the XML gate (at most maxSettingsBytes, two levels
    deep, no text) and have exactly the shape juce::PropertiesFile writes for plain values: a
    "PROPERTIES" root without attributes whose children are all "VALUE" elements holding exactly a
    "name" and a "val" attribute, each name once. False for anything else (`out` is then empty).
    Any thread. */
[[nodiscard]] bool parseSettingsText (std::string_view text, SettingsValues& out);

/** The file text for `values` in juce::PropertiesFile's XML form, every value as a "val" attribute.
    parseSettingsText reads it back unless it would break a limit of the gate (size, numbers). */
[[nodiscard]] std::string writeSettingsText (const SettingsValues& values);

enum class SettingsFileRead
{
    ok,
    absent,    ///< nothing at the path
    corrupt,   ///< not a regular file, too large, or text that parseSettingsText refuses
    unreadable ///< there, but it could not be opened or read: leave it alone
};

/** Opens without blocking and reads only a regular file (a FIFO or device at the path is corrupt),
    then parseSettingsText. Any thread. */
[[nodiscard]] SettingsFileRead readSettingsFile (const juce::File& file, SettingsValues& out);
} // namespace plexa4::ui::detail
