#pragma once

#include "engine/dsp/FastTanh.h"
#include "engine/dsp/ShaperRecord.h"

#include <cmath>

namespace pruma::dsp
{
/** One channel of the oversampled shaper. It returns only the harmonics it adds (shaped minus input,
    low-passed), so the dry signal never passes through it. Audio thread; allocation-free. */
struct ShaperChannel
{
    double oversampledRate = 384000.0;
    double lowCoefficient = 0.0;     // one-pole at 90 Hz of the input
    double trackCoefficient = 0.0;   // one-pole at 10 Hz of the even term
    double low = 0.0;
    double track = 0.0;
    double smoothed = 0.0;

    void prepare (double oversampledRateHz) noexcept
    {
        constexpr double twoPi = 6.283185307179586476925286766559;
        oversampledRate = oversampledRateHz;
        lowCoefficient = 1.0 - std::exp (-twoPi * 90.0 / oversampledRate);
        trackCoefficient = 1.0 - std::exp (-twoPi * 10.0 / oversampledRate);
        reset();
    }

    void reset() noexcept { low = track = smoothed = 0.0; }

    /** One oversampled sample while the record's driveGain is at most 1e-9: the shaper is off and outputs 0,
        but the filters keep tracking so that switching it on again starts from the right place. */
    [[nodiscard]] float stepOff (double x) noexcept
    {
        low = low + lowCoefficient * (x - low);
        track = track + trackCoefficient * (0.0 - track);
        smoothed = 0.0;
        return 0.0f;
    }

    /** One oversampled sample with the shaper on. The asymmetric stage is left out when the caller
        knows its amount is 0 (drive up to 0.55), which gives the same result. */
    template <bool withAsymmetry>
    [[nodiscard]] float stepOn (double x, const ShaperRecord& r) noexcept
    {
        low = low + lowCoefficient * (x - low);
        // Seventy per cent of the content below 90 Hz stays out of the drive.
        const double u = (x - 0.7 * low) * (r.transientGain * r.driveGain);
        const double t = fastTanh (u);
        const double h = u * t;
        // The even term's 10 Hz average is subtracted so that it adds no offset.
        track = track + trackCoefficient * (h - track);
        double y = x + r.level * r.evenAmount * (h - track) + (t - u) * r.oddAmount;

        if constexpr (withAsymmetry)
            y = y + ((fastTanh (r.level * r.asymBias + y * r.asymGain) - r.asymOffset) * r.asymNorm - y) * r.asymAmount;

        smoothed = smoothed + (y - x - smoothed) * r.smoothing;
        return static_cast<float> (smoothed);
    }

    /** The full step for any record. */
    [[nodiscard]] float step (double x, const ShaperRecord& r) noexcept
    {
        if (r.driveGain <= 1e-9)
            return stepOff (x);

        return r.asymAmount > 0.0 ? stepOn<true> (x, r) : stepOn<false> (x, r);
    }
};
} // namespace pruma::dsp
