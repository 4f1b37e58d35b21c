#include "support/DesktopWindow.h"
#include "uikit/glass/GlassLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

// Pixel probes of the slider painters at the places their geometry puts each mark. Every expected
// position and colour is worked out here from the look's measurements, not taken from the look.

using plexa4::glass::GlassLookAndFeel;

namespace
{
const juce::Colour accent (0xffff4a2b), hotAccent (0xffff7861);
const juce::Colour linearTrack (0xff10141a), textBright (0xfff2f5f8), dim (0xff4e555f);
constexpr float pi = juce::MathConstants<float>::pi;

juce::Image blank (int w, int h) { return { juce::Image::ARGB, w, h, true, juce::SoftwareImageType() }; }

// The cap image's logical side for a diameter: the body plus a shadow pad of 0.3 of it on each side.
int capSide (int diameter)
{
    const int c = std::max (diameter, 8);
    return c + 2 * static_cast<int> (std::ceil (0.3 * c));
}

struct Blend
{
    float alpha;
    juce::Colour colour;
};

// `top` at opacity `a` over a pixel, as JUCE composites (unpremultiplied result).
Blend over (juce::Colour top, float a, juce::Colour below)
{
    const float b = below.getFloatAlpha();
    const float out = a + b * (1.0f - a);
    const auto mix = [&] (float t, float u) { return out > 0.0f ? (t * a + u * b * (1.0f - a)) / out : 0.0f; };
    return { out, juce::Colour::fromFloatRGBA (mix (top.getFloatRed(), below.getFloatRed()),
                                               mix (top.getFloatGreen(), below.getFloatGreen()),
                                               mix (top.getFloatBlue(), below.getFloatBlue()), out) };
}

void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const std::string& where)
{
    SCOPED_TRACE (where);
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance);
    if (expected.getAlpha() > 40) // below that, 8-bit premultiplied storage loses the colour
    {
        EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance);
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance);
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance);
    }
}

//==============================================================================
struct LinearSliderPaint : ::testing::Test
{
    // A horizontal slider 200 x 24: track 192 x 5 at (4, 9.5); a vertical one 24 x 200 the other way round.
    static constexpr int length = 200, cross = 24;
    static constexpr float trackStart = 4.0f, trackLength = 192.0f, trackCross = 5.0f;
    static constexpr float trackMid = 12.0f; // 9.5 + 5 / 2
    static constexpr int thumbDiameter = 20; // cross size 24 - 4, within 12..20

    juce::Image paint (float sliderPos, bool horizontal = true)
    {
        auto image = horizontal ? blank (length, cross) : blank (cross, length);
        juce::Graphics g (image);
        look.drawLinearSlider (g, 0, 0, image.getWidth(), image.getHeight(), sliderPos, 0.0f, 0.0f,
                               horizontal ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical, slider);
        return image;
    }

    GlassLookAndFeel look;
    juce::Slider slider;
};
} // namespace

TEST_F (LinearSliderPaint, ThumbIsTheOpaqueCapWhereverItSits)
{
    const int side = capSide (thumbDiameter);
    const auto cap = look.getKnobImage (thumbDiameter, 1.0f);
    ASSERT_EQ (cap.getWidth(), side);

    // At the track's start (the slider's minimum) nothing but the faint highlight was drawn before it.
    for (const float pos : { trackStart, 100.0f, trackStart + trackLength, trackStart - 30.0f })
    {
        const auto image = paint (pos);
        const float centreX = juce::jlimit (trackStart, trackStart + trackLength, pos);
        const int originX = juce::roundToInt (centreX) - side / 2, originY = juce::roundToInt (trackMid) - side / 2;
        int probed = 0;
        for (int dy = -7; dy <= 7; ++dy)
            for (int dx = -7; dx <= 7; ++dx)
            {
                const int x = juce::roundToInt (centreX) + dx, y = juce::roundToInt (trackMid) + dy;
                if (dx * dx + dy * dy > 49 || std::abs (dx) < 2 || x < 0 || x >= length || y < 0 || y >= cross)
                    continue; // outside the body, on the grip line or off the image
                const auto expected = cap.getPixelAt (x - originX, y - originY);
                ASSERT_EQ (expected.getAlpha(), 255);
                expectNear (image.getPixelAt (x, y), expected, 2,
                            "thumb at " + std::to_string (pos) + ", pixel " + std::to_string (x) + ","
                                + std::to_string (y));
                ++probed;
            }
        EXPECT_GT (probed, 60);
    }
}

