#pragma once

#include <algorithm>
#include <cstdint>

namespace tarnel::detail
{
/** Consecutive failures are counted up to this many. */
inline constexpr int maxCountedFailures = 16;

/** Least wait after a failed attempt that followed failuresBefore failed attempts in a row:
    one minute, doubled for each earlier failure, at most six hours. A random spread of up to a
    quarter of it is added by the caller, so that many instances do not retry in step. */
[[nodiscard]] constexpr std::int64_t backOffDelayMs (int failuresBefore) noexcept
{
    const auto doublings = std::clamp (failuresBefore, 0, 9);
    return std::min<std::int64_t> (std::int64_t { 60000 } << doublings, std::int64_t { 21600000 });
}

/** Widest random spread added to backOffDelayMs (failuresBefore). */
[[nodiscard]] constexpr std::int64_t backOffSpreadMs (int failuresBefore) noexcept
{
    return backOffDelayMs (failuresBefore) / 4;
}
} // namespace tarnel::detail
