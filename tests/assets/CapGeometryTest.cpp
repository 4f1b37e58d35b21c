#include "assets/BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>

// The buttons place their cap images by the cap's radius (0.4032258 of the image width) and centre
// (0.5, 0.52 of width and height). Those numbers are written here and measured in the embedded
// pixels, so art and widget cannot drift apart together.

namespace
{
constexpr double radiusFraction = 0.4032258, centreX = 0.5, centreY = 0.52;

struct Disc
{
    double cx = 0, cy = 0, radius = 0;
};

// The cap is opaque out to its rim; outside it lie only its shadow and glow, never above 0.7 alpha.
// A pixel counts as much of the disc as its alpha lies above that, so edge pixels count in part.
Disc measureCap (const juce::Image& image)
{
    constexpr double outside = 0.7;
    double area = 0, sx = 0, sy = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const double a = image.getPixelAt (x, y).getFloatAlpha();
            const double share = juce::jlimit (0.0, 1.0, (a - outside) / (1.0 - outside));
            area += share;
            sx += share * (x + 0.5);
            sy += share * (y + 0.5);
        }
    return { sx / area, sy / area, std::sqrt (area / juce::MathConstants<double>::pi) };
}

TEST (ButtonCaps, EveryCapSitsWhereTheButtonsPlaceIt)
{
    for (const auto* name : { "button_up_png", "button_lit_png", "button_down_png" })
    {
        SCOPED_TRACE (name);
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        ASSERT_NE (data, nullptr);
        const auto image = juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
        ASSERT_TRUE (image.isValid());

        const auto w = static_cast<double> (image.getWidth()), h = static_cast<double> (image.getHeight());
        const auto cap = measureCap (image);
        EXPECT_NEAR (cap.radius, radiusFraction * w, 0.75);
        EXPECT_NEAR (cap.cx, centreX * w, 0.5);
        EXPECT_NEAR (cap.cy, centreY * h, 0.5);

        // And opaque right up to that rim, transparent enough just past it.
        for (const double angle : { 0.0, 1.3, 2.6, 3.9, 5.2 })
        {
            const auto at = [&] (double rho)
            {
                return image.getPixelAt (static_cast<int> (centreX * w + rho * std::sin (angle)),
                                         static_cast<int> (centreY * h - rho * std::cos (angle)));
            };
            EXPECT_EQ (at (radiusFraction * w - 2.0).getAlpha(), 255) << angle;
            EXPECT_LT (at (radiusFraction * w + 2.0).getFloatAlpha(), 0.7f) << angle;
        }
    }
}
} // namespace
