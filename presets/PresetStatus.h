#pragma once

#include <string>
#include <utility>

namespace tarnel::presets
{
/** Codes of Status; the values are fixed because callers and tests compare them. */
enum class StatusCode : int
{
    ok = 0,
    invalidName = 1,
    noPresetFolder = 2,
    writeFailed = 3,
    readFailed = 4,
    fileMissing = 5,
    notInPresetFolder = 6,
    tooLarge = 7,
    badData = 8,
    wrongProduct = 9,
    newerVersion = 10,
    alreadyExists = 11,
    wrongThread = 13
};

/** The result of every preset operation: a code (0 = success) and, on failure, a complete sentence
    that is shown to the user unchanged. */
struct Status
{
    int code = 0;
    std::string message;

    Status() = default;
    Status (StatusCode c, std::string text) : code (static_cast<int> (c)), message (std::move (text)) {}

    Status (Status&&) noexcept = default;
    Status& operator= (Status&&) noexcept = default;
    Status (const Status&) = delete;
    Status& operator= (const Status&) = delete;

    [[nodiscard]] static Status success() { return {}; }
    [[nodiscard]] bool isOk() const noexcept { return code == 0; }
    [[nodiscard]] StatusCode getCode() const noexcept { return static_cast<StatusCode> (code); }
};
} // namespace tarnel::presets
