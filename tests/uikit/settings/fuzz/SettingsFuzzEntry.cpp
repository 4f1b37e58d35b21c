/*
 * Takes arbitrary bytes through one cycle of reading, writing and reading again, and reports the
 * first property that fails as text.
 */
#include "SettingsFuzzEntry.h"

#include "uikit/settings/SettingsText.h"

namespace plexa4::test
{
using namespace plexa4::ui::detail;

std::string checkSettingsFuzzInput (const juce::File& scratch, const std::uint8_t* data, std::size_t size)
{
    if (! scratch.replaceWithData (data, size))
        return "could not write the scratch file";

    SettingsValues values;
    // Planted so that the refusal check means something: a reader that gave up early without
    // clearing its output would leave this entry behind.
    values.emplace ("stale", "stale");
    const auto result = readSettingsFile (scratch, values);
    if (result != SettingsFileRead::ok)
        return values.empty() ? "" : "a refused file left values";

    const auto written = writeSettingsText (values);
    if (written.size() > maxSettingsBytes)
        return {}; // escapes can grow a file near the limit past it; the writer refuses those

    SettingsValues again;
    if (! parseSettingsText (written, again))
        return "accepted settings do not read back once written";
    if (again != values)
        return "accepted settings read back differently";
    return {};
}
} // namespace plexa4::test
