/*
 * Checks the knob and ring art embedded in the build, both as bytes and as pictures. Two tests
 * start the generator tool as a child process, each with its own output folder in the sandbox, and
 * compare its files with the embedded data byte for byte. The others do not run the tool: they
 * decode embedded frames through frameImage() and judge sampled pixels by brightness, colour or
 * position. Those limits describe how the art has to look, so they can fail after a change of the
 * drawing even when the bytes agree.
 */
#include "assets/BinaryData.h"
#include "assets/MakerLogo.h"
#include "assets/PrumaArtGeometry.h"
#include "support/TestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using namespace pruma::art;

// The strip's name format and the frame number give the resource name. A missing resource gives an
// invalid image and no failure here, so callers have to check what they get.
juce::Image frameImage (const Filmstrip& strip, int frame)
{
    char name[32];
    std::snprintf (name, sizeof (name), strip.nameFormat, frame);
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
}

// Angle 0 points up and grows clockwise; y is subtracted because image rows count downwards. A
// quarter turn therefore lands to the right of the centre. The width serves for both axes, so the
// frame has to be square.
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
    // Reads until the tool has ended. This keeps it from blocking on a full pipe, and its exit
    // code is there to be read afterwards.
    tool.readAllProcessOutput();
    ASSERT_EQ (tool.getExitCode(), 0u);

    // Goes by the embedded list, so a resource that the tool no longer writes fails here by its
    // name.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto* name = BinaryData::namedResourceList[i];
        SCOPED_TRACE (name);
        juce::MemoryBlock rendered;
        ASSERT_TRUE (out.getChildFile ("table")
                         .getChildFile (BinaryData::getNamedResourceOriginalFilename (name))
                         .loadFileAsData (rendered));
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        // The sizes have to agree first, since memcmp below reads that many bytes from both sides.
        ASSERT_EQ (rendered.getSize(), static_cast<size_t> (size));
        EXPECT_EQ (std::memcmp (rendered.getData(), data, rendered.getSize()), 0);
    }
    juce::MemoryBlock logo;
    ASSERT_TRUE (out.getChildFile ("logo/maker_logo.png").loadFileAsData (logo));
    ASSERT_EQ (logo.getSize(), static_cast<size_t> (MakerLogo::maker_logo_pngSize));
    EXPECT_EQ (std::memcmp (logo.getData(), MakerLogo::maker_logo_png, logo.getSize()), 0);
}

TEST (ArtGenerator, LogoDoesNotDependOnInstalledFonts)
{
    // JUCE on Linux takes its font folders from JUCE_FONT_PATH when it is set: pointed at an empty
    // folder, any text in the logo would come out differently from the build's own logo.
    const auto run = pruma::test::sandboxHome().getChildFile ("logo-without-fonts");
    const auto noFonts = run.getChildFile ("fonts");
    ASSERT_TRUE (noFonts.createDirectory());
    ::setenv ("JUCE_FONT_PATH", noFonts.getFullPathName().toRawUTF8(), 1);
    // The child inherits the environment as it is when it starts, so the font path is needed only
    // around start().
    juce::ChildProcess tool;
    const auto started =
        tool.start (juce::StringArray { PRUMA_ART_TOOL, "--logo", run.getChildFile ("logo").getFullPathName() });
    ::unsetenv ("JUCE_FONT_PATH");
    // Checked only after the variable is unset: a failing ASSERT leaves the test at once, and the
    // empty font folder would stay in force for later tests in this process.
    ASSERT_TRUE (started);
    tool.readAllProcessOutput();
    ASSERT_EQ (tool.getExitCode(), 0u);

    juce::MemoryBlock logo;
    ASSERT_TRUE (run.getChildFile ("logo/maker_logo.png").loadFileAsData (logo));
    ASSERT_EQ (logo.getSize(), static_cast<size_t> (MakerLogo::maker_logo_pngSize));
    EXPECT_EQ (std::memcmp (logo.getData(), MakerLogo::maker_logo_png, logo.getSize()), 0);
}

TEST (ArtGenerator, CoalRingBrightensWithEveryFrame)
{
    // Below any possible sum, so even a fully dark first frame passes.
    double previous = -1.0;
    for (int f = 0; f < coalRing.frames; ++f)
    {
        const auto image = frameImage (coalRing, f);
        ASSERT_TRUE (image.isValid());
        double light = 0.0;
        // Every second pixel in both directions, a quarter of the image, is enough for a sum that
        // is only compared with its neighbour.
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
            {
                const auto c = image.getPixelAt (x, y);
                light +=
                    c.getFloatAlpha() * (0.3 * c.getFloatRed() + 0.59 * c.getFloatGreen() + 0.11 * c.getFloatBlue());
            }
        EXPECT_GT (light, previous) << "frame " << f;
        previous = light;
    }
}

struct BedPixel
{
    float light, red, green, blue;
};

