/*
 * Derives the shaper's drive-dependent settings from one drive value, leaving the per-sample
 * fields untouched.
 */
#include "engine/dsp/ShaperRecord.h"

#include <algorithm>
#include <cmath>

namespace pruma::dsp
{
void setDriveFields (ShaperRecord& record, double d, double oversampledRateHz) noexcept
{
    // Written as a negation so that NaN, which fails every comparison, also takes the neutral
    // branch.
    if (! (d > minimumDrive))
    {
        const ShaperRecord neutral;
        record.driveGain = neutral.driveGain;
        record.evenAmount = neutral.evenAmount;
        record.oddAmount = neutral.oddAmount;
        record.asymAmount = neutral.asymAmount;
        record.asymGain = neutral.asymGain;
        record.asymBias = neutral.asymBias;
        record.smoothing = neutral.smoothing;
        return;
    }

    constexpr double twoPi = 6.283185307179586476925286766559;
    const double w = std::clamp ((d - 0.55) / 0.45, 0.0, 1.0);
    record.driveGain = 1.5 + 3.5 * d;
    record.evenAmount = 0.055 * d;
    record.oddAmount = 0.14 * (d * d);
    // A smooth S-curve from 0 at drive 0.55 to 0.8 at drive 1; drive 0.775 gives w = 0.5 and 0.4.
    record.asymAmount = 0.8 * (w * w) * (3.0 - 2.0 * w);
    record.asymGain = 1.0 + d;
    record.asymBias = 0.28 * d;
    record.smoothing = 1.0 - std::exp (-twoPi * (18000.0 - 11000.0 * d) / oversampledRateHz);
}
} // namespace pruma::dsp
