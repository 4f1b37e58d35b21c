/*
 * Carries out file operations on POSIX descriptors and holds the process-wide pointer that decides
 * which implementation callers get. fileSystemCalls() returns the installed replacement, or the
 * POSIX object while the pointer is null; ScopedFileSystemCalls swaps that pointer for its own
 * lifetime. The POSIX object has no data members, so one instance serves the whole process. The
 * operations report failure through their results and leave the order of a save to the caller.
 */
#include "presets/files/FileSystemCalls.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::files
{
namespace
{
int toDescriptor (FileHandle handle) noexcept { return static_cast<int> (handle); }

class PosixFileSystemCalls final : public FileSystemCalls
{
public:
    CreateResult createNew (const std::filesystem::path& path, FileHandle& handle) noexcept override
    {
        // 0666 under the umask, like any other file the user saves; mkstemp would give 0600.
        int fd = -1;
        // O_EXCL makes the existence test and the creation one step, so two processes cannot both
        // be told they created the same name. A signal can interrupt open, hence the retry.
        do
            fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        while (fd < 0 && errno == EINTR);

        if (fd >= 0)
        {
            handle = fd;
            return CreateResult::created;
        }
        return errno == EEXIST ? CreateResult::alreadyExists : CreateResult::failed;
    }

    WriteResult write (FileHandle handle, const char* data, std::size_t size) noexcept override
    {
        // The system may take fewer bytes than asked; the returned count tells the caller where to
        // continue. An interruption is reported separately with zero bytes, leaving the retry to
        // the caller.
        const auto written = ::write (toDescriptor (handle), data, size);
        if (written >= 0)
            return { static_cast<std::size_t> (written), false, false };
        if (errno == EINTR)
            return { 0, true, false };
        return { 0, false, true };
    }

    bool flush (FileHandle handle) noexcept override
    {
        int result = 0;
        do
            result = ::fsync (toDescriptor (handle));
        while (result != 0 && errno == EINTR);
        return result == 0;
    }

    bool close (FileHandle handle) noexcept override
    {
        // Never retried: on Linux the descriptor is gone even when close reports EINTR, and the data
        // was flushed already.
        return ::close (toDescriptor (handle)) == 0 || errno == EINTR;
    }

    bool replace (const std::filesystem::path& from, const std::filesystem::path& to) noexcept override
    {
        return ::rename (from.c_str(), to.c_str()) == 0;
    }

    bool flushFolder (const std::filesystem::path& folder) noexcept override
    {
        // The parent of a bare file name is an empty path, which open would reject, so it stands
        // for the current folder here.
        const auto& name = folder.empty() ? std::filesystem::path (".") : folder;
        int fd = -1;
        do
            fd = ::open (name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return false;

        int result = 0;
        do
            result = ::fsync (fd);
        while (result != 0 && errno == EINTR);
        // Some file systems cannot flush a folder at all; their renames are as safe as they get.
        const bool flushed = result == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS;
        ::close (fd);
        return flushed;
    }

    bool remove (const std::filesystem::path& path) noexcept override { return ::unlink (path.c_str()) == 0; }

    void sleepMilliseconds (int milliseconds) noexcept override
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
    }

    std::uint64_t processId() noexcept override { return static_cast<std::uint64_t> (::getpid()); }
};

std::atomic<FileSystemCalls*> current { nullptr };
} // namespace

FileSystemCalls& platformFileSystemCalls() noexcept
{
    static PosixFileSystemCalls calls;
    return calls;
}

FileSystemCalls& fileSystemCalls() noexcept
{
    // Acquire pairs with the release half of the exchange below, so a replacement set up on
    // another thread is fully visible before it is used.
    auto* replacement = current.load (std::memory_order_acquire);
    return replacement != nullptr ? *replacement : platformFileSystemCalls();
}

ScopedFileSystemCalls::ScopedFileSystemCalls (FileSystemCalls& replacement) noexcept
    : previous (current.exchange (&replacement, std::memory_order_acq_rel))
{
}

// Puts back what the constructor found, so nested replacements must end in reverse order.
ScopedFileSystemCalls::~ScopedFileSystemCalls() { current.store (previous, std::memory_order_release); }
} // namespace tarnel::files
