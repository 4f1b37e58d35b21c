#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pruma::test
{
/** Paints a component (its own paint or paintButton) into an image at a display scale, the way a
    peer would, with the physical pixel scale the widgets see. */
inline juce::Image paintAtScale (juce::Component& component, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (component.getWidth()) * scale),
                       juce::roundToInt (static_cast<float> (component.getHeight()) * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

/** Paints a button with given mouse flags, without needing a mouse. */
template <typename ButtonType>
juce::Image paintButtonState (ButtonType& button, bool highlighted, bool down, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (button.getWidth()) * scale),
                       juce::roundToInt (static_cast<float> (button.getHeight()) * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    button.paintButton (g, highlighted, down);
    return image;
}

/** Mean of a channel weighted by alpha over the image (0..255). */
inline double meanChannel (const juce::Image& image, int channel)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const auto v =
                channel == 0 ? c.getRed() : (channel == 1 ? c.getGreen() : (channel == 2 ? c.getBlue() : c.getAlpha()));
            sum += static_cast<double> (v) * (channel == 3 ? 1.0 : c.getFloatAlpha());
        }
    return sum / static_cast<double> (image.getWidth() * image.getHeight());
}
/** Stands in for a window's peer: set as a component's cached image, it gathers the areas the component
    (and its children) ask to repaint, in the component's coordinates. */
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& c) : component (c) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        dirty.add (component.getLocalBounds());
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area);
        return false;
    }
    void releaseResources() override {}
    juce::Component& component;
    juce::RectangleList<int> dirty;
};

/** Repaints `region` (logical) of an image painted by paintAtScale as a peer does: those device pixels
    cleared, then the component painted clipped to them. */
inline void repaintRegion (juce::Image& image, juce::Component& component, float scale,
                           const juce::RectangleList<int>& region)
{
    juce::RectangleList<int> device;
    for (const auto& r : region)
        device.add ((r.toFloat() * scale).getSmallestIntegerContainer());
    for (const auto& d : device)
        image.clear (d);
    juce::Graphics g (image);
    g.reduceClipRegion (device);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
}

/** How many pixels of two images of one size differ at all. */
inline int countDifferingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB() ? 1 : 0;
    return differing;
}
} // namespace pruma::test
