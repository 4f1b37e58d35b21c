#include "updates/UpdateReply.h"

#include "updates/WebAddress.h"

namespace tarnel::detail
{
const char* platformToken() noexcept
{
   #if JUCE_WINDOWS
    return "win";
   #elif JUCE_MAC
    return "mac";
   #else
    return "linux";
   #endif
}

bool isNestedDeeperThan (const juce::String& json, int maxDepth) noexcept
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    for (auto p = json.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
        {
            if (++depth > maxDepth)
                return true;
        }
        else if ((c == '}' || c == ']') && depth > 0)
            --depth;
    }

    return false;
}

bool isPlainVersion (const juce::String& version)
{
    if (version.isEmpty() || version.length() > maxVersionLength)
        return false;

    for (auto p = version.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= 0x20 || *p >= 0x7f)
            return false;

    return true;
}

namespace
{
// Only real strings count: JUCE turns an object or array into text such as "Object 0x…".
juce::String stringMember (const juce::var& object, const char* name)
{
    const auto& value = object[name];
    return value.isString() ? value.toString().trim() : juce::String();
}

juce::String plainVersionMember (const juce::var& object, const char* name)
{
    const auto text = stringMember (object, name);
    return isPlainVersion (text) ? text : juce::String();
}

juce::String safeAddressMember (const juce::var& object, const char* name)
{
    const auto text = stringMember (object, name);
    return isSafeWebAddress (text) ? text : juce::String();
}

bool isDigits (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

// Compares digit strings without converting them, so "99999999999999999999" cannot overflow.
int compareDigitStrings (const juce::String& a, const juce::String& b)
{
    auto significant = [] (const juce::String& digits)
    {
        const auto firstNonZero = digits.indexOfAnyOf ("123456789");
        return firstNonZero < 0 ? juce::String() : digits.substring (firstNonZero);
    };

    const auto x = significant (a);
    const auto y = significant (b);

    if (x.length() != y.length())
        return x.length() < y.length() ? -1 : 1;

    return x.compare (y);
}
} // namespace

ReplyFields readReply (const juce::String& body, const juce::String& platform)
{
    if (isNestedDeeperThan (body, maxReplyNesting))
        return {};

    const auto reply = juce::JSON::parse (body);
    if (reply.getDynamicObject() == nullptr)
        return {};

    ReplyFields fields;
    fields.latest = plainVersionMember (reply, "latest");
    if (fields.latest.isEmpty())
        fields.latest = plainVersionMember (reply, (platform + "Version").toRawUTF8());
    if (fields.latest.isEmpty())
        fields.latest = plainVersionMember (reply, "version");

    fields.page = safeAddressMember (reply, "page");

    const auto& download = reply["download"];
    if (download.getDynamicObject() != nullptr)
        fields.download = safeAddressMember (download, platform.toRawUTF8());

    return fields;
}

bool isNewerVersion (const juce::String& latest, const juce::String& current)
{
    if (latest.isEmpty() || current.isEmpty())
        return false;

    const auto newer = juce::StringArray::fromTokens (latest.trim(), ".", "");
    const auto running = juce::StringArray::fromTokens (current.trim(), ".", "");

    for (int i = 0; i < juce::jmax (newer.size(), running.size()); ++i)
    {
        const auto a = i < newer.size() ? newer[i].trim() : juce::String ("0");
        const auto b = i < running.size() ? running[i].trim() : juce::String ("0");

        const auto order = isDigits (a) && isDigits (b) ? compareDigitStrings (a, b) : a.compare (b);
        if (order != 0)
            return order > 0;
    }

    return false;
}
} // namespace tarnel::detail
