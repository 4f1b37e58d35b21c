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
    double lowCoefficient = 0.0;   // one-pole at 90 Hz of the input
    double trackCoefficient = 0.0; // one-pole at 10 Hz of the even term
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

    /** A record whose driveGain is at most 1e-9 switches the shaper off. */
    [[nodiscard]] static bool isOff (const ShaperRecord& r) noexcept { return r.driveGain <= 1e-9; }

    /** One oversampled sample with the shaper off: it outputs 0, but the filters keep tracking so that
        switching it on again starts from the right place. */
    [[nodiscard]] float stepOff (double x) noexcept
    {
        lowStep (x, lowCoefficient, low);
        trackStepOff (trackCoefficient, track);
        smoothed = 0.0;
        return 0.0f;
    }

    /** One oversampled sample with the shaper on. The asymmetric stage is left out when the caller
        knows its amount is 0 (drive up to 0.55), which gives the same result. */
    template <bool withAsymmetry>
    [[nodiscard]] float stepOn (double x, const ShaperRecord& r) noexcept
    {
        lowStep (x, lowCoefficient, low);
        double even, odd;
        curve (x, low, r.transientGain * r.driveGain, even, odd);
        shape<withAsymmetry> (x, even, odd, r, trackCoefficient, track, smoothed);
        return static_cast<float> (smoothed);
    }

    /** The full step for any record. */
    [[nodiscard]] float step (double x, const ShaperRecord& r) noexcept
    {
        if (isOff (r))
            return stepOff (x);

        return r.asymAmount > 0.0 ? stepOn<true> (x, r) : stepOn<false> (x, r);
    }

    // The parts of a step, on a double or on every lane of a double vector, for the loops that run
    // several channels or samples side by side. A step is lowStep, curve, then shape; or, with the
    // shaper off, lowStep and trackStepOff with the output one-pole's state set to 0.

    /** The 90 Hz one-pole of the input. */
    template <typename Value>
    static __attribute__ ((always_inline)) void lowStep (const Value& x, const Value& lowCoefficient,
                                                         Value& low) noexcept
    {
        low = low + lowCoefficient * (x - low);
    }

    /** The curve of the driven input: even = u tanh (u), always positive; odd = tanh (u) - u. */
    template <typename Value>
    static __attribute__ ((always_inline)) void curve (const Value& x, const Value& low, double gain, Value& even,
                                                       Value& odd) noexcept
    {
        // Seventy per cent of the content below 90 Hz stays out of the drive.
        const Value u = (x - 0.7 * low) * gain;
        Value t;
        fastTanhInto (u, t);
        even = u * t;
        odd = t - u;
    }

    /** The shaped value from the curve's terms, then the output one-pole on what it adds to x. */
    template <bool withAsymmetry, typename Value>
    static __attribute__ ((always_inline)) void shape (const Value& x, const Value& even, const Value& odd,
                                                       const ShaperRecord& r, const Value& trackCoefficient,
                                                       Value& track, Value& smoothed) noexcept
    {
        trackStep (even, trackCoefficient, track);
        Value y;
        shaped<withAsymmetry> (x, even, odd, track, r, y);
        smoothStep (y - x, r.smoothing, smoothed);
    }

    // The parts of shape, for loops that run the chains sample by sample and the rest several samples
    // at a time.

    /** The even term's 10 Hz average, which is subtracted so that the term adds no offset. */
    template <typename Value>
    static __attribute__ ((always_inline)) void trackStep (const Value& even, const Value& trackCoefficient,
                                                           Value& track) noexcept
    {
        track = track + trackCoefficient * (even - track);
    }

    /** The shaped value y, with track the even term's average after this sample. */
    template <bool withAsymmetry, typename Value>
    static __attribute__ ((always_inline)) void shaped (const Value& x, const Value& even, const Value& odd,
                                                        const Value& track, const ShaperRecord& r, Value& y) noexcept
    {
        const double levelEven = r.level * r.evenAmount;
        y = x + levelEven * (even - track) + odd * r.oddAmount;

        if constexpr (withAsymmetry)
        {
            // A biased tanh of slope 1 at zero, blended in.
            const double levelBias = r.level * r.asymBias;
            const Value biased = levelBias + y * r.asymGain;
            Value curved;
            fastTanhInto (biased, curved);
            y = y + ((curved - r.asymOffset) * r.asymNorm - y) * r.asymAmount;
        }
    }

    /** The output one-pole on the difference y - x. */
    template <typename Value>
    static __attribute__ ((always_inline)) void smoothStep (const Value& difference, double smoothing,
                                                            Value& smoothed) noexcept
    {
        smoothed = smoothed + (difference - smoothed) * smoothing;
    }

    /** The even term's average decaying while the shaper is off. */
    template <typename Value>
    static __attribute__ ((always_inline)) void trackStepOff (const Value& trackCoefficient, Value& track) noexcept
    {
        track = track + trackCoefficient * (Value {} - track);
    }
};
} // namespace pruma::dsp
