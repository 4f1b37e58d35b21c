#pragma once

#include "engine/dsp/ShaperChannel.h"

namespace pruma::dsp
{
/** Two ShaperChannels stepped side by side in double vectors (GCC/Clang vector extensions).
    Each lane does the same operations in the same order as ShaperChannel, so the results equal the
    channels' own steps bit for bit; only the layout of the work differs. Factors 1, 2 and 4.

    Where the processor has 256-bit vectors (AVX2), the curve of two oversampled samples runs in one
    vector; that code is compiled for it separately and chosen at run time, so the build itself assumes
    no more than the baseline instruction set. Audio thread. */
class ShaperPair
{
public:
    using Lanes = double __attribute__ ((vector_size (16)));

    ShaperPair() noexcept;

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
    void process (float* left, float* right, const ShaperRecord* records, int count, int factor) noexcept;

    /** True where the 256-bit code can run on this processor. */
    [[nodiscard]] static bool hasWideVectors() noexcept;

    /** On by default where available; off forces the baseline code (the results are the same). */
    void useWideVectors (bool shouldUse) noexcept { wide = shouldUse && hasWideVectors(); }

    // Both halves of the step meet in a ring of whole base samples' worth of oversampled samples.
    static constexpr int ringSize = 16;

private:
    void processBaseline (float* left, float* right, const ShaperRecord* records, int count, int factor) noexcept;
    void processWide (float* left, float* right, const ShaperRecord* records, int count, int factor) noexcept;

    template <bool inPairs>
    void processAtFactor (float* left, float* right, const ShaperRecord* records, int count, int factor) noexcept;
    template <int factor, bool inPairs>
    void processAt (float* left, float* right, const ShaperRecord* records, int count) noexcept;

    Lanes lowCoefficient {}, trackCoefficient {}, low {}, track {}, smoothed {};
    Lanes input[ringSize] {};
    Lanes evenTerm[ringSize] {};
    Lanes oddTerm[ringSize] {};
    bool wide = false;
};
} // namespace pruma::dsp
