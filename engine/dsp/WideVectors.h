#pragma once

// Code that may use 256-bit vectors (AVX2) is compiled for them separately and chosen at run time, so the
// build itself assumes no more than the baseline instruction set. The target adds no fused multiply-add:
// every operation rounds as in the baseline code, so both give the same bits.
#if defined(__x86_64__) || defined(__i386__)
 #define PRUMA_WIDE_VECTORS 1
 #define PRUMA_WIDE_TARGET __attribute__ ((target ("avx2"), flatten))
#else
 #define PRUMA_WIDE_VECTORS 0
 #define PRUMA_WIDE_TARGET
#endif

namespace pruma::dsp
{
/** True where the processor runs 256-bit (AVX2) code. */
[[nodiscard]] inline bool hasWideVectors() noexcept
{
#if PRUMA_WIDE_VECTORS
    __builtin_cpu_init(); // the caller may run before the compiler's own start-up code did
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}
} // namespace pruma::dsp
