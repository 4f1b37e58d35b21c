#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tarnel::files
{
enum class ReadResult
{
    ok,
    notRegularFile, ///< what is at the path now is a folder, FIFO, device or socket
    openFailed,
    readFailed,
    tooLarge ///< the file held more than `maxBytes`; `out` then holds maxBytes + 1 bytes
};

/** Reads up to `maxBytes` of a regular file into `out`, and one byte more to notice a file that is
    larger. The file is opened without blocking and checked on the open handle, so a FIFO or device
    swapped in at the path can never stall the caller. Any thread. */
[[nodiscard]] ReadResult readRegularFile (const std::filesystem::path& path, std::size_t maxBytes, std::string& out);
} // namespace tarnel::files
