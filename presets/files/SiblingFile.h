#pragma once

#include "presets/files/FileSystemCalls.h"

#include <filesystem>
#include <string>

namespace tarnel::files
{
/** Owns a file created next to a target: on destruction the handle is closed and the file deleted,
    unless release() handed the file over (it then became the target). */
class SiblingFile
{
public:
    SiblingFile() = default;
    SiblingFile (std::filesystem::path filePath, FileHandle openHandle) noexcept;
    ~SiblingFile();

    SiblingFile (SiblingFile&& other) noexcept;
    SiblingFile& operator= (SiblingFile&& other) noexcept;
    SiblingFile (const SiblingFile&) = delete;
    SiblingFile& operator= (const SiblingFile&) = delete;

    [[nodiscard]] bool isEmpty() const noexcept { return path.empty(); }
    [[nodiscard]] const std::filesystem::path& getPath() const noexcept { return path; }
    [[nodiscard]] FileHandle getHandle() const noexcept { return handle; }

    /** Closes the handle now; false when the close reported a failure. The file stays guarded. */
    [[nodiscard]] bool close() noexcept;

    /** The file survives the guard. */
    void release() noexcept { path.clear(); }

private:
    void reset() noexcept;

    std::filesystem::path path;
    FileHandle handle = invalidFileHandle;
};

/** Creates a new file beside `target` named "<target's file name><suffix>-<process id>-<n>", where n is
    drawn from a process-wide counter; up to 64 taken names are skipped. Empty on failure. Any thread. */
[[nodiscard]] SiblingFile createUniqueSibling (const std::filesystem::path& target, const std::string& suffix);
} // namespace tarnel::files
