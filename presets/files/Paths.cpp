/*
 * Converts between paths and UTF-8 text, reads environment variables and compares files. Text that
 * is not valid UTF-8 is refused, as an empty string or false.
 */
#include "presets/files/Paths.h"

#include "presets/files/Utf8.h"

#include <cstdlib>
#include <system_error>

namespace tarnel::files
{
namespace
{
constexpr std::size_t maxEnvNameBytes = 127;
}

std::string pathToUtf8 (const std::filesystem::path& path)
{
    // POSIX paths are bytes; only those that are UTF-8 can be shown or compared as text.
    std::string bytes = path.native();
    if (! isValidUtf8 (bytes))
        return {};
    return bytes;
}

bool utf8ToPath (const std::string& text, std::filesystem::path& out)
{
    // A path handed to the system as a C string would end at an embedded NUL and name another
    // file.
    if (text.find ('\0') != std::string::npos || ! isValidUtf8 (text))
        return false;
    out = std::filesystem::path (text);
    return true;
}

std::string getEnvUtf8 (const std::string& name)
{
    const std::string usedName = name.substr (0, maxEnvNameBytes);
    if (usedName.empty() || usedName.find ('\0') != std::string::npos)
        return {};

    const char* value = std::getenv (usedName.c_str());
    if (value == nullptr)
        return {};

    // Copied at once, because later changes to the environment may invalidate the pointer.
    std::string text (value);
    if (! isValidUtf8 (text))
        return {};
    return text;
}

bool isSameFile (const std::filesystem::path& a, const std::filesystem::path& b) noexcept
{
    std::error_code error;
    const bool same = std::filesystem::equivalent (a, b, error);
    // A comparison that fails with an error counts as different files.
    return ! error && same;
}
} // namespace tarnel::files
