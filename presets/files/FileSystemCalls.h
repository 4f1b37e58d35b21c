#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace tarnel::files
{
/** An open file of the platform layer (a POSIX descriptor here). */
using FileHandle = std::intptr_t;
constexpr FileHandle invalidFileHandle = -1;

enum class CreateResult
{
    created,
    alreadyExists, ///< the name is taken: try another
    failed         ///< anything else: give up
};

struct WriteResult
{
    std::size_t bytesWritten = 0;
    bool interrupted = false; ///< nothing was written because a signal arrived: simply try again
    bool failed = false;
};

/** The operating-system calls below the atomic writer, one virtual per call so a test can stand in for
    any of them. Every call may come from any thread; implementations keep no state between calls. */
class FileSystemCalls
{
public:
    virtual ~FileSystemCalls() = default;

    /** Creates the file only if nothing has that name, open for writing, with mode 0666 under the umask. */
    virtual CreateResult createNew (const std::filesystem::path& path, FileHandle& handle) noexcept = 0;

    /** One write of up to `size` bytes; may write fewer. */
    virtual WriteResult write (FileHandle handle, const char* data, std::size_t size) noexcept = 0;

    /** Flushes the file's data and size to the disk. */
    [[nodiscard]] virtual bool flush (FileHandle handle) noexcept = 0;

    /** Closes the handle; it is closed afterwards even when false is returned. */
    [[nodiscard]] virtual bool close (FileHandle handle) noexcept = 0;

    /** Renames `from` onto `to` in the same folder, replacing `to` atomically when it exists. */
    [[nodiscard]] virtual bool replace (const std::filesystem::path& from,
                                        const std::filesystem::path& to) noexcept = 0;

    /** Flushes a folder's entries, so a replace done in it survives a power loss. */
    [[nodiscard]] virtual bool flushFolder (const std::filesystem::path& folder) noexcept = 0;

    /** Deletes a file; false when it could not be deleted. */
    virtual bool remove (const std::filesystem::path& path) noexcept = 0;

    virtual void sleepMilliseconds (int milliseconds) noexcept = 0;

    [[nodiscard]] virtual std::uint64_t processId() noexcept = 0;
};

/** The calls in use: the platform's own unless a ScopedFileSystemCalls is alive. */
[[nodiscard]] FileSystemCalls& fileSystemCalls() noexcept;

/** The platform's own calls (POSIX here). */
[[nodiscard]] FileSystemCalls& platformFileSystemCalls() noexcept;

/** Test seam: routes every call of the atomic writer through `replacement` for its lifetime.
    Not for concurrent use with writers on other threads of the same process. */
class ScopedFileSystemCalls
{
public:
    explicit ScopedFileSystemCalls (FileSystemCalls& replacement) noexcept;
    ~ScopedFileSystemCalls();

    ScopedFileSystemCalls (const ScopedFileSystemCalls&) = delete;
    ScopedFileSystemCalls& operator= (const ScopedFileSystemCalls&) = delete;

private:
    FileSystemCalls* previous;
};
} // namespace tarnel::files
