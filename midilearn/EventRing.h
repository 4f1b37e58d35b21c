#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace tarnel::midi
{
/** One control change as the device callback saw it. */
struct Event
{
    /** The arming token the callback read when the message arrived. */
    int token = 0;
    /** MIDI channel 1..16. */
    std::uint8_t channel = 1;
    std::uint8_t controller = 0;
    std::uint8_t value = 0;
    /** The user-gesture counter when the message arrived; compared with wrapping differences. */
    std::uint32_t stamp = 0;
};
static_assert (std::is_trivially_copyable_v<Event>);

/** Lock-free single-producer (the MIDI input thread), single-consumer (the pump) queue of 1024 events.
    juce::AbstractFifo of 1024 holds only 1023, and a burst from a controller fills whole powers of two.

    Both sides are wait-free and allocate nothing. The indices count every event ever written and taken;
    they wrap together, so the unsigned difference is the number queued. */
class EventRing
{
public:
    static constexpr std::uint32_t capacity = 1024;

    /** Producer only. False (the event dropped) when 1024 events wait. */
    bool push (const Event& event) noexcept
    {
        const auto write = writeIndex.load (std::memory_order_relaxed);
        // Acquire pairs with the consumer's release: the slot it freed is no longer being read.
        if (write - readIndex.load (std::memory_order_acquire) >= capacity)
            return false;

        entries[write & mask] = event;
        writeIndex.store (write + 1, std::memory_order_release);
        return true;
    }

    /** Consumer only. False when nothing is queued. */
    bool pop (Event& event) noexcept
    {
        const auto read = readIndex.load (std::memory_order_relaxed);
        if (read == writeIndex.load (std::memory_order_acquire))
            return false;

        event = entries[read & mask];
        // Release: the copy above is done before the producer may reuse the slot.
        readIndex.store (read + 1, std::memory_order_release);
        return true;
    }

    /** Events waiting; exact only on the consumer's thread while the producer is quiet. */
    [[nodiscard]] std::uint32_t size() const noexcept
    {
        return writeIndex.load (std::memory_order_acquire) - readIndex.load (std::memory_order_acquire);
    }

private:
    static constexpr std::uint32_t mask = capacity - 1;
    static constexpr std::size_t cacheLine = 64;

    alignas (cacheLine) std::array<Event, capacity> entries {};
    alignas (cacheLine) std::atomic<std::uint32_t> writeIndex { 0 };
    // The class's alignment rounds its size up, so nothing after the ring shares this line either.
    alignas (cacheLine) std::atomic<std::uint32_t> readIndex { 0 };
};
} // namespace tarnel::midi
