#include "WidgetTestSupport.h"
#include "editor/widgets/ConsoleButton.h"
#include "editor/widgets/MenuDots.h"
#include "editor/widgets/PrumaButton.h"
#include "editor/widgets/PrumaKnob.h"
#include "editor/widgets/TipsKey.h"
#include "support/DesktopWindow.h"

#include <gtest/gtest.h>

// The marks a widget draws for keyboard focus, the mouse and the disabled state, probed where their
// geometry puts them. Focus is real: each widget is its own window on the test display.

namespace
{
const juce::Colour ink (0xffe8e4da);

// `top` at opacity `a` over an opaque or transparent pixel, unpremultiplied as getPixelAt gives it.
juce::Colour over (juce::Colour top, float a, juce::Colour below)
{
    const float b = below.getFloatAlpha();
    const float out = a + b * (1.0f - a);
    const auto mix = [&] (float t, float u) { return out > 0.0f ? (t * a + u * b * (1.0f - a)) / out : 0.0f; };
    return juce::Colour::fromFloatRGBA (mix (top.getFloatRed(), below.getFloatRed()),
                                        mix (top.getFloatGreen(), below.getFloatGreen()),
                                        mix (top.getFloatBlue(), below.getFloatBlue()), out);
}

void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const std::string& where)
{
    SCOPED_TRACE (where + ": " + actual.toDisplayString (true).toStdString() + " vs "
                  + expected.toDisplayString (true).toStdString());
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance);
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance);
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance);
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance);
}

std::string at (int x, int y) { return "pixel " + std::to_string (x) + "," + std::to_string (y); }

//==============================================================================
struct KnobMarks : ::testing::Test
{
    // 100 x 100: centre (50, 50), radius r = 100 / 3.
    static constexpr int side = 100;
    static constexpr float r = side / 3.0f;

    KnobMarks()
    {
        knob.setRange (0.0, 1.0);
        knob.setValue (0.4, juce::dontSendNotification);
        knob.setSize (side, side);
    }
    juce::Image paint() { return pruma::test::paintAtScale (knob, 1.0f); }

    pruma::ui::PrumaKnob knob { pruma::ui::PrumaKnob::smallKind };
};
} // namespace

TEST_F (KnobMarks, HoverLightensTheFaceWithinTheRadiusOnly)
{
    pruma::test::DesktopWindow window (knob);
    const auto plain = paint();
    window.hover ({ 50.0f, 50.0f });
    ASSERT_TRUE (knob.isMouseOverOrDragging());
    const auto hovered = paint();
    window.leave();

    // White at 0x09 over the face inside radius r; the same pixels outside it.
    for (const auto& [x, y] : { std::pair { 50, 50 }, { 40, 62 }, { 50, 19 }, { 77, 50 } })
        expectNear (hovered.getPixelAt (x, y), over (juce::Colours::white, 0x09 / 255.0f, plain.getPixelAt (x, y)), 1,
                    at (x, y));
    for (const auto& [x, y] : { std::pair { 50, 15 }, { 85, 50 }, { 50, 90 } })
        EXPECT_EQ (hovered.getPixelAt (x, y), plain.getPixelAt (x, y)) << at (x, y);
    EXPECT_EQ (paint().getPixelAt (50, 50), plain.getPixelAt (50, 50)) << "gone when the mouse leaves";
}

TEST_F (KnobMarks, FocusRingSitsAtElevenTenthsOfTheRadiusWhileTheKnobHoldsFocus)
{
    pruma::test::DesktopWindow window (knob);
    const auto plain = paint();
    ASSERT_TRUE (window.grabFocus());
    const auto focused = paint();
    ASSERT_TRUE (knob.hasKeyboardFocus (false));

    // An outline of radius 1.1 r, 1.2 thick: at the top it covers y 12.73..13.93, so 0.27 of row 12
    // and 0.93 of row 13; ink at 0xe6.
    const float top = 50.0f - 1.1f * r;
    for (int y = 10; y <= 16; ++y)
    {
        const float coverage = juce::jlimit (0.0f, 1.0f,
                                             std::min (static_cast<float> (y + 1), top + 0.6f)
                                                 - std::max (static_cast<float> (y), top - 0.6f));
        // JUCE's edge table rounds coverage a little differently from exact area.
        expectNear (focused.getPixelAt (50, y), over (ink, 0xe6 / 255.0f * coverage, plain.getPixelAt (50, y)), 10,
                    at (50, y));
    }
    EXPECT_EQ (focused.getPixelAt (50, 50), plain.getPixelAt (50, 50)) << "no fill";

    // A parent that holds focus is not the knob holding it.
    juce::Component child;
    child.setWantsKeyboardFocus (true);
    child.setBounds (0, 0, 5, 5);
    knob.addAndMakeVisible (child);
    ASSERT_TRUE (window.grabFocus (child));
    EXPECT_EQ (paint().getPixelAt (50, 13), plain.getPixelAt (50, 13));
    knob.removeChildComponent (&child);
}

