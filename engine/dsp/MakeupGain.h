#pragma once

#include <array>

namespace pruma::dsp
{
/** Loudness change in dB that each tenth of the drive range causes (0 %, 10 %, ... 100 %). */
inline constexpr std::array<double, 11> makeupTableDb { 0.0,   0.0,   0.01,  0.01,  0.0,  -0.03,
                                                        -0.09, -0.28, -0.56, -0.86, -1.11 };

/** Gain that compensates the loudness change of drive d (0 .. 1), interpolated linearly in the table.
    Exactly 1 where the table reads 0. Drives outside 0 .. 1, and NaN, are held to the table's ends. */
[[nodiscard]] float makeupGainForDrive (double d) noexcept;
} // namespace pruma::dsp
