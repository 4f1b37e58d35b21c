/*
 * Looks frames up by number in a few slots and, on a miss, decodes the embedded image into the
 * least recently used one. Each lookup advances a counter that stamps the slot it uses, so the
 * lowest stamp marks the victim.
 */
#include "editor/widgets/FrameCache.h"

#include "assets/BinaryData.h"
#include "assets/PrumaArtGeometry.h"

#include <cstdio>

namespace pruma::ui
{
FrameCache::FrameCache (const char* format, int count) noexcept
    : nameFormat (format), slotCount (juce::jlimit (1, maxSlots, count))
{
}

juce::Image FrameCache::get (int frame)
{
    // Raised before the search, so the first stamp is 1 and empty slots, still at 0, are filled
    // first.
    ++useCounter;

    FrameCacheSlot* victim = &slots[0];
    for (int i = 0; i < slotCount; ++i)
    {
        auto& slot = slots[static_cast<std::size_t> (i)];
        if (slot.frame == frame)
        {
            slot.stamp = useCounter;
            return slot.image;
        }
        if (slot.stamp < victim->stamp)
            victim = &slot;
    }

    char name[32];
    std::snprintf (name, sizeof (name), nameFormat, frame);
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    if (data == nullptr)
        return {};

    ++decodeCount;
    victim->frame = frame;
    victim->stamp = useCounter;
    victim->image = juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
    return victim->image;
}

void FrameCache::clear() noexcept
{
    for (auto& slot : slots)
        slot = {};
    // Must restart only along with the stamps, or older frames would outrank newer ones.
    useCounter = 0;
    decodeCount = 0;
}

FrameCache& heroKnobFrames()
{
    static FrameCache cache (art::heroKnob.nameFormat, 24);
    return cache;
}

FrameCache& smallKnobFrames()
{
    static FrameCache cache (art::smallKnob.nameFormat, 16);
    return cache;
}

FrameCache& coalFrames()
{
    static FrameCache cache (art::coalRing.nameFormat, 8);
    return cache;
}
} // namespace pruma::ui
