#pragma once

#include <filesystem>
#include <string>

namespace tarnel::files
{
/** Any thread. The path as UTF-8; empty when its native form is not valid UTF-8. */
[[nodiscard]] std::string pathToUtf8 (const std::filesystem::path& path);

/** Any thread. False, with `out` unchanged, when the text is not valid UTF-8 or holds a NUL byte
    (the operating system would silently cut the path there). */
[[nodiscard]] bool utf8ToPath (const std::string& text, std::filesystem::path& out);

/** Any thread. The variable's value; empty when it is unset, empty or not valid UTF-8.
    Only the first 127 bytes of the name are used. */
[[nodiscard]] std::string getEnvUtf8 (const std::string& name);

/** True only when both paths exist and name the same file on disk (links followed). Two spellings of
    one file on a case-insensitive volume count as the same; two files whose names differ only in
    letter case on a case-sensitive volume do not. */
[[nodiscard]] bool isSameFile (const std::filesystem::path& a, const std::filesystem::path& b) noexcept;
} // namespace tarnel::files
