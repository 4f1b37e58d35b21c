/*
 * Checks the parts of the face from the bottom up, mostly by reading pixels back from software
 * images: halving an image, the chain of ever smaller logo levels, choosing and drawing a level,
 * tick marks, labels, and at last the whole painted face. Small helpers make images with known
 * bytes, render the face or paint only its bare panel. The tests then compare results byte by byte
 * or against positions given in face units, where the face is 720 wide. Those units become pixels
 * through the factor s = width / 720.
 */
#include "editor/widgets/FacePainter.h"
#include "editor/widgets/FaceTexture.h"
#include "editor/widgets/Logo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using namespace pruma::ui;

using Bytes = std::array<juce::uint8, 4>;

// Raw pixel bytes, in the image's own channel order: halving treats every channel alike.
Bytes rawPixel (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto* p = data.getPixelPointer (x, y);
    // Four bytes are read, so the image must have four-byte pixels. The callers pass ARGB images,
    // which is also what halveImage returns for an RGB source.
    return { p[0], p[1], p[2], p[3] };
}

// Pixels come row by row and there must be width x height of them, since the vector is indexed
// unchecked. The bytes go in as given, without colour conversion or premultiplying by alpha, so a
// test can give every channel its own value.
juce::Image argbFromRows (int width, int height, const std::vector<Bytes>& pixels)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto& b = pixels[static_cast<size_t> (y * width + x)];
            std::copy (b.begin(), b.end(), data.getPixelPointer (x, y));
        }
    return image;
}

// Formats must match before memory is compared, because the byte count per row comes from the
// pixel stride of a. Only width x stride bytes of a row count; padding after them may differ while
// the pictures are the same.
bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y),
                         static_cast<size_t> (a.getWidth() * da.pixelStride))
            != 0)
            return false;
    return true;
}