TEST_F (LinearSliderPaint, FillGlowsFromTheTrackStartToTheThumbAndTheRestIsTrack)
{
    const auto image = paint (150.0f); // fill (4, 9.5) to 150; thumb over 134..166
    const auto nearStart = image.getPixelAt (10, 12), nearThumb = image.getPixelAt (120, 12);
    for (const auto& c : { nearStart, nearThumb })
    {
        EXPECT_EQ (c.getAlpha(), 255);
        EXPECT_EQ (c.getRed(), 255);
        EXPECT_GE (c.getGreen(), accent.getGreen() - 1);
        EXPECT_LE (c.getGreen(), hotAccent.getGreen() + 1);
    }
    EXPECT_LT (nearStart.getGreen() + 10, nearThumb.getGreen()) << "accent at the start, hot accent towards the thumb";

    EXPECT_EQ (image.getPixelAt (180, 12), linearTrack) << "past the thumb the bare track";
    EXPECT_EQ (image.getPixelAt (180, 8).getAlpha(), 0) << "no glow past the thumb";

    // The glow: the fill grown by 2 px, accent at 0x33, so rows 7.5..9.5 above the track.
    expectNear (image.getPixelAt (60, 8), accent.withAlpha ((juce::uint8) 0x33), 2, "glow");
    EXPECT_EQ (image.getPixelAt (60, 6).getAlpha(), 0);

    // The outer highlight: white at 0x0f, 1 px high from y 14.9, so 0.9 of row 15.
    EXPECT_NEAR (image.getPixelAt (180, 15).getAlpha(), 0.9 * 0x0f, 1.5);
}

TEST_F (LinearSliderPaint, VerticalFillRunsFromTheThumbDownToTheBottom)
{
    const auto image = paint (100.0f, false); // track (9.5, 4) 5 x 192; thumb centre (12, 100)
    EXPECT_EQ (image.getPixelAt (12, 150).getRed(), 255);
    EXPECT_EQ (image.getPixelAt (12, 150).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (12, 50), linearTrack) << "above the thumb the bare track";

    const int side = capSide (thumbDiameter);
    const auto cap = look.getKnobImage (thumbDiameter, 1.0f);
    expectNear (image.getPixelAt (5, 100), cap.getPixelAt (5 - (12 - side / 2), 100 - (100 - side / 2)), 2, "thumb");
}

TEST_F (LinearSliderPaint, DisabledPaintsAtThirtyEightPercent)
{
    slider.setEnabled (false);
    const auto track = paint (100.0f).getPixelAt (180, 12);
    EXPECT_NEAR (track.getAlpha(), 0.38 * 255, 1.5);
    EXPECT_NEAR (track.getRed(), linearTrack.getRed(), 4);
    EXPECT_NEAR (track.getBlue(), linearTrack.getBlue(), 4);
}

TEST_F (LinearSliderPaint, FocusRingOnlyWhileTheSliderHoldsFocus)
{
    slider.setSize (length, cross);
    pruma::test::DesktopWindow window (slider);
    // The ring: (1, 1, 198, 22), radius 4, 1.2 thick, textBright at 0xa6; a column through its top
    // edge away from the corners sums to thickness x alpha.
    const auto ringColumn = [] (const juce::Image& image)
    {
        double sum = 0.0;
        for (int y = 0; y < 4; ++y)
            sum += image.getPixelAt (180, y).getAlpha();
        return sum;
    };
    EXPECT_EQ (ringColumn (paint (100.0f)), 0.0);

    ASSERT_TRUE (window.grabFocus());
    const auto focused = paint (100.0f);
    ASSERT_TRUE (slider.hasKeyboardFocus (false));
    EXPECT_NEAR (ringColumn (focused), 1.2 * 0xa6, 12.0);
    EXPECT_GT (focused.getPixelAt (180, 1).getBlue(), 200) << "textBright, not the accent";
}

