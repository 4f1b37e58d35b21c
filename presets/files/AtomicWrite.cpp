#include "presets/files/AtomicWrite.h"

#include "presets/files/FileSystemCalls.h"
#include "presets/files/Paths.h"
#include "presets/files/SiblingFile.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace tarnel::files
{
namespace
{
constexpr std::size_t maxWriteChunk = 1048576;
constexpr std::array<int, 5> replaceBackoffMs { 15, 30, 60, 120, 240 };

bool writeAll (FileSystemCalls& calls, FileHandle handle, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const auto chunk = std::min (maxWriteChunk, bytes.size() - done);
        const auto result = calls.write (handle, bytes.data() + done, chunk);
        if (result.interrupted)
            continue;
        if (result.failed || result.bytesWritten == 0 || result.bytesWritten > chunk)
            return false;
        done += result.bytesWritten;
    }
    return true;
}

bool replaceWithRetries (FileSystemCalls& calls, const std::filesystem::path& from, const std::filesystem::path& to)
{
    for (std::size_t attempt = 0;; ++attempt)
    {
        if (calls.replace (from, to))
            return true;
        if (attempt == replaceBackoffMs.size())
            return false;
        calls.sleepMilliseconds (replaceBackoffMs[attempt]);
    }
}
} // namespace

bool writeFileAtomically (const std::string& utf8Path, const std::string& bytes)
{
    std::filesystem::path target;
    if (! utf8ToPath (utf8Path, target) || target.filename().empty())
        return false;

    std::error_code error;
    if (std::filesystem::is_directory (target, error))
        return false;

    // A failure here shows up as a failed create below.
    std::filesystem::create_directories (target.parent_path(), error);

    auto& calls = fileSystemCalls();
    auto temporary = createUniqueSibling (target, ".tmp");
    if (temporary.isEmpty())
        return false;

    // Flushing before the rename is what makes a power loss leave the old file rather than an empty one.
    if (! writeAll (calls, temporary.getHandle(), bytes) || ! calls.flush (temporary.getHandle()))
        return false;

    if (! temporary.close())
        return false;

    // On POSIX a rename in one folder replaces the target atomically, so there is never a moment without
    // a target; a rename that keeps failing leaves the old file alone.
    if (! replaceWithRetries (calls, temporary.getPath(), target))
        return false;

    temporary.release();
    // The new bytes are in place and flushed; a folder that will not flush only leaves the rename's own
    // durability open. Reporting failure here would make a rename keep both files.
    [[maybe_unused]] const bool folderFlushed = calls.flushFolder (target.parent_path());
    return true;
}
} // namespace tarnel::files
