#pragma once

#include <atomic>

namespace pruma::dsp
{
/** A peak level handed from the audio thread to the editor, one type for both sides.

    The audio thread raises the hold to the largest linear magnitude it has seen; the editor takes it,
    leaving -1 behind, which means "nothing new since". Raising never lowers the value, so a peak that
    arrives between two takes is never lost. Lock-free on both sides; neither allocates. */
class PeakHold
{
public:
    /** What a take leaves behind and what a fresh hold holds. */
    static constexpr float nothingNew = -1.0f;

    /** Audio thread. Raises the hold to magnitude when that is larger; NaN is ignored. */
    void raise (float magnitude) noexcept
    {
        // compare_exchange reloads `current` when a take or another raise got in first.
        auto current = held.load();
        while (magnitude > current && ! held.compare_exchange_weak (current, magnitude))
        {
        }
    }

    /** Editor, message thread. The largest magnitude since the last take, or -1 when nothing was raised
        since; starts a new hold. */
    [[nodiscard]] float take() noexcept { return held.exchange (nothingNew); }

    /** The held value, left in place. */
    [[nodiscard]] float peek() const noexcept { return held.load(); }

private:
    std::atomic<float> held { nothingNew };
};
} // namespace pruma::dsp
