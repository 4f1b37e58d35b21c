/*
 * Converts settings between file text and a key-to-value map, and reads them from disk. A read
 * passes through the file reader, the XML gate, the parser and a shape check in turn, and a
 * refusal at one stage keeps the data from the next. The map is cleared first and is left empty on
 * failure.
 */
#include "uikit/settings/SettingsText.h"

#include "presets/files/FileReader.h"
#include "presets/files/Paths.h"
#include "presets/files/XmlGate.h"

namespace plexa4::ui::detail
{
namespace
{
constexpr const char* fileTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";
} // namespace

bool parseSettingsText (std::string_view text, SettingsValues& out)
{
    out.clear();

    tarnel::files::XmlLimits limits;
    limits.maxBytes = maxSettingsBytes;
    // The root is one level and its VALUE children the second.
    limits.maxDepth = 2;
    if (tarnel::files::checkOutsideXml (text, limits) != tarnel::files::XmlVerdict::ok)
        return false;

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    if (xml == nullptr || ! xml->hasTagName (fileTag) || xml->getNumAttributes() != 0)
        return false;

    for (auto* child : xml->getChildIterator())
    {
        // Two attributes in number, with both names present, leaves no room for a third. emplace
        // comes last and fails on a repeated name, so two entries called "a" refuse the whole
        // text.
        if (! child->hasTagName (valueTag) || child->getNumAttributes() != 2 || ! child->hasAttribute (nameAttribute)
            || ! child->hasAttribute (valueAttribute)
            || ! out.emplace (child->getStringAttribute (nameAttribute), child->getStringAttribute (valueAttribute))
                     .second)
        {
            // Earlier children may already be in the map; a caller must not get half a file.
            out.clear();
            return false;
        }
    }
    return true;
}

std::string writeSettingsText (const SettingsValues& values)
{
    juce::XmlElement doc (fileTag);
    // The map iterates in key order, so equal values give the same order of elements.
    for (const auto& [name, value] : values)
    {
        auto* e = doc.createNewChildElement (valueTag);
        e->setAttribute (nameAttribute, name);
        e->setAttribute (valueAttribute, value);
    }
    return doc.toString().toStdString();
}

SettingsFileRead readSettingsFile (const juce::File& file, SettingsValues& out)
{
    out.clear();

    std::filesystem::path path;
    // Not reported as corrupt, because SharedSettingsFile moves corrupt files aside.
    if (! tarnel::files::utf8ToPath (file.getFullPathName().toStdString(), path))
        return SettingsFileRead::unreadable;

    std::string text;
    switch (tarnel::files::readRegularFile (path, maxSettingsBytes, text))
    {
        case tarnel::files::ReadResult::ok:
            return parseSettingsText (text, out) ? SettingsFileRead::ok : SettingsFileRead::corrupt;
        case tarnel::files::ReadResult::notRegularFile:
        case tarnel::files::ReadResult::tooLarge:
            return SettingsFileRead::corrupt;
        case tarnel::files::ReadResult::openFailed:
        {
            std::error_code error;
            // A failed open does not tell a missing file from a forbidden one, so the status
            // decides. The error_code overload reports failure without throwing, and any type but
            // not_found counts as unreadable.
            const auto status = std::filesystem::status (path, error);
            return status.type() == std::filesystem::file_type::not_found ? SettingsFileRead::absent
                                                                          : SettingsFileRead::unreadable;
        }
        case tarnel::files::ReadResult::readFailed:
            break;
    }
    return SettingsFileRead::unreadable;
}
} // namespace plexa4::ui::detail
