#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace pruma::ui
{
/** One decoded filmstrip frame held by a FrameCache. */
struct FrameCacheSlot
{
    int frame = -1; // -1: empty
    juce::Image image;
    std::uint32_t stamp = 0;
};

/** A small least-recently-used cache of filmstrip frames, decoded lazily from the embedded table.
    Frames are kept at their own pixel size, so one decode serves every size and display scale.
    Message thread only; not locked. */
class FrameCache
{
public:
    static constexpr int maxSlots = 24;

    /** `nameFormat` is a printf format taking the frame number, e.g. "knob_hero_%03d_png". */
    FrameCache (const char* nameFormat, int slotCount) noexcept;

    /** The frame's image: null when the resource is missing (the cache is then left as it was) or
        when its data does not decode (that is cached, so it is not decoded again). */
    [[nodiscard]] juce::Image get (int frame);

    [[nodiscard]] int getSlotCount() const noexcept { return slotCount; }
    [[nodiscard]] const FrameCacheSlot& getSlot (int index) const noexcept
    {
        return slots[static_cast<std::size_t> (index)];
    }
    /** How many frames were decoded so far: lets tests see that repaints reuse frames. */
    [[nodiscard]] int getDecodeCount() const noexcept { return decodeCount; }

    /** Forgets every frame (tests start from a known state). */
    void clear() noexcept;

private:
    const char* nameFormat;
    int slotCount;
    std::array<FrameCacheSlot, maxSlots> slots {};
    std::uint32_t useCounter = 0;
    int decodeCount = 0;
};

// The process-wide caches: created on first use, shared by every widget of their kind in every editor.
[[nodiscard]] FrameCache& heroKnobFrames();  // 24 slots, "knob_hero_%03d_png"
[[nodiscard]] FrameCache& smallKnobFrames(); // 16 slots, "knob_small_%03d_png"
[[nodiscard]] FrameCache& coalFrames();      // 8 slots, "coal_%03d_png"
} // namespace pruma::ui