// The weights add up to 1 and alpha scales the result: opaque white gives 1, half-transparent
// white 0.5, and a clear pixel 0 whatever its colour.
float luminance (juce::Colour c)
{
    return c.getFloatAlpha() * (0.3f * c.getFloatRed() + 0.59f * c.getFloatGreen() + 0.11f * c.getFloatBlue());
}

/** The pixels of the coal bed, between the walls of the ring's channel, sorted from dark to light. */
std::vector<BedPixel> coalBed (const juce::Image& image)
{
    // An invalid image has no pixels and gives an empty bed, which the caller has to reject before
    // using percentile().
    std::vector<BedPixel> bed;
    const auto size = float (image.getWidth());
    const auto radius = knobRadiusFraction * size;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Measured from the pixel's centre and in units of the knob's radius, so the limits
            // 1.11 and 1.26 hold for any image size.
            const auto dx = (float (x) + 0.5f - knobCentreX * size) / radius;
            const auto dy = (float (y) + 0.5f - knobCentreY * size) / radius;
            const auto rho = std::sqrt (dx * dx + dy * dy);
            if (rho < 1.11f || rho > 1.26f)
                continue;
            const auto c = image.getPixelAt (x, y);
            bed.push_back ({ luminance (c), c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue() });
        }
    std::sort (bed.begin(), bed.end(), [] (const BedPixel& a, const BedPixel& b) { return a.light < b.light; });
    return bed;
}

// Needs a sorted bed that is not empty, because size() - 1 would wrap round at zero. The index is
// cut down to a whole number: with 201 pixels, 0.2 takes the one at index 40.
float percentile (const std::vector<BedPixel>& sorted, float q)
{
    return sorted[static_cast<std::size_t> (q * float (sorted.size() - 1))].light;
}

TEST (ArtGenerator, HotCoalsGlowInCoresUnderADarkCrust)
{
    // The top of the range: bright cores stand out of a dark crust instead of one flat glow, and the
    // hottest parts run orange to yellow, never pink.
    for (int f = coalRing.frames - 6; f < coalRing.frames; ++f)
    {
        SCOPED_TRACE ("frame " + juce::String (f));
        const auto bed = coalBed (frameImage (coalRing, f));
        ASSERT_FALSE (bed.empty());
        const auto crust = percentile (bed, 0.2f), cores = percentile (bed, 0.95f);
        EXPECT_LT (crust, 0.22f);
        EXPECT_GT (cores, 0.42f);
        EXPECT_GT (cores, 2.5f * crust);

        // The brightest twentieth, at the end of the sorted bed: of 1000 pixels, those from 950 to
        // 999.
        const auto hottest = bed.size() - bed.size() / 20;
        float green = 0, blue = 0;
        for (auto i = hottest; i < bed.size(); ++i)
        {
            green += bed[i].green;
            blue += bed[i].blue;
        }
        // Orange and yellow hold much more green than blue; a pink glow would bring the two close
        // together.
        EXPECT_GT (green, 2.0f * blue);
    }
}

// The total light can rise while single spots go dark, so this compares each pixel with the same
// one a frame earlier. A drop of up to two steps of 8-bit colour is let through, and the pixels
// are counted to give one failure per frame.
TEST (ArtGenerator, NoPartOfTheRingCoolsAsTheHeatRises)
{
    auto previous = frameImage (coalRing, 0);
    for (int f = 1; f < coalRing.frames; ++f)
    {
        const auto image = frameImage (coalRing, f);
        ASSERT_TRUE (image.isValid());
        int cooler = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (luminance (image.getPixelAt (x, y)) < luminance (previous.getPixelAt (x, y)) - 2.0f / 255.0f)
                    ++cooler;
        EXPECT_EQ (cooler, 0) << "frame " << f;
        previous = image;
    }
}

TEST (ArtGenerator, PointerFollowsTheSharedSweep)
{
    struct Case
    {
        const Filmstrip* strip;
        int frame;
    };
    for (const auto& c :
         { Case { &heroKnob, 0 }, Case { &heroKnob, 45 }, Case { &heroKnob, 90 }, Case { &heroKnob, 23 },
           Case { &smallKnob, 0 }, Case { &smallKnob, 30 }, Case { &smallKnob, 60 } })
    {
        SCOPED_TRACE (juce::String (c.strip->nameFormat) + " " + juce::String (c.frame));
        const auto image = frameImage (*c.strip, c.frame);
        ASSERT_TRUE (image.isValid());
        // The second argument is the last frame's index, not the number of frames, so that the
        // last frame reaches the end of the sweep.
        const auto angle = frameAngleRadians (c.frame, c.strip->frames - 1);
        const auto on = pixelAlong (image, angle, 0.4f);
        // A quarter turn on at the same radius: a spot on the knob's face beside the pointer, to
        // compare with.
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
            // The small knobs are judged by contrast alone: their pointer has to be clearly
            // lighter than the face, whatever its colour.
            EXPECT_GT (on.getBrightness(), across.getBrightness() + 0.2f);
        }
    }
    // The middle frame points straight up.
    EXPECT_DOUBLE_EQ (frameAngleRadians (45, 90), 0.0);
}
} // namespace
