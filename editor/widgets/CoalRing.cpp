#include "editor/widgets/CoalRing.h"

#include "assets/PrumaArtGeometry.h"
#include "editor/widgets/FrameCache.h"
#include "editor/widgets/ImagePlacement.h"

namespace pruma::ui
{
int CoalRing::frameForLevel (int newLevel) noexcept
{
    constexpr auto last = static_cast<float> (art::coalLastFrame);
    return juce::jlimit (0, art::coalLastFrame, roundHalfAway (static_cast<float> (newLevel) / last * last));
}

void CoalRing::paint (juce::Graphics& g)
{
    const auto frame = frameForLevel (level);
    const auto w = getWidth(), h = getHeight();
    scaledFrames.draw (g, w, h, frame,
                       [frame, w, h] (juce::Graphics& frameGraphics)
                       {
                           const auto image = coalFrames().get (frame);
                           // Drawn exactly like the hero knob, so ring and knob register when they share bounds.
                           drawImageAt (frameGraphics, image,
                                        { static_cast<float> (w / 2), static_cast<float> (h / 2) },
                                        art::knobRadiusFraction * static_cast<float> (image.getWidth()),
                                        static_cast<float> (w) / 3.0f, art::knobCentreX, art::knobCentreY);
                       });
}
} // namespace pruma::ui