//==============================================================================
namespace
{
struct RotaryCase
{
    int side;         // square component
    float start, end; // rotary angles
    float sliderPos;
};

/** The rotary geometry, from the component size, as the look lays it out. */
struct RotaryGeometry
{
    explicit RotaryGeometry (int size)
    {
        const float w = std::max (static_cast<float> (size) - 12.0f, 0.0f);
        box = w;
        radius = w / 2.0f;
        cx = cy = 6.0f + radius;
        R = radius - 4.5f;
        k = R * 0.66f;
        capDiameter = std::max (juce::roundToInt (2.0f * k), 10);
    }
    juce::Point<float> at (float angle, float rho) const
    {
        return { cx + rho * std::sin (angle), cy - rho * std::cos (angle) };
    }
    float box, radius, cx, cy, R, k;
    int capDiameter;
};

struct RotarySliderPaint : ::testing::Test
{
    juce::Image paint (int size, float start, float end, float pos)
    {
        auto image = blank (size, size);
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, size, size, pos, start, end, slider);
        return image;
    }

    // What lies under the marks near the centre: the cap image, drawn centred at (cx, cy).
    juce::Colour capPixel (const RotaryGeometry& geo, int x, int y)
    {
        const auto cap = look.getKnobImage (geo.capDiameter, 1.0f);
        const float origin = geo.cx - static_cast<float> (cap.getWidth()) / 2.0f;
        EXPECT_FLOAT_EQ (origin, std::round (origin)) << "the probe needs an unscaled, whole-pixel cap";
        return cap.getPixelAt (x - static_cast<int> (origin), y - static_cast<int> (origin));
    }

    GlassLookAndFeel look;
    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
};
} // namespace

TEST_F (RotarySliderPaint, TicksAppearOnceTheGapBetweenCapAndArcReachesTenAndAHalf)
{
    // R - k = 0.34 R: side 83 gives R 31 and a gap of 10.54 (ticks), side 82 R 30.5 and 10.37 (none).
    // The tick straight up is a vertical line on x = cx from radius k + 2.5 to min(R - 5, k + 5.8).
    struct Case
    {
        int size;
        float start, end;
        float alpha; // of the tick at the top; 0 for none
    };
    // Upright tick: i = 10 of -pi/2..pi/2 (every fifth: 0.55) or i = 3 of -0.6..3.4 (the others: 0.32).
    for (const auto& c : { Case { 83, -pi / 2.0f, pi / 2.0f, 0.55f }, Case { 83, -0.6f, 3.4f, 0.32f },
                           Case { 82, -pi / 2.0f, pi / 2.0f, 0.0f }, Case { 82, -0.6f, 3.4f, 0.0f } })
    {
        SCOPED_TRACE ("side " + std::to_string (c.size) + " from " + std::to_string (c.start));
        const RotaryGeometry geo (c.size);
        ASSERT_EQ (geo.R - geo.k >= 10.5f, c.alpha > 0.0f);
        const auto image = paint (c.size, c.start, c.end, 0.0f);

        const float inner = geo.k + 2.5f, outer = std::min (geo.R - 5.0f, geo.k + 5.8f);
        for (int y = static_cast<int> (std::ceil (geo.cy - outer)); y + 1 <= static_cast<int> (geo.cy - inner); ++y)
            for (int x = static_cast<int> (std::floor (geo.cx - 0.5f)); static_cast<float> (x) < geo.cx + 0.5f; ++x)
            {
                // Whole pixels only: with side 83 the 1 px line on x = 41.5 covers column 41 exactly.
                const auto below = capPixel (geo, x, y);
                const float coverage = c.size == 83 ? 1.0f : 0.5f;
                const auto expected = c.alpha > 0.0f ? over (dim, c.alpha * coverage, below).colour : below;
                expectNear (image.getPixelAt (x, y), expected, 3,
                            "pixel " + std::to_string (x) + "," + std::to_string (y));
            }
    }
}

