#pragma once

#include "support/TestSupport.h"

#include "presets/PresetTokens.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tarnel::test
{
/** A fresh, empty folder under the test run's home, unique per call. */
inline std::filesystem::path freshFolder (const std::string& label)
{
    static int counter = 0;
    const auto base = std::filesystem::path (pruma::test::sandboxHome().getFullPathName().toStdString());
    auto folder = base / "presets-tests" / (label + "-" + std::to_string (++counter));
    std::filesystem::remove_all (folder);
    std::filesystem::create_directories (folder);
    return folder;
}

inline void writeBytes (const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
}

inline std::string readBytes (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

/** A valid preset of product "Prm1" named "Big" that is exactly `size` bytes long (524,374 to
    1,048,662 bytes): two extras fill it. */
inline std::string presetTextOfSize (std::size_t size)
{
    const std::string head =
        "TARNEL-PRESET 1\nproduct Prm1\nname Big\nparams 0\nextras 2\nx a " + std::string (524288, 'a') + "\nx b ";
    const std::string body = head + std::string (size - head.size() - 1 - 21, 'b') + "\n";
    return body + "end " + presets::toHex (presets::presetHash (body), 16) + "\n";
}

/** Every file name in a folder, for checks that nothing stray was left behind. */
inline std::vector<std::string> fileNamesIn (const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator (folder))
        names.push_back (entry.path().filename().string());
    return names;
}
} // namespace tarnel::test
