#pragma once

#include "presets/files/FileSystemCalls.h"

#include <string>
#include <vector>

#include <unistd.h>

namespace tarnel::test
{
/** Passes every call to the platform, counting and logging them, and on request fails call k,
    ends the process before call k, reports names as taken, splits writes or interrupts them. */
class FaultyFileSystemCalls final : public files::FileSystemCalls
{
public:
    static constexpr int endedExitCode = 86;

    int failAt = 0;                ///< 1-based call to fail; 0: none
    int endProcessAt = 0;          ///< 1-based call before which the process ends; 0: never
    int namesTaken = 0;            ///< the first n createNew calls report "exists"
    int replaceFailures = 0;       ///< the first n replace calls fail
    std::size_t maxWriteBytes = 0; ///< split writes into pieces of at most this; 0: whole
    bool interruptEveryOtherWrite = false;

    std::vector<std::string> log;
    std::vector<std::string> createdPaths;
    std::vector<int> sleeps;

    files::CreateResult createNew (const std::filesystem::path& path, files::FileHandle& handle) noexcept override
    {
        if (shouldFail ("createNew"))
            return files::CreateResult::failed;
        createdPaths.push_back (path.string());
        if (namesTaken > 0)
        {
            --namesTaken;
            return files::CreateResult::alreadyExists;
        }
        return real().createNew (path, handle);
    }

    files::WriteResult write (files::FileHandle handle, const char* data, std::size_t size) noexcept override
    {
        if (shouldFail ("write"))
            return { 0, false, true };
        if (interruptEveryOtherWrite && (++writes % 2) == 1)
            return { 0, true, false };
        return real().write (handle, data, maxWriteBytes > 0 && size > maxWriteBytes ? maxWriteBytes : size);
    }

    bool flush (files::FileHandle handle) noexcept override { return ! shouldFail ("flush") && real().flush (handle); }

    bool close (files::FileHandle handle) noexcept override
    {
        if (shouldFail ("close"))
        {
            (void) real().close (handle);
            return false;
        }
        return real().close (handle);
    }

    bool replace (const std::filesystem::path& from, const std::filesystem::path& to) noexcept override
    {
        if (shouldFail ("replace"))
            return false;
        if (replaceFailures > 0)
        {
            --replaceFailures;
            return false;
        }
        return real().replace (from, to);
    }

    bool flushFolder (const std::filesystem::path& folder) noexcept override
    {
        return ! shouldFail ("flushFolder") && real().flushFolder (folder);
    }

    bool remove (const std::filesystem::path& path) noexcept override
    {
        return ! shouldFail ("remove") && real().remove (path);
    }

    void sleepMilliseconds (int milliseconds) noexcept override { sleeps.push_back (milliseconds); }

    std::uint64_t processId() noexcept override { return real().processId(); }

private:
    static files::FileSystemCalls& real() noexcept { return files::platformFileSystemCalls(); }

    bool shouldFail (const char* name)
    {
        ++count;
        if (count == endProcessAt)
            ::_exit (endedExitCode);
        log.emplace_back (name);
        return count == failAt;
    }

    int count = 0;
    int writes = 0;
};
} // namespace tarnel::test
