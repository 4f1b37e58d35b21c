#pragma once

#include "ShaperChannel.h"

#include <algorithm>

namespace pruma::dsp
{
/** Two ShaperChannels stepped side by side in two-lane double vectors (GCC/Clang vector extensions).
    Each lane does the same operations in the same order as ShaperChannel, so the results equal the
    channels' own steps bit for bit; only the layout of the work differs. Factors up to 4.
    Holds 16 kB of scratch: keep it as a member, not on the audio thread's stack. Audio thread. */
class ShaperPair
{
public:
    using Lanes = double __attribute__ ((vector_size (16)));

    void load (const ShaperChannel& left, const ShaperChannel& right) noexcept
    {
        lowCoefficient = Lanes { left.lowCoefficient, right.lowCoefficient };
        trackCoefficient = Lanes { left.trackCoefficient, right.trackCoefficient };
        low = Lanes { left.low, right.low };
        track = Lanes { left.track, right.track };
        smoothed = Lanes { left.smoothed, right.smoothed };
    }

    void store (ShaperChannel& left, ShaperChannel& right) const noexcept
    {
        left.low = low[0];
        right.low = low[1];
        left.track = track[0];
        right.track = track[1];
        left.smoothed = smoothed[0];
        right.smoothed = smoothed[1];
    }

    /** Shapes count base samples' worth (count x factor oversampled samples) of both channels in place,
        with records[j] for the oversampled samples of base sample j. */
    void process (float* left, float* right, const ShaperRecord* records, int count, int factor) noexcept
    {
        for (int j0 = 0; j0 < count; j0 += segmentBaseSamples)
        {
            const int j1 = std::min (count, j0 + segmentBaseSamples);
            curvePass (left, right, records, j0, j1, factor);
            outputPass (left, right, records, j0, j1, factor);
        }
    }

private:
    // The step is split into two passes over a short segment so that the long chain through the curve's
    // division is off the loop-carried paths (low, track, smoothed) and successive samples overlap.
    static constexpr int segmentBaseSamples = 64;
    static constexpr int segmentSamples = segmentBaseSamples * 4;

    [[nodiscard]] static bool isOff (const ShaperRecord& r) noexcept { return r.driveGain <= 1e-9; }

    void curvePass (const float* left, const float* right, const ShaperRecord* records, int j0, int j1, int factor) noexcept
    {
        int m = 0;
        for (int j = j0; j < j1; ++j)
        {
            const auto& r = records[j];
            const double gain = r.transientGain * r.driveGain;
            const bool off = isOff (r);

            for (int k = j * factor; k < (j + 1) * factor; ++k, ++m)
            {
                const Lanes x { left[k], right[k] };
                low = low + lowCoefficient * (x - low);
                if (off)
                    continue;

                // Seventy per cent of the content below 90 Hz stays out of the drive.
                const Lanes u = (x - 0.7 * low) * gain;
                const Lanes t = tanhLanes (u);
                evenTerm[m] = u * t;
                oddTerm[m] = t - u;
            }
        }
    }

    void outputPass (float* left, float* right, const ShaperRecord* records, int j0, int j1, int factor) noexcept
    {
        const Lanes zero {};
        int m = 0;
        for (int j = j0; j < j1; ++j)
        {
            const auto& r = records[j];
            const int first = j * factor;
            const int end = first + factor;

            if (isOff (r))
            {
                for (int k = first; k < end; ++k, ++m)
                {
                    track = track + trackCoefficient * (zero - track);
                    left[k] = right[k] = 0.0f;
                }
                smoothed = zero;
            }
            else if (r.asymAmount > 0.0)
            {
                output<true> (left, right, r, first, end, m);
            }
            else
            {
                output<false> (left, right, r, first, end, m);
            }
        }
    }

    template <bool withAsymmetry>
    void output (float* left, float* right, const ShaperRecord& r, int first, int end, int& m) noexcept
    {
        const double levelEven = r.level * r.evenAmount;
        const double levelBias = r.level * r.asymBias;

        for (int k = first; k < end; ++k, ++m)
        {
            const Lanes x { left[k], right[k] };
            const Lanes h = evenTerm[m];
            // The even term's 10 Hz average is subtracted so that it adds no offset.
            track = track + trackCoefficient * (h - track);
            Lanes y = x + levelEven * (h - track) + oddTerm[m] * r.oddAmount;

            if constexpr (withAsymmetry)
                y = y + ((tanhLanes (levelBias + y * r.asymGain) - r.asymOffset) * r.asymNorm - y) * r.asymAmount;

            smoothed = smoothed + (y - x - smoothed) * r.smoothing;
            left[k] = static_cast<float> (smoothed[0]);
            right[k] = static_cast<float> (smoothed[1]);
        }
    }

    /** fastTanh on both lanes, with the same ends and the same formula. */
    [[nodiscard]] static Lanes tanhLanes (Lanes x) noexcept
    {
        const Lanes a = x * x;
        const Lanes numerator = x * (((a + 378.0) * a + 17325.0) * a + 135135.0);
        const Lanes denominator = ((28.0 * a + 3150.0) * a + 62370.0) * a + 135135.0;
        const Lanes curve = numerator / denominator;
        const Lanes high { 0.9998634, 0.9998634 };
        const Lanes lowEnd { -0.9998634, -0.9998634 };
        return x > 4.97 ? high : (x < -4.97 ? lowEnd : curve);
    }

    Lanes lowCoefficient {}, trackCoefficient {}, low {}, track {}, smoothed {};
    Lanes evenTerm[segmentSamples] {};
    Lanes oddTerm[segmentSamples] {};
};
} // namespace pruma::dsp