// The face as the editor caches it: an opaque image at device pixels, painted in logical pixels.
juce::Image renderFace (int width, int height, float scale = 1.0f)
{
    // Rounded up so that a fractional size does not cut off the last partly covered row or column.
    juce::Image image (juce::Image::RGB, static_cast<int> (std::ceil (static_cast<float> (width) * scale)),
                       static_cast<int> (std::ceil (static_cast<float> (height) * scale)), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    // paintFace gets the logical size and the transform brings it to device pixels: 1152 x 704 at
    // scale 2 fills 2304 x 1408.
    g.addTransform (juce::AffineTransform::scale (scale));
    paintFace (g, width, height);
    return image;
}

juce::Image blankImage (int width, int height, juce::Colour colour = juce::Colours::black)
{
    // Created without clearing, since the fill right after sets every pixel.
    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

// The panel the face paints first, before anything is put on it.
juce::Image barePanel (int width, int height)
{
    auto panel = blankImage (width, height);
    {
        juce::Graphics g (panel);
        const juce::Rectangle<float> whole (static_cast<float> (width), static_cast<float> (height));
        // These numbers must be the ones paintFace uses for its panel. The tests for the collars
        // and the maker line compare face and bare panel pixel by pixel, so a drift here would
        // turn plain panel into a difference.
        drawFaceTexture (g, whole, juce::Colour (0xff101114), 1.0f);
        drawFaceBevel (g, whole, 1.15f);
    }
    return panel;
}

// The largest channel rather than the mean, so coloured ink counts as much as white ink of the
// same strength.
int brightness (juce::Colour c) { return std::max ({ c.getRed(), c.getGreen(), c.getBlue() }); }

int brightestAround (const juce::Image& image, juce::Point<float> p)
{
    // Looking at 3 x 3 pixels finds a thin antialiased line even when the computed point rounds to
    // the pixel next to it.
    int best = 0;
    const auto cx = juce::roundToInt (p.x), cy = juce::roundToInt (p.y);
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            best = std::max (best, brightness (image.getPixelAt (x, y)));
    return best;
}

//==============================================================================
TEST (HalveImage, OddSizesRoundUpAndTheEdgeAveragesWithTransparentBlack)
{
    // One value in every channel; the last column and row have no partner pixels.
    const auto v = [] (juce::uint8 b) { return Bytes { b, b, b, b }; };
    // As rows: 10 20 200, 30 40 100, 50 60 255. The 2 added before dividing by 4 rounds to
    // nearest, and missing pixels add 0 while the divisor stays 4.
    const auto src = argbFromRows (3, 3, { v (10), v (20), v (200), v (30), v (40), v (100), v (50), v (60), v (255) });
    const auto half = halveImage (src);
    ASSERT_EQ (half.getWidth(), 2);
    ASSERT_EQ (half.getHeight(), 2);
    EXPECT_EQ (half.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (rawPixel (half, 0, 0), v (25)); // (10 + 20 + 30 + 40 + 2) / 4
    EXPECT_EQ (rawPixel (half, 1, 0), v (75)); // (200 + 100 + 2) / 4: half the block is missing
    EXPECT_EQ (rawPixel (half, 0, 1), v (28)); // (50 + 60 + 2) / 4
    EXPECT_EQ (rawPixel (half, 1, 1), v (64)); // (255 + 2) / 4: a corner pixel alone

    // A single pixel is its own last column and row: the size stays 1 x 1 instead of dropping to
    // 0, and the value falls to (255 + 2) / 4 = 64.
    const auto one = halveImage (argbFromRows (1, 1, { v (255) }));
    ASSERT_EQ (one.getBounds(), juce::Rectangle<int> (1, 1));
    EXPECT_EQ (rawPixel (one, 0, 0), v (64));

    // A null image is accepted and comes back as an invalid one.
    EXPECT_FALSE (halveImage ({}).isValid());
}

TEST (HalveImage, RoundsEachChannelOnItsOwn)
{
    // Each channel of the 2 x 2 block carries its own case: {four source values} -> mean.
    struct Case
    {
        std::array<Bytes, 4> block;
        Bytes mean;
    };
    // Read the blocks by column. In the first, the sums 1, 2, 5 and 1020 plus 2, divided by 4,
    // give 0, 1, 1 and 255, so a mean of exactly one half rounds up and full alpha does not
    // overflow. In the second, 6, 101, 2 and 1019 give 2, 25, 1 and 255. A carry from one channel
    // into its neighbour would break one of these.
    const Case cases[] = {
        { { Bytes { 0, 0, 1, 255 }, Bytes { 0, 0, 1, 255 }, Bytes { 0, 1, 1, 255 }, Bytes { 1, 1, 2, 255 } },
          { 0, 1, 1, 255 } },
        { { Bytes { 1, 10, 0, 254 }, Bytes { 1, 20, 0, 255 }, Bytes { 2, 30, 0, 255 }, Bytes { 2, 41, 2, 255 } },
          { 2, 25, 1, 255 } },
    };
    for (const auto& c : cases)
    {
        const auto half = halveImage (argbFromRows (2, 2, { c.block.begin(), c.block.end() }));
        ASSERT_EQ (half.getBounds(), juce::Rectangle<int> (1, 1));
        EXPECT_EQ (rawPixel (half, 0, 0), c.mean);
    }
}

TEST (HalveImage, TakesOpaqueImagesAsArgb)
{
    juce::Image rgb (juce::Image::RGB, 2, 2, false, juce::SoftwareImageType());
    // All four pixels are opaque white, so the mean must be too; an alpha not filled in on the way
    // to ARGB would show up as less than 0xff.
    rgb.clear (rgb.getBounds(), juce::Colours::white);
    const auto half = halveImage (rgb);
    ASSERT_EQ (half.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (half.getPixelAt (0, 0).getARGB(), 0xffffffffu);
}

//==============================================================================
TEST (LogoMips, SixLevelsEachHalfTheLastRoundedUp)
{
    const auto& logo = getLogoImage();
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getBounds(), juce::Rectangle<int> (394, 96));
    EXPECT_EQ (logo.getFormat(), juce::Image::ARGB);

    const auto& levels = getLogoMips();
    // Odd widths round up: 197 gives 99, 99 gives 50 and 25 gives 13, so deep levels are slightly
    // wider than 394 / 2^n.
    const std::pair<int, int> sizes[] = { { 394, 96 }, { 197, 48 }, { 99, 24 }, { 50, 12 }, { 25, 6 }, { 13, 3 } };
    ASSERT_EQ (levels.size(), std::size (sizes));
    // Image equality compares the shared pixel data object, not the pixels, so level 0 has to be
    // the logo itself and not a copy of it.
    EXPECT_EQ (levels.front(), logo);
    for (size_t n = 0; n < levels.size(); ++n)
        EXPECT_EQ (levels[n].getBounds(), juce::Rectangle<int> (sizes[n].first, sizes[n].second)) << "level " << n;
}

TEST (LogoLevel, SmallestLevelAtLeastAsHighAsTheDrawing)
{
    // The level heights are 96, 48, 24, 12, 6 and 3. A drawing 48.01 pixels high needs level 0,
    // because level 1 would have to be enlarged, while exactly 48 takes level 1. Above 96 no level
    // is high enough and level 0 serves; below 3 the last level is kept.
    const std::pair<float, int> cases[] = { { 100.0f, 0 }, { 60.0f, 0 }, { 48.01f, 0 }, { 48.0f, 1 }, { 30.0f, 1 },
                                            { 24.0f, 2 },  { 12.5f, 2 }, { 6.0f, 4 },   { 3.0f, 5 },  { 1.0f, 5 } };
    for (const auto& [height, level] : cases)
        EXPECT_EQ (getLogoLevelFor (height), level) << height << " device pixels";
}

TEST (DrawLogo, DrawsTheMatchingLevelExactlyOntoTheFittedRectangle)
{
    // The fitted rectangle in a 5 : 1 area, right-aligned and vertically centred; the reference is
    // the expected level stretched onto it. Deep levels are wider than the logo over 2^n, so
    // scaling them by 2^n instead of by their own size would draw past the rectangle.
    struct Case
    {
        float areaHeight, scale;
        int level;
    };
    // The level follows from device pixels, area height times scale: 30 at scale 2 is 60 pixels
    // and takes level 0, while 3 at scale 2 is 6 and takes level 4.
    for (const auto& c : { Case { 30.0f, 1.0f, 1 }, Case { 30.0f, 2.0f, 0 }, Case { 6.0f, 1.0f, 4 },
                           Case { 3.0f, 1.0f, 5 }, Case { 3.0f, 2.0f, 4 } })
    {
        const juce::Rectangle<float> area (10.0f, 10.0f, 5.0f * c.areaHeight, c.areaHeight);
        // The logo is about 4.1 : 1, narrower than the area, so the height limits it and y is the
        // area's top. For height 30, dw is 394 * 30 / 96 = 123.125; the area ends at 160, so x is
        // 36.875.
        const auto dh = c.areaHeight, dw = 394.0f * dh / 96.0f;
        const auto x = area.getRight() - dw, y = area.getY();
        // Ten logical pixels of margin past the right edge, so a logo drawn too wide still lands
        // in the image and shows up in the comparison.
        const auto size = juce::roundToInt ((area.getRight() + 10.0f) * c.scale);

        auto drawn = juce::Image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        // This has to be a deep copy; a plain Image copy shares its pixels, and both drawings
        // would land in one picture.
        auto expected = drawn.createCopy();
        {
            juce::Graphics g (drawn);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            drawLogo (g, area, juce::Justification::right | juce::Justification::verticallyCentred);
        }
        {
            juce::Graphics g (expected);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            const auto& level = getLogoMips()[static_cast<size_t> (c.level)];
            // Scaling comes before the move, so x and y are not scaled by it. Level 5 is 13 pixels
            // wide where 394 / 32 is 12.3, so dividing by the level's own width is what makes it
            // end at dw.
            g.drawImageTransformed (level, juce::AffineTransform::scale (dw / static_cast<float> (level.getWidth()),
                                                                         dh / static_cast<float> (level.getHeight()))
                                               .translated (x, y));
        }
        EXPECT_TRUE (sameBytes (drawn, expected)) << "height " << c.areaHeight << " at scale " << c.scale;
    }
}

TEST (DrawLogo, NothingForAnEmptyArea)
{
    auto image = blankImage (40, 40);
    // createCopy duplicates the pixels; a plain copy would change along with the image and the
    // test could not fail.
    const auto before = image.createCopy();
    juce::Graphics g (image);
    // An area counts as empty when just one dimension is bad, here a zero width and then a
    // negative height.
    drawLogo (g, { 5.0f, 5.0f, 0.0f, 20.0f }, 0);
    drawLogo (g, { 5.0f, 5.0f, 20.0f, -3.0f }, 0);
    EXPECT_TRUE (sameBytes (image, before));
}

//==============================================================================
TEST (TickMarks, FirstMiddleAndLastTicksAreTheLongOnes)
{
    // Probes along each tick's direction: every tick covers 1.45 R; only the majors reach 1.545 R
    // (they end at 1.56 R, the minors at 1.49 R); nothing lies inside 1.36 R or outside 1.62 R.
    struct Case
    {
        int count;
        // Indices of the long ticks: the first, (count - 1) / 2 and the last, so count is odd in
        // both cases.
        std::vector<int> majors;
    };
    const juce::Point<float> centre (100.0f, 100.0f);
    const auto radius = 40.0f;
    for (const auto& c : { Case { 21, { 0, 10, 20 } }, Case { 13, { 0, 6, 12 } } })
    {
        auto image = blankImage (200, 200);
        {
            juce::Graphics g (image);
            drawTickMarks (g, centre, radius, 1.0f, c.count);
        }
        const auto at = [&] (int i, float r)
        {
            // Ticks spread over 270 degrees from -135 to 135, with 0 pointing up and angles
            // growing clockwise. For 21 ticks the step is 13.5 degrees, so tick 10 stands at 0.
            // The cosine is negated below because y grows downwards.
            const auto a =
                juce::degreesToRadians (static_cast<float> (i) * 270.0f / static_cast<float> (c.count - 1) - 135.0f);
            return brightestAround (image, centre + juce::Point<float> (std::sin (a), -std::cos (a)) * (r * radius));
        };
        // Ink per tick (brightness summed over the pixels nearest each tick's angle) does not depend
        // on how a thin line falls on the pixel grid: a major is longer and brighter than a minor.
        std::vector<double> ink (static_cast<size_t> (c.count), 0.0);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto d =
                    juce::Point<float> (static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f) - centre;
                const auto degrees = juce::radiansToDegrees (std::atan2 (d.x, -d.y));
                // The inverse of the angle formula in at: with 21 ticks, 0 degrees gives 135 * 20
                // / 270 = 10. Pixels well inside the gap at the bottom give numbers below 0 or
                // past the last tick, such as 23 straight down, and are left out.
                const auto nearest = juce::roundToInt ((degrees + 135.0f) * static_cast<float> (c.count - 1) / 270.0f);
                if (nearest >= 0 && nearest < c.count)
                    ink[static_cast<size_t> (nearest)] += brightness (image.getPixelAt (x, y));
            }
        // The weakest major is set against the strongest minor, so one wrong tick cannot hide in
        // an average.
        double leastMajor = 1.0e9, mostMinor = 0.0;
        for (int i = 0; i < c.count; ++i)
        {
            const bool major = std::find (c.majors.begin(), c.majors.end(), i) != c.majors.end();
            SCOPED_TRACE (testing::Message() << c.count << " ticks, tick " << i);
            EXPECT_GT (at (i, 1.45f), 40);
            // With radius 40 this probe lies 61.8 pixels out, between the minors' end at 59.6 and
            // the majors' at 62.4. Ink means more than 40, which leaves room for faint spill from
            // a minor's end into the 3 x 3 window.
            EXPECT_EQ (at (i, 1.545f) > 40, major);
            // Exactly 0 can be asked for since the image starts black: at 54.4 and 64.8 pixels the
            // probes stay clear of both tick ends.
            EXPECT_EQ (at (i, 1.36f), 0);
            EXPECT_EQ (at (i, 1.62f), 0);
            const auto tickInk = ink[static_cast<size_t> (i)];
            if (major)
                leastMajor = std::min (leastMajor, tickInk);
            else
                mostMinor = std::max (mostMinor, tickInk);
        }
        EXPECT_GT (leastMajor, 2.0 * mostMinor) << c.count << " ticks";
    }
}

//==============================================================================
TEST (FaceLabel, NeverSmallerThanNineAndAHalfPixels)
{
    // Ink width of "POWER" (size 9.5 face units): at width 600 it is drawn 9.5 pixels high, as at
    // width 720, not 7.9; twice the scale gives about twice the width.
    const auto inkWidth = [] (float s)
    {
        auto image = blankImage (400, 100);
        {
            juce::Graphics g (image);
            drawFaceLabel (g, s, "POWER", 100.0f, 20.0f, 9.5f, 0.26f);
        }
        // Both start at impossible ends, so the first ink pixel sets them. Without ink the result
        // is -1 - 400 + 1 = -400, which the ASSERT on atFull catches.
        int left = image.getWidth(), right = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (brightness (image.getPixelAt (x, y)) > 60)
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                }
        return right - left + 1;
    };
    const auto atFull = inkWidth (1.0f);
    ASSERT_GT (atFull, 20);
    // Without the minimum the label would be about a sixth narrower, more than 3 pixels for a
    // width above 20, so a tolerance of 1 tells the two apart.
    EXPECT_NEAR (inkWidth (600.0f / 720.0f), atFull, 1);
    EXPECT_GT (inkWidth (2.0f), 1.7 * atFull);
}

//==============================================================================
TEST (PaintFace, SameFaceEveryTime)
{
    // Whatever looks random in the face must repeat from call to call, down to the last byte, at
    // plain and at double scale.
    EXPECT_TRUE (sameBytes (renderFace (720, 440), renderFace (720, 440)));
    EXPECT_TRUE (sameBytes (renderFace (1152, 704, 2.0f), renderFace (1152, 704, 2.0f)));
}

TEST (PaintFace, ReadoutPanelAndItsDividerAtEverySize)
{
    // The divider sits on the row 316 s rounded half to even (630 wide: 276.5 gives 276).
    struct Case
    {
        int width, height, dividerRow;
    };
    // At 600 wide, 316 s is 263.33 and gives row 263; at 1152 it is 505.6 and gives 506.
    for (const auto& c :
         { Case { 600, 367, 263 }, Case { 630, 385, 276 }, Case { 720, 440, 316 }, Case { 1152, 704, 506 } })
    {
        SCOPED_TRACE (testing::Message() << c.width << " x " << c.height);
        const auto face = renderFace (c.width, c.height);
        const auto x = juce::roundToInt (450.0f * static_cast<float> (c.width) / 720.0f);
        EXPECT_EQ (face.getPixelAt (x, c.dividerRow).getARGB(), 0xff17191cu);
        // The rows just above and below share one other colour, so the divider is a single full
        // pixel row at each of these widths. A line on a fractional row would tint a neighbour and
        // miss its own colour.
        EXPECT_EQ (face.getPixelAt (x, c.dividerRow - 1).getARGB(), 0xff06080au);
        EXPECT_EQ (face.getPixelAt (x, c.dividerRow + 1).getARGB(), 0xff06080au);
    }
}

TEST (PaintFace, CollarsSitCentredOnTheSmallKnobCentres)
{
    // The collar leaves a round hole of 0.9 knob radii over the panel; its centroid is the collar's
    // centre. The reference is the bare panel, which the face paints first.
    for (const auto& [width, height] : { std::pair<int, int> { 600, 367 }, { 720, 440 }, { 1152, 704 } })
    {
        const auto s = static_cast<float> (width) / 720.0f;
        const auto face = renderFace (width, height);
        const auto panel = barePanel (width, height);
        const auto radius = 40.0f * s;
        for (const auto cx : { 426.0f, 536.0f, 646.0f })
        {
            // At width 600 the centre is at y = 148.33. A collar snapped to row 148 would be a
            // third of a pixel off, more than the 0.3 allowed below.
            const juce::Point<float> centre (cx * s, 178.0f * s);
            SCOPED_TRACE (testing::Message() << width << " wide, knob at " << cx);
            double sumX = 0.0, sumY = 0.0, count = 0.0;
            const auto window = juce::roundToInt (1.1f * radius);
            for (int y = juce::roundToInt (centre.y) - window; y <= juce::roundToInt (centre.y) + window; ++y)
                for (int x = juce::roundToInt (centre.x) - window; x <= juce::roundToInt (centre.x) + window; ++x)
                    if (juce::Point<float> (static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f)
                                .getDistanceFrom (centre)
                            < 1.1f * radius
                        && face.getPixelAt (x, y) == panel.getPixelAt (x, y))
                    {
                        // The half makes this an average of pixel centres, as in the distance test
                        // above; without it the centroid would come out half a pixel too far left
                        // and up.
                        sumX += x + 0.5;
                        sumY += y + 0.5;
                        count += 1.0;
                    }
            // This is the area of a circle of one full knob radius, of which a hole of 0.9 radii
            // covers 0.81. At width 720 it is about 5027, so some 4070 pixels are expected and
            // 3632 to 4536 accepted.
            const auto hole = juce::MathConstants<double>::pi * radius * radius;
            EXPECT_GT (count, 0.85 * 0.85 * hole);
            EXPECT_LT (count, 0.95 * 0.95 * hole);
            EXPECT_NEAR (sumX / count, centre.x, 0.3);
            EXPECT_NEAR (sumY / count, centre.y, 0.3);
        }
    }
}

TEST (PaintFace, AccentTitleInItsBox)
{
    const auto face = renderFace (720, 440);
    // left starts at the full width, so a face without the title fails both checks at the end.
    int count = 0, left = 720;
    // The scan covers more than the title's box, so red ink that spills out of it is found and
    // reported with its position.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 500; ++x)
        {
            const auto c = face.getPixelAt (x, y);
            // Asking for more than twice the other channels leaves out grey and white ink, however
            // bright.
            if (c.getRed() > 100 && c.getRed() > 2 * c.getGreen() && c.getRed() > 2 * c.getBlue())
            {
                EXPECT_TRUE (juce::Rectangle<int> (37, 43, 302, 50).contains (x, y)) << x << ", " << y;
                ++count;
                left = std::min (left, x);
            }
        }
    EXPECT_GT (count, 1000);
    EXPECT_LE (left, 44); // left-aligned: starts at the box's edge
}

TEST (PaintFace, MakerLineRightAlignedInItsBoxAtEverySize)
{
    // The maker line's ink against the bare panel, in the band under the switch labels and left of the
    // bottom-right screw: it lies in the box (488, 408, 188, 14), right-aligned and centred on its middle row.
    for (const auto& [width, height] : { std::pair<int, int> { 600, 367 }, { 720, 440 }, { 1152, 704 } })
    {
        SCOPED_TRACE (testing::Message() << width << " x " << height);
        const auto s = static_cast<float> (width) / 720.0f;
        const auto face = renderFace (width, height);
        const auto panel = barePanel (width, height);
        const auto box = juce::Rectangle<float> (488.0f, 408.0f, 188.0f, 14.0f) * s;
        // The band reaches past the box on every side, so ink outside the box is seen, yet it ends
        // at x = 682, short of the screw centred at 694.
        const auto band = juce::Rectangle<float> (380.0f, 406.0f, 302.0f, 34.0f) * s;
        juce::Rectangle<int> ink;
        int count = 0;
        for (int y = juce::roundToInt (band.getY()); y < juce::roundToInt (band.getBottom()); ++y)
            for (int x = juce::roundToInt (band.getX()); x < juce::roundToInt (band.getRight()); ++x)
                if (brightness (face.getPixelAt (x, y)) > brightness (panel.getPixelAt (x, y)) + 40)
                {
                    const juce::Rectangle<int> pixel (x, y, 1, 1);
                    // The first pixel replaces the empty starting rectangle and later ones widen
                    // it; count goes up either way.
                    ink = count++ == 0 ? pixel : ink.getUnion (pixel);
                }
        // Without ink the rectangle means nothing, so the test ends here instead of running the
        // position checks.
        ASSERT_GT (count, 50) << "no maker line";
        EXPECT_TRUE (box.expanded (1.0f).contains (ink.toFloat())) << ink.toString() << " outside " << box.toString();
        // Right-aligned: the ink stops short of the box's edge only by the kerning after the last letter.
        EXPECT_GE (static_cast<float> (ink.getRight()), box.getRight() - (0.3f * 9.5f * s + 1.5f)) << ink.toString();
        EXPECT_NEAR (ink.toFloat().getCentreY(), box.getCentreY(), 1.0f) << ink.toString();
        // At width 720 this asks for more than 56.4 pixels, so a speck or a single letter at the
        // right edge is not taken for the whole line.
        EXPECT_GT (static_cast<float> (ink.getWidth()), 0.3f * box.getWidth()) << ink.toString();
    }
}

TEST (PaintFace, FourScrewsEachAtItsOwnAngle)
{
    // Inside the head everything but the slot's angle is alike, so the heads differ only by their seeds.
    const auto face = renderFace (720, 440);
    // Reads a disc of radius 5, 81 pixels, in a fixed order so that two heads compare as vectors.
    // The four centres lie 26 pixels in from the edges of the 720 x 440 face.
    const auto head = [&face] (int cx, int cy)
    {
        std::vector<juce::uint32> pixels;
        int bright = 0;
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx)
                if (dx * dx + dy * dy <= 25)
                {
                    const auto c = face.getPixelAt (cx + dx, cy + dy);
                    pixels.push_back (c.getARGB());
                    bright += brightness (c) > 0x50 ? 1 : 0;
                }
        // More than 40 of the 81 pixels must be bright. Patches of bare panel could differ by
        // their texture alone, and the comparison of the heads would then pass without any screws.
        EXPECT_GT (bright, static_cast<int> (pixels.size()) / 2) << "screw at " << cx << ", " << cy;
        return pixels;
    };
    const std::vector<std::vector<juce::uint32>> heads { head (26, 26), head (694, 26), head (26, 414),
                                                         head (694, 414) };
    // Starting j at i + 1 compares each of the six pairs once and keeps a head from being compared
    // with itself.
    for (size_t i = 0; i < heads.size(); ++i)
        for (size_t j = i + 1; j < heads.size(); ++j)
            EXPECT_NE (heads[i], heads[j]) << "screws " << i << " and " << j;
}
} // namespace
