/*
 * Runs two channels through the shaper in place, with the left channel in lane 0 and the right in
 * lane 1. A call picks the baseline or the AVX2 build, then a body fixed for the factor, which
 * copies the filter states into locals and works through the base samples. For each one, curve
 * reads the input, advances the low-pass and leaves its terms in the ring; output later takes them
 * from the same slots, advances the other two filters and overwrites the input. Both halves must
 * get the same record and the same first index for a base sample. The filter states carry over
 * from one call to the next, while the ring contents do not.
 */
#include "engine/dsp/ShaperPair.h"

#include "engine/dsp/WideVectors.h"

#include <algorithm>

namespace pruma::dsp
{
namespace
{
using Lanes = ShaperPair::Lanes;
using Quad = double __attribute__ ((vector_size (32))); // two oversampled samples of both channels
using FloatLanes = float __attribute__ ((vector_size (8)));
using FloatQuad = float __attribute__ ((vector_size (16)));

// The step is split in two: the curve (with its division) and the output, with the curve running a few
// base samples ahead of the output in the same loop. The three loop-carried chains (low, track,
// smoothed) then overlap, and the long path through the division is never waited for.
template <int factor>
constexpr int lagBaseSamples = factor == 4 ? 2 : (factor == 2 ? 4 : 8);

// The curve of base sample j + lag is written before the output of j is read, so lag + 1 base
// samples are live at once: 12, 10 and 9 slots of the 16 for factors 4, 2 and 1. A longer lag that
// broke this would overwrite terms still waiting to be read.
static_assert ((lagBaseSamples<4> + 1) * 4 <= ShaperPair::ringSize
               && (lagBaseSamples<2> + 1) * 2 <= ShaperPair::ringSize && lagBaseSamples<1> + 1 <= ShaperPair::ringSize);

// A base sample's oversampled samples never wrap inside the ring, so slot (first) + k is a valid slot.
[[nodiscard]] inline int slot (int k) noexcept { return k & (ShaperPair::ringSize - 1); }

// The loop-carried values, kept in locals while a chunk is shaped so that they stay in registers.
struct Chains
{
    // Inside the main loop low is lag base samples ahead of track and smoothed, because curve
    // advances the first and output the other two. They describe the same moment again only once
    // the last output has run.
    Lanes lowCoefficient, trackCoefficient, low, track, smoothed;
};

// Points at the pair's own arrays. Slots of a base sample whose record is off keep old values,
// which output does not read.
struct Ring
{
    Lanes* input;
    Lanes* evenTerm;
    Lanes* oddTerm;
};

// Two oversampled samples of both channels as { left k, right k, left k + 1, right k + 1 }, loaded a
// base sample at a time.
template <int factor>
inline __attribute__ ((always_inline)) void interleave (const float* left, const float* right,
                                                        FloatQuad* pairs) noexcept
{
    if constexpr (factor == 4)
    {
        FloatQuad l, r;
        __builtin_memcpy (&l, left, sizeof (l));
        __builtin_memcpy (&r, right, sizeof (r));
        // Indices 0 to 3 pick from l and 4 to 7 from r, so the two results are { l0, r0, l1, r1 }
        // and { l2, r2, l3, r3 }.
        pairs[0] = __builtin_shufflevector (l, r, 0, 4, 1, 5);
        pairs[1] = __builtin_shufflevector (l, r, 2, 6, 3, 7);
    }
    else
    {
        FloatLanes l, r;
        __builtin_memcpy (&l, left, sizeof (l));
        __builtin_memcpy (&r, right, sizeof (r));
        pairs[0] = __builtin_shufflevector (l, r, 0, 2, 1, 3);
    }
}

// The inverse of interleave.
template <int factor>
inline __attribute__ ((always_inline)) void deinterleave (const FloatQuad* pairs, float* left, float* right) noexcept
{
    if constexpr (factor == 4)
    {
        const FloatQuad l = __builtin_shufflevector (pairs[0], pairs[1], 0, 2, 4, 6);
        const FloatQuad r = __builtin_shufflevector (pairs[0], pairs[1], 1, 3, 5, 7);
        __builtin_memcpy (left, &l, sizeof (l));
        __builtin_memcpy (right, &r, sizeof (r));
    }
    else
    {
        const FloatLanes l = __builtin_shufflevector (pairs[0], pairs[0], 0, 2);
        const FloatLanes r = __builtin_shufflevector (pairs[0], pairs[0], 1, 3);
        __builtin_memcpy (left, &l, sizeof (l));
        __builtin_memcpy (right, &r, sizeof (r));
    }
}

// First half of the step for one base sample. It must run before output writes to the same place
// in left and right, since the input is read from there.
template <int factor, bool inPairs>
inline __attribute__ ((always_inline)) void curve (Chains& c, const Ring& ring, const float* left, const float* right,
                                                   const ShaperRecord& r, int first) noexcept
{
    // The same product as in ShaperChannel::stepOn, so the rounding matches too.
    const double gain = r.transientGain * r.driveGain;

    if (ShaperChannel::isOff (r))
    {
        for (int k = 0; k < factor; ++k)
            ShaperChannel::lowStep (Lanes { left[k], right[k] }, c.lowCoefficient, c.low);
        return;
    }

    // With factor 4, base sample 5 has first = 20, which gives s = 4 and slots 4 to 7.
    const int s = slot (first);

    // At factor 1 a base sample has no second sample to pair with, so it takes this path in either
    // build.
    if constexpr (! inPairs || factor == 1)
    {
        for (int k = 0; k < factor; ++k)
        {
            const Lanes x { left[k], right[k] };
            ShaperChannel::lowStep (x, c.lowCoefficient, c.low);
            Lanes even, odd;
            ShaperChannel::curve (x, c.low, gain, even, odd);
            ring.input[s + k] = x;
            ring.evenTerm[s + k] = even;
            ring.oddTerm[s + k] = odd;
        }
    }
    else
    {
        // With 256-bit vectors: the low-pass runs sample by sample, the curve two samples at a time.
        FloatQuad pairs[static_cast<size_t> (factor / 2)];
        interleave<factor> (left, right, pairs);
        for (int k = 0; k < factor; k += 2)
        {
            const Quad x = __builtin_convertvector(pairs[k / 2], Quad);
            const Lanes x0 { x[0], x[1] }, x1 { x[2], x[3] };
            ShaperChannel::lowStep (x0, c.lowCoefficient, c.low);
            // The curve needs the low-pass value belonging to its own sample, so the first is kept
            // before the second step replaces it.
            const Lanes low0 = c.low;
            ShaperChannel::lowStep (x1, c.lowCoefficient, c.low);
            const Quad lows { low0[0], low0[1], c.low[0], c.low[1] };

            Quad even, odd;
            ShaperChannel::curve (x, lows, gain, even, odd);
            // Fills slots s + k and s + k + 1 in one copy. The ring is only guaranteed the 16-byte
            // alignment of Lanes, which memcpy accepts and a direct Quad store might not.
            __builtin_memcpy (ring.input + s + k, &x, sizeof (x));
            __builtin_memcpy (ring.evenTerm + s + k, &even, sizeof (even));
            __builtin_memcpy (ring.oddTerm + s + k, &odd, sizeof (odd));
        }
    }
}

template <int factor, bool inPairs, bool withAsymmetry>
inline __attribute__ ((always_inline)) void outputOn (Chains& c, const Ring& ring, float* left, float* right,
                                                      const ShaperRecord& r, int first) noexcept
{
    const int s = slot (first);

    if constexpr (! inPairs || factor == 1)
    {
        for (int k = 0; k < factor; ++k)
        {
            const Lanes x = ring.input[s + k];
            ShaperChannel::shape<withAsymmetry> (x, ring.evenTerm[s + k], ring.oddTerm[s + k], r, c.trackCoefficient,
                                                 c.track, c.smoothed);
            const FloatLanes out = __builtin_convertvector(c.smoothed, FloatLanes);
            left[k] = out[0];
            right[k] = out[1];
        }
    }
    else
    {
        // With 256-bit vectors: the two one-poles run sample by sample, the shaped value two samples at a time.
        FloatQuad pairs[static_cast<size_t> (factor / 2)];
        for (int k = 0; k < factor; k += 2)
        {
            Quad x, even, odd;
            __builtin_memcpy (&x, ring.input + s + k, sizeof (x));
            __builtin_memcpy (&even, ring.evenTerm + s + k, sizeof (even));
            __builtin_memcpy (&odd, ring.oddTerm + s + k, sizeof (odd));

            ShaperChannel::trackStep (Lanes { even[0], even[1] }, c.trackCoefficient, c.track);
            const Lanes track0 = c.track;
            ShaperChannel::trackStep (Lanes { even[2], even[3] }, c.trackCoefficient, c.track);
            const Quad tracks { track0[0], track0[1], c.track[0], c.track[1] };

            Quad y;
            ShaperChannel::shaped<withAsymmetry> (x, even, odd, tracks, r, y);
            // Taken in double on both samples at once; only the one-pole that follows depends on
            // the sample before.
            const Quad difference = y - x;

            ShaperChannel::smoothStep (Lanes { difference[0], difference[1] }, r.smoothing, c.smoothed);
            const Lanes smoothed0 = c.smoothed;
            ShaperChannel::smoothStep (Lanes { difference[2], difference[3] }, r.smoothing, c.smoothed);
            const Quad smoothed { smoothed0[0], smoothed0[1], c.smoothed[0], c.smoothed[1] };
            pairs[k / 2] = __builtin_convertvector(smoothed, FloatQuad);
        }
        deinterleave<factor> (pairs, left, right);
    }
}

template <int factor, bool inPairs>
inline __attribute__ ((always_inline)) void output (Chains& c, const Ring& ring, float* left, float* right,
                                                    const ShaperRecord& r, int first) noexcept
{
    // Must decide exactly as curve did for this record, or stale ring slots would be shaped.
    if (ShaperChannel::isOff (r))
    {
        for (int k = 0; k < factor; ++k)
        {
            ShaperChannel::trackStepOff (c.trackCoefficient, c.track);
            left[k] = right[k] = 0.0f;
        }
        // Once after the loop is enough, as trackStepOff does not read this state.
        c.smoothed = Lanes {};
    }
    else if (r.asymAmount > 0.0)
    {
        outputOn<factor, inPairs, true> (c, ring, left, right, r, first);
    }
    else
    {
        outputOn<factor, inPairs, false> (c, ring, left, right, r, first);
    }
}
} // namespace

ShaperPair::ShaperPair() noexcept { useWideVectors (true); }

// The qualified name reaches the free function; unqualified, the member would call itself.
bool ShaperPair::hasWideVectors() noexcept { return pruma::dsp::hasWideVectors(); }

void ShaperPair::process (float* left, float* right, const ShaperRecord* records, int count, int factor) noexcept
{
    // Factor 1 offers no pairs, so it stays on the baseline code even when wide is set.
    if (wide && factor > 1)
        processWide (left, right, records, count, factor);
    else
        processBaseline (left, right, records, count, factor);
}

void ShaperPair::processBaseline (float* left, float* right, const ShaperRecord* records, int count,
                                  int factor) noexcept
{
    processAtFactor<false> (left, right, records, count, factor);
}

// The same steps compiled for AVX2, with the curve two samples at a time (no FMA: every operation
// rounds as in the baseline code).
PRUMA_WIDE_TARGET void ShaperPair::processWide (float* left, float* right, const ShaperRecord* records, int count,
                                                int factor) noexcept
{
    processAtFactor<true> (left, right, records, count, factor);
}

// Inlined into both callers, so that the shared body is compiled for each caller's instruction
// set.
template <bool inPairs>
inline __attribute__ ((always_inline)) void
ShaperPair::processAtFactor (float* left, float* right, const ShaperRecord* records, int count, int factor) noexcept
{
    if (factor == 4)
        processAt<4, inPairs> (left, right, records, count);
    else if (factor == 2)
        processAt<2, inPairs> (left, right, records, count);
    else
        processAt<1, inPairs> (left, right, records, count);
}

template <int factor, bool inPairs>
inline __attribute__ ((always_inline)) void ShaperPair::processAt (float* left, float* right,
                                                                   const ShaperRecord* records, int count) noexcept
{
    constexpr int lag = lagBaseSamples<factor>;
    Chains c { lowCoefficient, trackCoefficient, low, track, smoothed };
    const Ring ring { input, evenTerm, oddTerm };
    const int lead = std::min (count, lag);

    // Fills the ring with the first lag curves, or with all of them when count is smaller.
    for (int j = 0; j < lead; ++j)
        curve<factor, inPairs> (c, ring, left + j * factor, right + j * factor, records[j], j * factor);

    // With factor 4 (lag 2) and count 10, the curves of 0 and 1 are done; this loop runs curves 2
    // to 9 and outputs 0 to 7, leaving outputs 8 and 9 to the last loop. With count 1 it does not
    // run at all.
    for (int j = 0; j + lag < count; ++j)
    {
        const int ahead = j + lag;
        curve<factor, inPairs> (c, ring, left + ahead * factor, right + ahead * factor, records[ahead], ahead * factor);
        output<factor, inPairs> (c, ring, left + j * factor, right + j * factor, records[j], j * factor);
    }

    for (int j = std::max (0, count - lag); j < count; ++j)
        output<factor, inPairs> (c, ring, left + j * factor, right + j * factor, records[j], j * factor);

    // All three states have now advanced by count base samples, so the next call can start again
    // at slot 0.
    low = c.low;
    track = c.track;
    smoothed = c.smoothed;
}
} // namespace pruma::dsp