//==============================================================================
namespace
{
struct ConsoleLook : ::testing::Test
{
    ConsoleLook() { button.setSize (120, 30); }
    juce::Image paint() { return pruma::test::paintButtonState (button, false, false); }

    pruma::ui::ConsoleButton button { "Default" };
    const juce::Colour fill { 0xff17191d }, rim { 0xff46484b };
};

// How far the text lifts the red channel above the fill, summed over the text area.
double textInk (const juce::Image& image, juce::Colour fill)
{
    double sum = 0.0;
    for (int y = 4; y < 26; ++y)
        for (int x = 10; x < 110; ++x)
            sum += image.getPixelAt (x, y).getRed() - fill.getRed();
    return sum;
}
} // namespace

TEST_F (ConsoleLook, OutlineTurnsInkAndThickerWithFocus)
{
    pruma::test::DesktopWindow window (button);
    // The outline runs on (0.5, 0.5, w - 1, h - 1). Unfocused, 1.0 thick in grey: column 0 exactly,
    // column 1 untouched. Focused, 1.5 thick in ink: all of column 0 and a quarter of column 1.
    const auto plain = paint();
    EXPECT_EQ (plain.getPixelAt (0, 15), rim);
    EXPECT_EQ (plain.getPixelAt (1, 15), fill);
    expectNear (plain.getPixelAt (119, 15), rim, 2, "right edge");

    ASSERT_TRUE (window.grabFocus());
    const auto focused = paint();
    ASSERT_TRUE (button.hasKeyboardFocus (false));
    expectNear (focused.getPixelAt (0, 15), ink, 1, "left edge");
    expectNear (focused.getPixelAt (1, 15), over (ink, 0.25f, fill), 2, "inside the left edge");
    expectNear (focused.getPixelAt (60, 0), ink, 1, "top edge");
    EXPECT_EQ (focused.getPixelAt (4, 15), fill);
}

TEST_F (ConsoleLook, DisabledTextDimsToFortyPercent)
{
    const auto enabled = textInk (paint(), fill);
    ASSERT_GT (enabled, 2000.0);
    button.setEnabled (false);
    const auto disabled = paint();
    // The same glyphs in ink at 0.4 instead of 0.95 over the same fill.
    EXPECT_NEAR (textInk (disabled, fill) / enabled, 0.4 / 0.95, 0.02);
    EXPECT_EQ (disabled.getPixelAt (4, 15), fill) << "the body is not veiled";
    EXPECT_EQ (disabled.getPixelAt (0, 15), rim);
}

//==============================================================================
// The round buttons share one focus mark: a rounded rectangle inset 0.7, 1.3 thick, in ink at the
// button's own alpha. Mid-height on the left it covers 0.95 of column 0 and 0.35 of column 1.
TEST (ButtonFocusMarks, OutlineInInkAtEachButtonsAlpha)
{
    pruma::ui::PrumaButton autoButton (true);
    pruma::ui::MenuDots dots;
    pruma::ui::TipsKey tips;
    struct Case
    {
        const char* name;
        juce::Button* button;
        std::function<juce::Image()> draw;
        int w, h;
        float alpha;
    };
    const auto drawing = [] (auto& b) { return [&b] { return pruma::test::paintButtonState (b, false, false); }; };
    for (const auto& c : { Case { "AUTO", &autoButton, drawing (autoButton), 34, 34, 1.0f },
                           Case { "options", &dots, drawing (dots), 28, 28, 0.7f },
                           Case { "TIPS", &tips, drawing (tips), 58, 28, 0.7f } })
    {
        SCOPED_TRACE (c.name);
        c.button->setSize (c.w, c.h);
        pruma::test::DesktopWindow window (*c.button);
        const auto& draw = c.draw;
        const auto plain = draw();
        ASSERT_TRUE (window.grabFocus());
        const auto focused = draw();
        ASSERT_TRUE (c.button->hasKeyboardFocus (false));

        const int y = c.h / 2;
        expectNear (focused.getPixelAt (0, y), over (ink, c.alpha * 0.95f, plain.getPixelAt (0, y)), 3, "column 0");
        expectNear (focused.getPixelAt (1, y), over (ink, c.alpha * 0.35f, plain.getPixelAt (1, y)), 3, "column 1");
        EXPECT_EQ (focused.getPixelAt (3, y), plain.getPixelAt (3, y));
    }
}
