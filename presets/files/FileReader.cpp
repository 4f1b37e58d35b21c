/*
 * Opens the path once and does the type check, the size guess and the reading on that one handle,
 * so a file swapped in at the path meanwhile changes nothing.
 */
#include "presets/files/FileReader.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel::files
{
namespace
{
// Closes the descriptor on every return path; `fd` stays negative when the open failed, and then
// nothing is closed.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
};
} // namespace

ReadResult readRegularFile (const std::filesystem::path& path, std::size_t maxBytes, std::string& out)
{
    out.clear();

    Descriptor file;
    do
        file.fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0)
        return ReadResult::openFailed;

    struct stat info
    {
    };
    if (::fstat (file.fd, &info) != 0)
        return ReadResult::openFailed;
    if (! S_ISREG (info.st_mode))
        return ReadResult::notRegularFile;

    const std::size_t limit = maxBytes + 1;
    std::size_t expected = info.st_size > 0 ? static_cast<std::size_t> (info.st_size) : 0;
    // The spare byte lets a file that kept its reported size reach its end without growing the
    // buffer: 10 bytes get 11. The size is only a hint, as the loop grows the buffer for longer
    // files.
    out.resize (expected < limit ? expected + 1 : limit);

    std::size_t done = 0;
    while (done < limit)
    {
        if (done == out.size())
            out.resize (std::min (limit, out.size() * 2 + 4096));

        const auto got = ::read (file.fd, out.data() + done, out.size() - done);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            out.clear();
            return ReadResult::readFailed;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t> (got);
    }

    out.resize (done);
    return done > maxBytes ? ReadResult::tooLarge : ReadResult::ok;
}
} // namespace tarnel::files
