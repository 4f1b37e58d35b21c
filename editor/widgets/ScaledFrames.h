#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pruma::ui
{
/** A widget's own few filmstrip frames, already drawn at its size in device pixels. Scaling a 512-pixel
    frame down with high-quality resampling costs milliseconds in the software renderer; with this a
    repaint of an unchanged frame (the knob under a glowing ring, a ring level met again) is one blit.
    Least recently used frames are dropped (a snapshot at another scale takes one slot, not all of them).
    Message thread only. */
class ScaledFrames
{
public:
    explicit ScaledFrames (int capacity) : slots (static_cast<std::size_t> (capacity > 0 ? capacity : 1)) {}

    /** Draws frame `frame` over (0, 0, width, height) of g. `render (juce::Graphics&)` draws it in logical
        pixels and runs only when this frame at this size and display scale is not held yet. */
    template <typename Render>
    void draw (juce::Graphics& g, int width, int height, int frame, Render&& render)
    {
        if (width <= 0 || height <= 0)
            return;
        const auto scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
        const auto pixelWidth = static_cast<int> (std::ceil (static_cast<float> (width) * scale));
        const auto pixelHeight = static_cast<int> (std::ceil (static_cast<float> (height) * scale));

        auto* slot = find (frame, pixelWidth, pixelHeight, scale);
        if (slot == nullptr)
        {
            slot = &leastRecent();
            slot->image = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::SoftwareImageType());
            {
                juce::Graphics inner (slot->image);
                inner.addTransform (juce::AffineTransform::scale (scale));
                render (inner);
            }
            slot->frame = frame;
            slot->scale = scale;
            ++renders;
        }
        slot->stamp = ++useCounter;
        heldWidth = pixelWidth;
        heldHeight = pixelHeight;
        heldScale = scale;
        g.drawImageTransformed (slot->image, juce::AffineTransform::scale (1.0f / scale));
    }

    /** How many frames were drawn so far (tests: repaints reuse them). */
    [[nodiscard]] int getRenderCount() const noexcept { return renders; }

    /** The frame as held at the size and display scale of the last draw; null when it is not held. */
    [[nodiscard]] const juce::Image* findHeld (int frame) const noexcept
    {
        for (const auto& slot : slots)
            if (slot.frame == frame && slot.image.isValid() && slot.scale == heldScale
                && slot.image.getWidth() == heldWidth && slot.image.getHeight() == heldHeight)
                return &slot.image;
        return nullptr;
    }

    /** The display scale of the last draw (0 before the first). */
    [[nodiscard]] float getHeldScale() const noexcept { return heldScale; }

    /** Bytes of pixels held now: width x height x 4 for each frame held, at whatever size. */
    [[nodiscard]] std::size_t getHeldBytes() const noexcept
    {
        std::size_t bytes = 0;
        for (const auto& slot : slots)
            if (slot.image.isValid())
                bytes += static_cast<std::size_t> (slot.image.getWidth())
                         * static_cast<std::size_t> (slot.image.getHeight()) * 4;
        return bytes;
    }

    void clear()
    {
        for (auto& slot : slots)
            slot = {};
    }

private:
    struct Slot
    {
        int frame = -1;
        float scale = 0.0f;
        juce::Image image;
        std::uint32_t stamp = 0;
    };

    Slot* find (int frame, int pixelWidth, int pixelHeight, float scale) noexcept
    {
        for (auto& slot : slots)
            if (slot.frame == frame && slot.scale == scale && slot.image.getWidth() == pixelWidth
                && slot.image.getHeight() == pixelHeight)
                return &slot;
        return nullptr;
    }

    Slot& leastRecent() noexcept
    {
        auto* oldest = &slots.front();
        for (auto& slot : slots)
            if (slot.stamp < oldest->stamp)
                oldest = &slot;
        return *oldest;
    }

    std::vector<Slot> slots;
    int heldWidth = 0, heldHeight = 0;
    float heldScale = 0.0f;
    std::uint32_t useCounter = 0;
    int renders = 0;
};
} // namespace pruma::ui
