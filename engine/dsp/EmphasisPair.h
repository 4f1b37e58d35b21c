#pragma once

namespace pruma::dsp
{
/** A first-order shelf before the shaper and its exact inverse after it (transposed direct form II).

    The shelf lowers the highs to 0.4 so that they are driven less; the inverse restores them, so the pair
    is transparent for the signal the shaper leaves alone. Audio thread after setShelf; allocation-free. */
struct EmphasisPair
{
    double preB0 = 1.0, preB1 = 0.0, preA1 = 0.0;
    double postB0 = 1.0, postB1 = 0.0, postA1 = 0.0;
    double preState = 0.0, postState = 0.0;

    /** Bilinear shelf without pre-warping: pole at 3 kHz, zero at 7.5 kHz, gain 1 at DC. Clears the states. */
    void setShelf (double sampleRateHz) noexcept;

    void reset() noexcept { preState = postState = 0.0; }

    /** One sample through either filter of the pair, on a double or on every lane of a double vector:
        y = b0 x + s; s = b1 x - a1 y. */
    template <typename Value>
    [[nodiscard]] static __attribute__ ((always_inline)) Value step (const Value& x, const Value& b0, const Value& b1,
                                                                     const Value& a1, Value& state) noexcept
    {
        const Value y = b0 * x + state;
        state = b1 * x - a1 * y;
        return y;
    }
};

inline void EmphasisPair::setShelf (double sampleRateHz) noexcept
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    const double a = 2.0 * sampleRateHz / (twoPi * 3000.0);
    const double b = 2.0 * sampleRateHz / (twoPi * 7500.0);
    preB0 = (b + 1.0) / (a + 1.0);
    preB1 = (1.0 - b) / (a + 1.0);
    preA1 = (1.0 - a) / (a + 1.0);
    postB0 = (a + 1.0) / (b + 1.0);
    postB1 = (1.0 - a) / (b + 1.0);
    postA1 = (1.0 - b) / (b + 1.0);
    reset();
}
} // namespace pruma::dsp