TEST_F (RotarySliderPaint, ValueArcOnlyPastFourThousandthsButPointerAndDotAlways)
{
    const int size = 83;
    const RotaryGeometry geo (size);
    const float start = -pi / 2.0f, end = pi / 2.0f;

    // Three pixels outside the arc's start, the 9 px glow of the arc and the 9 px halo of the end dot
    // both reach; nothing else does.
    const auto startPoint = geo.at (start, geo.R);
    const int px = static_cast<int> (startPoint.x) - 3, py = static_cast<int> (startPoint.y);
    const float halo = 0x59 / 255.0f, glow = 0x29 / 255.0f;

    const auto atThreshold = paint (size, start, end, 0.004f);
    EXPECT_NEAR (atThreshold.getPixelAt (px, py).getAlpha(), halo * 255.0f, 4.0) << "the end dot alone";
    const auto justPast = paint (size, start, end, 0.01f);
    EXPECT_NEAR (justPast.getPixelAt (px, py).getAlpha(), (1.0f - (1.0f - glow) * (1.0f - halo)) * 255.0f, 4.0)
        << "the arc's glow under the dot";

    // Half way, the 3 px gradient stroke covers the arc at 45 degrees up from its start.
    const auto half = paint (size, start, end, 0.5f);
    const auto onArc = geo.at (-pi / 4.0f, geo.R);
    const auto arc = half.getPixelAt (static_cast<int> (onArc.x), static_cast<int> (onArc.y));
    EXPECT_EQ (arc.getAlpha(), 255);
    EXPECT_GT (arc.getRed(), 250);
    EXPECT_GE (arc.getGreen(), accent.getGreen() - 2);
    EXPECT_LE (arc.getGreen(), hotAccent.getGreen() + 2);
    const auto beyond = geo.at (pi / 4.0f, geo.R); // past the value: the bare track
    EXPECT_LT (half.getPixelAt (static_cast<int> (beyond.x), static_cast<int> (beyond.y)).getRed(), 80);

    // The pointer is drawn at the start angle even with no arc: a 2 px line from 0.45 k to 0.88 k.
    const auto pointer = geo.at (start, 0.66f * geo.k);
    const auto p = atThreshold.getPixelAt (static_cast<int> (pointer.x), static_cast<int> (pointer.y));
    EXPECT_GT (p.getBrightness(), 0.8f);
}

TEST_F (RotarySliderPaint, RingShowsFocusStrongerThanHover)
{
    const int size = 83;
    const RotaryGeometry geo (size);
    slider.setSize (size, size);
    pruma::test::DesktopWindow window (slider);

    // The ring: an ellipse round the square grown by 1 px, so its top is on y = cy - radius - 1; the
    // column through it sums to thickness x alpha.
    const auto ringColumn = [&] (const juce::Image& image)
    {
        const int x = static_cast<int> (geo.cx);
        const int top = static_cast<int> (geo.cy - geo.radius - 1.0f);
        double sum = 0.0;
        for (int y = top - 2; y <= top + 2; ++y)
            sum += image.getPixelAt (x, y).getAlpha();
        return sum;
    };
    const auto draw = [&] { return paint (size, -pi / 2.0f, pi / 2.0f, 0.3f); };

    EXPECT_EQ (ringColumn (draw()), 0.0);
    window.hover ({ geo.cx, geo.cy });
    ASSERT_TRUE (slider.isMouseOverOrDragging());
    EXPECT_NEAR (ringColumn (draw()), 0.8 * 0.25 * 255, 8.0);

    ASSERT_TRUE (window.grabFocus());
    const auto focused = draw();
    ASSERT_TRUE (slider.hasKeyboardFocus (true));
    EXPECT_NEAR (ringColumn (focused), 1.3 * 0.65 * 255, 12.0) << "focus wins over hover";
    window.leave();
}

TEST (GlassSliderTextBox, DisabledTextIsDrawnAtAlpha0x66)
{
    GlassLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow);
    slider.setLookAndFeel (&look);
    slider.setRange (0.0, 10.0, 0.1);
    slider.setValue (8.8);
    slider.setSize (120, 60);
    juce::Label* box = nullptr;
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);

    const auto ink = [&]
    {
        auto image = blank (box->getWidth(), box->getHeight());
        juce::Graphics g (image);
        look.drawLabel (g, *box);
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getAlpha();
        return sum;
    };
    const auto enabled = ink();
    ASSERT_GT (enabled, 255.0 * 10);
    slider.setEnabled (false);
    EXPECT_NEAR (ink() / enabled, 0x66 / 255.0, 0.02) << "the same glyphs at 0x66 instead of 0xff";
    slider.setLookAndFeel (nullptr);
}
