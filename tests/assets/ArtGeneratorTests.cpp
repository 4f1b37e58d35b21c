/*
 * Checks the embedded art against the art tool and against the shared geometry. The first test
 * runs the tool again into a sandbox folder and compares its files byte for byte with what is
 * embedded, so it needs PRUMA_ART_TOOL to name a program that starts. The other two decode single
 * frames through frameImage and judge their pixels: summed light for the coal ring, and colour or
 * brightness at points found by pixelAlong for the knobs.
 */
#include "assets/BinaryData.h"
#include "assets/MakerLogo.h"
#include "assets/PrumaArtGeometry.h"
#include "support/TestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace
{
using namespace pruma::art;

// A name the table does not hold gives a null image, so callers assert isValid() before they read
// pixels.
juce::Image frameImage (const Filmstrip& strip, int frame)
{
    char name[32];
    std::snprintf (name, sizeof (name), strip.nameFormat, frame);
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
}

// The angle is in radians, clockwise from straight up: y grows downwards, so the cosine is
// subtracted. Angle 0 samples above the centre, pi / 2 to its right. The width scales both axes,
// which relies on square frames.
juce::Colour pixelAlong (const juce::Image& image, double angle, float radiusFraction)
{
    const auto size = static_cast<float> (image.getWidth());
    const auto r = knobRadiusFraction * size * radiusFraction;
    const auto x = knobCentreX * size + r * static_cast<float> (std::sin (angle));
    const auto y = knobCentreY * size - r * static_cast<float> (std::cos (angle));
    return image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y));
}

TEST (ArtGenerator, SecondRunGivesTheEmbeddedBytes)
{
    const auto out = pruma::test::sandboxHome().getChildFile ("art-run");
    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray { PRUMA_ART_TOOL, out.getChildFile ("table").getFullPathName(),
                                                 out.getChildFile ("logo").getFullPathName() }));
    // Reads until the tool's output ends, so the exit code is asked for after its work.
    tool.readAllProcessOutput();
    ASSERT_EQ (tool.getExitCode(), 0u);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto* name = BinaryData::namedResourceList[i];
        SCOPED_TRACE (name);
        juce::MemoryBlock rendered;
        ASSERT_TRUE (out.getChildFile ("table").getChildFile (BinaryData::getNamedResourceOriginalFilename (name)).loadFileAsData (rendered));
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        // Must stop the test on a mismatch, since memcmp below reads this many bytes from both
        // blocks.
        ASSERT_EQ (rendered.getSize(), static_cast<size_t> (size));
        EXPECT_EQ (std::memcmp (rendered.getData(), data, rendered.getSize()), 0);
    }
    juce::MemoryBlock logo;
    ASSERT_TRUE (out.getChildFile ("logo/maker_logo.png").loadFileAsData (logo));
    ASSERT_EQ (logo.getSize(), static_cast<size_t> (MakerLogo::maker_logo_pngSize));
    EXPECT_EQ (std::memcmp (logo.getData(), MakerLogo::maker_logo_png, logo.getSize()), 0);
}

TEST (ArtGenerator, CoalRingBrightensWithEveryFrame)
{
    // Below any possible sum, so even a fully transparent frame 0, with light 0, passes.
    double previous = -1.0;
    for (int f = 0; f < coalRing.frames; ++f)
    {
        const auto image = frameImage (coalRing, f);
        ASSERT_TRUE (image.isValid());
        double light = 0.0;
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
            {
                const auto c = image.getPixelAt (x, y);
                // Luma weighted by alpha: opaque white adds 1.0, half-transparent white about 0.5.
                light += c.getFloatAlpha() * (0.3 * c.getFloatRed() + 0.59 * c.getFloatGreen() + 0.11 * c.getFloatBlue());
            }
        EXPECT_GT (light, previous) << "frame " << f;
        previous = light;
    }
}

TEST (ArtGenerator, PointerFollowsTheSharedSweep)
{
    struct Case
    {
        const Filmstrip* strip;
        int frame;
    };
    for (const auto& c : { Case { &heroKnob, 0 }, Case { &heroKnob, 45 }, Case { &heroKnob, 90 }, Case { &heroKnob, 23 },
                           Case { &smallKnob, 0 }, Case { &smallKnob, 30 }, Case { &smallKnob, 60 } })
    {
        SCOPED_TRACE (juce::String (c.strip->nameFormat) + " " + juce::String (c.frame));
        const auto image = frameImage (*c.strip, c.frame);
        ASSERT_TRUE (image.isValid());
        const auto angle = frameAngleRadians (c.frame, c.strip->frames - 1);
        const auto on = pixelAlong (image, angle, 0.4f);
        // A quarter turn on at the same radius, so this point lies off the pointer.
        const auto across = pixelAlong (image, angle + pi / 2.0, 0.4f);
        if (c.strip == &heroKnob)
        {
            // The hero's pointer is the accent red; the spun face beside it is grey.
            EXPECT_GT (on.getRed(), 170);
            EXPECT_LT (on.getGreen(), 90);
            EXPECT_LT (std::abs (int (across.getRed()) - int (across.getGreen())), 30);
        }
        else
        {
            EXPECT_GT (on.getBrightness(), across.getBrightness() + 0.2f);
        }
    }
    // The middle frame points straight up.
    EXPECT_DOUBLE_EQ (frameAngleRadians (45, 90), 0.0);
}
} // namespace
