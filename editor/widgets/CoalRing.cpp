#include "editor/widgets/CoalRing.h"

#include "editor/widgets/FrameCache.h"
#include "editor/widgets/ImagePlacement.h"

#include <algorithm>
#include <cmath>

namespace pruma::ui
{
namespace
{
bool isEmpty (const CoalRing::Band& band) noexcept { return band.left >= band.right; }

bool hasHole (const CoalRing::Band& band) noexcept { return band.holeLeft < band.holeRight; }

// Pixels of either band, and a hole only where both are transparent.
CoalRing::Band unite (const CoalRing::Band& a, const CoalRing::Band& b) noexcept
{
    if (isEmpty (a))
        return b;
    if (isEmpty (b))
        return a;
    auto band = a;
    band.left = std::min (a.left, b.left);
    band.right = std::max (a.right, b.right);
    band.holeLeft = std::max (a.holeLeft, b.holeLeft);
    band.holeRight = std::min (a.holeRight, b.holeRight);
    if (! hasHole (a) || ! hasHole (b) || ! hasHole (band))
        band.holeLeft = band.holeRight = 0;
    return band;
}
} // namespace

int CoalRing::frameForLevel (int newLevel) noexcept
{
    constexpr auto last = static_cast<float> (art::coalLastFrame);
    return juce::jlimit (0, art::coalLastFrame, roundHalfAway (static_cast<float> (newLevel) / last * last));
}

CoalRing::Coverage CoalRing::coverageOf (const juce::Image& frame)
{
    Coverage bands {};
    const auto w = frame.getWidth(), h = frame.getHeight();
    if (w <= 0 || h <= 0)
        return bands;

    const auto argb = frame.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData data (argb, juce::Image::BitmapData::readOnly);
    const auto alphaAt = [&data] (int x, int y)
    { return reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getAlpha(); };

    const auto middle = w / 2;
    for (int b = 0; b < bandCount; ++b)
    {
        auto& band = bands[static_cast<std::size_t> (b)];
        band.top = h * b / bandCount;
        band.bottom = h * (b + 1) / bandCount;
        band.left = w;
        band.right = 0;
        band.holeLeft = 0;
        band.holeRight = w;
        for (int y = band.top; y < band.bottom; ++y)
        {
            int left = 0;
            while (left < w && alphaAt (left, y) == 0)
                ++left;
            if (left == w)
                continue; // an empty row leaves the band as it is
            int right = w;
            while (alphaAt (right - 1, y) == 0)
                --right;
            band.left = std::min (band.left, left);
            band.right = std::max (band.right, right);

            int holeLeft = middle, holeRight = middle;
            if (alphaAt (middle, y) == 0)
            {
                while (holeLeft > 0 && alphaAt (holeLeft - 1, y) == 0)
                    --holeLeft;
                holeRight = middle + 1;
                while (holeRight < w && alphaAt (holeRight, y) == 0)
                    ++holeRight;
            }
            band.holeLeft = std::max (band.holeLeft, holeLeft);
            band.holeRight = std::min (band.holeRight, holeRight);
        }
        if (isEmpty (band))
            band.left = band.right = 0;
        if (isEmpty (band) || ! hasHole (band))
            band.holeLeft = band.holeRight = 0;
    }
    return bands;
}

void CoalRing::showLevel (int newLevel)
{
    const auto shown = frameForLevel (level), next = frameForLevel (newLevel);
    level = newLevel;
    if (shown == next)
        return;

    const auto scale = coverageScale;
    const auto known = scale > 0.0f && coverageKnown[static_cast<std::size_t> (shown)]
                       && coverageKnown[static_cast<std::size_t> (next)]
                       && static_cast<int> (std::ceil (static_cast<float> (getWidth()) * scale)) == coverageWidth
                       && static_cast<int> (std::ceil (static_cast<float> (getHeight()) * scale)) == coverageHeight;
    if (! known)
    {
        repaint();
        return;
    }

    const auto& from = coverage[static_cast<std::size_t> (shown)];
    const auto& to = coverage[static_cast<std::size_t> (next)];
    const auto repaintPixels = [this, scale] (int left, int top, int right, int bottom)
    {
        // Device pixels to whole logical ones, one more all round: a ring placed off the device grid
        // spreads each pixel into its neighbours.
        const auto area = juce::Rectangle<float>::leftTopRightBottom (
                              static_cast<float> (left) / scale, static_cast<float> (top) / scale,
                              static_cast<float> (right) / scale, static_cast<float> (bottom) / scale)
                              .getSmallestIntegerContainer()
                              .expanded (1);
        repaint (area);
    };
    for (size_t b = 0; b < from.size(); ++b)
    {
        const auto band = unite (from[b], to[b]);
        if (isEmpty (band))
            continue;
        if (hasHole (band))
        {
            repaintPixels (band.left, band.top, band.holeLeft, band.bottom);
            repaintPixels (band.holeRight, band.top, band.right, band.bottom);
        }
        else
        {
            repaintPixels (band.left, band.top, band.right, band.bottom);
        }
    }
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

    const auto* held = scaledFrames.findHeld (frame);
    if (held == nullptr)
        return;
    if (scaledFrames.getHeldScale() != coverageScale || held->getWidth() != coverageWidth
        || held->getHeight() != coverageHeight)
    {
        coverageKnown.fill (false);
        coverageScale = scaledFrames.getHeldScale();
        coverageWidth = held->getWidth();
        coverageHeight = held->getHeight();
    }
    if (! coverageKnown[static_cast<std::size_t> (frame)])
    {
        coverage[static_cast<std::size_t> (frame)] = coverageOf (*held);
        coverageKnown[static_cast<std::size_t> (frame)] = true;
    }
}
} // namespace pruma::ui
