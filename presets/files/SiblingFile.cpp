/*
 * Creates a uniquely named file next to a target and guards it until it is handed over.
 * createUniqueSibling draws names from a shared counter until one is free, then wraps the path and
 * open handle in a SiblingFile. A non-empty path means the file still has to be deleted; the
 * handle is tracked apart from it.
 */
#include "presets/files/SiblingFile.h"

#include "presets/files/Paths.h"

#include <atomic>
#include <utility>

namespace tarnel::files
{
namespace
{
std::atomic<std::uint64_t> siblingCounter { 0 };
constexpr int maxSiblingAttempts = 64;
} // namespace

SiblingFile::SiblingFile (std::filesystem::path filePath, FileHandle openHandle) noexcept
    : path (std::move (filePath)), handle (openHandle)
{
}

SiblingFile::~SiblingFile() { reset(); }

SiblingFile::SiblingFile (SiblingFile&& other) noexcept
    : path (std::exchange (other.path, {})), handle (std::exchange (other.handle, invalidFileHandle))
{
}

SiblingFile& SiblingFile::operator= (SiblingFile&& other) noexcept
{
    if (this != &other)
    {
        // Deletes the file held so far before taking over the other one, which is why
        // self-assignment is excluded.
        reset();
        path = std::exchange (other.path, {});
        handle = std::exchange (other.handle, invalidFileHandle);
    }
    return *this;
}

bool SiblingFile::close() noexcept
{
    if (handle == invalidFileHandle)
        return true;
    // The handle is cleared before the call, so a second close() cannot hit a descriptor number
    // already reused.
    return fileSystemCalls().close (std::exchange (handle, invalidFileHandle));
}

void SiblingFile::reset() noexcept
{
    (void) close();
    if (! path.empty())
        fileSystemCalls().remove (path);
    path.clear();
}

SiblingFile createUniqueSibling (const std::filesystem::path& target, const std::string& suffix)
{
    auto& calls = fileSystemCalls();
    const auto processId = calls.processId();
    // Target "lead.xml", suffix ".tmp" and process 4242 give "lead.xml.tmp-4242-" before the
    // counter is added.
    const auto baseName = pathToUtf8 (target.filename()) + suffix + "-" + std::to_string (processId) + "-";

    for (int attempt = 0; attempt < maxSiblingAttempts; ++attempt)
    {
        const auto n = siblingCounter.fetch_add (1, std::memory_order_relaxed);
        std::filesystem::path name;
        if (! utf8ToPath (baseName + std::to_string (n), name))
            return {};

        const auto path = target.parent_path() / name;
        FileHandle handle = invalidFileHandle;
        switch (calls.createNew (path, handle))
        {
            case CreateResult::created:
                return SiblingFile (path, handle);
            case CreateResult::alreadyExists:
                continue;
            case CreateResult::failed:
                return {};
        }
    }
    return {};
}
} // namespace tarnel::files
