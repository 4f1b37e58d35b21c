/*
 * Paints the button widgets off screen in chosen toggle, hover and press states and checks the
 * result by exact colours, single pixel alphas or mean channel values. The PrumaButton tests first
 * pin the table that turns a state into a cap, then check that the drawn caps agree with it, also
 * between two buttons that follow different rules. The TipsKey tests watch its cap slots and build
 * counter, so the order of their paints matters: later expectations count on what earlier paints
 * left behind.
 */
#include "WidgetTestSupport.h"
#include "editor/widgets/ConsoleButton.h"
#include "editor/widgets/MenuDots.h"
#include "editor/widgets/PrumaButton.h"
#include "editor/widgets/TipsKey.h"

#include <gtest/gtest.h>

namespace
{
using pruma::ui::ButtonCap;
using pruma::ui::PrumaButton;

// The size check comes first because the loops run over a alone; a larger b with the same top-left
// part would otherwise pass.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (PrumaButton, CapForEveryState)
{
    struct Case
    {
        bool lights, on, down;
        ButtonCap cap;
    };
    // A pressed button is down whatever else holds. Otherwise a button that lights is lit when on
    // and up when off, while one that does not light is up when on and down when off.
    for (const auto& c : { Case { true, true, false, ButtonCap::lit }, Case { true, false, false, ButtonCap::up },
                           Case { false, true, false, ButtonCap::up }, Case { false, false, false, ButtonCap::down },
                           Case { true, true, true, ButtonCap::down }, Case { false, true, true, ButtonCap::down } })
        EXPECT_EQ (PrumaButton::capFor (c.lights, c.on, c.down), c.cap) << c.lights << c.on << c.down;
}

class PrumaButtonLook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Equal sizes, since the tests compare pictures of the two buttons pixel by pixel.
        autoButton.setSize (34, 34);
        powerButton.setSize (34, 34);
    }
    PrumaButton autoButton { true }, powerButton { false };
};

TEST_F (PrumaButtonLook, AutoGlowsRedWhenOn)
{
    autoButton.setToggleState (true, juce::dontSendNotification);
    const auto on = pruma::test::paintButtonState (autoButton, false, false);
    autoButton.setToggleState (false, juce::dontSendNotification);
    const auto off = pruma::test::paintButtonState (autoButton, false, false);
    // Red minus green, so a cap that merely got brighter in both channels does not count as a red
    // glow.
    const auto redness = [] (const juce::Image& i)
    { return pruma::test::meanChannel (i, 0) - pruma::test::meanChannel (i, 1); };
    EXPECT_GT (redness (on), redness (off) + 3.0);
}

TEST_F (PrumaButtonLook, PowerSitsDownWhenOffAndPressedLooksTheSameForBoth)
{
    powerButton.setToggleState (true, juce::dontSendNotification);
    const auto on = pruma::test::paintButtonState (powerButton, false, false);
    powerButton.setToggleState (false, juce::dontSendNotification);
    const auto off = pruma::test::paintButtonState (powerButton, false, false);
    EXPECT_FALSE (sameImage (on, off));
    EXPECT_LT (pruma::test::meanChannel (off, 1), pruma::test::meanChannel (on, 1));

    // Switched on, this button would be lit, so matching the power button's off look shows that
    // the press overrides the light.
    autoButton.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (sameImage (pruma::test::paintButtonState (autoButton, false, true), off));
    // Hover brightens, except while pressed.
    EXPECT_TRUE (sameImage (pruma::test::paintButtonState (autoButton, true, true), off));
    // The power button is still off here, so both pictures have the same cap and only the hover
    // differs.
    const auto hover = pruma::test::paintButtonState (powerButton, true, false);
    EXPECT_GT (pruma::test::meanChannel (hover, 1), pruma::test::meanChannel (off, 1));
}

TEST_F (PrumaButtonLook, DisabledIsVeiled)
{
    powerButton.setToggleState (true, juce::dontSendNotification);
    const auto enabled = pruma::test::paintButtonState (powerButton, false, false);
    powerButton.setEnabled (false);
    const auto disabled = pruma::test::paintButtonState (powerButton, false, false);
    // A veil over the button darkens it and also covers see-through pixels, so channel 1 falls
    // while channel 3, the alpha, rises. Fading the button out would lower both.
    EXPECT_LT (pruma::test::meanChannel (disabled, 1), pruma::test::meanChannel (enabled, 1));
    EXPECT_GT (pruma::test::meanChannel (disabled, 3), pruma::test::meanChannel (enabled, 3));
}

TEST (MenuDots, DotsDimWhenDisabledAndBrightenOnHoverAndAPressShowsTheFaintOutline)
{
    pruma::ui::MenuDots dots;
    EXPECT_EQ (dots.getName(), "options");
    dots.setSize (28, 28);
    // The middle of the 28 x 28 button lies on a dot, so this alpha is the dots' opacity: 0.72
    // gives 183.6 of 255, with 2 to spare for rounding.
    const auto dotAlpha = [&dots] (bool highlighted, bool down)
    { return pruma::test::paintButtonState (dots, highlighted, down).getPixelAt (14, 14).getAlpha(); };
    const auto normal = dotAlpha (false, false), hover = dotAlpha (true, false);
    EXPECT_NEAR (normal, 0.72 * 255, 2);
    EXPECT_NEAR (hover, 0.95 * 255, 2);
    dots.setEnabled (false);
    EXPECT_NEAR (dotAlpha (false, false), 0.3 * 255, 2);
    // Enabled again, so that the outline is not measured in the dimmed state.
    dots.setEnabled (true);

    // Column 1 is at the left edge, far from the dots. A quarter of 255 is about 64, inside the
    // window of 20 to 80.
    const auto outline = [&dots] (bool down)
    { return pruma::test::paintButtonState (dots, false, down).getPixelAt (1, 14).getAlpha(); };
    EXPECT_EQ (outline (false), 0);
    EXPECT_GT (outline (true), 20);
    EXPECT_LT (outline (true), 80); // 0.25 of ink, not the focus outline's 0.7
}

TEST (TipsKey, NeedsTheCapSizeOfItsHeightAndScale)
{
    // All three fit 0.8 of the height times the scale, rounded to nearest: 44.8 gives 45, 22.4
    // gives 22 and 8 stays 8.
    EXPECT_EQ (pruma::ui::TipsKey::neededCapPixels (28, 2.0f), 45);
    EXPECT_EQ (pruma::ui::TipsKey::neededCapPixels (28, 1.0f), 22);
    EXPECT_EQ (pruma::ui::TipsKey::neededCapPixels (10, 1.0f), 8);
}

TEST (TipsKey, HalvesTheCapOnceForEachPixelSize)
{
    pruma::ui::TipsKey key;
    EXPECT_EQ (key.getName(), "TIPS");
    EXPECT_EQ (key.getButtonText(), "TIPS");
    key.setSize (58, 28);
    key.setToggleState (true, juce::dontSendNotification);

    (void) pruma::test::paintButtonState (key, false, false, 2.0f);
    EXPECT_EQ (key.getKeyCap (0).pixelSize, 45);
    EXPECT_EQ (key.getKeyCap (0).image.getWidth(), 64); // 256 -> 128 -> 64, and 64 is not above 90
    (void) pruma::test::paintButtonState (key, true, false, 2.0f);
    // The second paint differs only in hover, so it reuses the cap already built.
    EXPECT_EQ (key.getCapBuildCount(), 1);

    (void) pruma::test::paintButtonState (key, false, false, 1.0f);
    // At scale 1 the needed size drops from 45 to 22, so slot 0 is built again. Now 64 is above 44
    // and is halved once more to 32, which is not.
    EXPECT_EQ (key.getCapBuildCount(), 2);
    EXPECT_EQ (key.getKeyCap (0).pixelSize, 22);
    EXPECT_EQ (key.getKeyCap (0).image.getWidth(), 32);

    // Off or pressed uses the other slot.
    (void) pruma::test::paintButtonState (key, false, true, 1.0f);
    EXPECT_EQ (key.getKeyCap (1).pixelSize, 22);
}

TEST (TipsKey, LabelIsBrightWhenOnAndDimWhenOff)
{
    pruma::ui::TipsKey key;
    key.setSize (58, 28);
    const auto labelInk = [&key] (bool on, bool highlighted)
    {
        key.setToggleState (on, juce::dontSendNotification);
        const auto image = pruma::test::paintButtonState (key, highlighted, false);
        // Only the left 31 of the 58 columns are averaged, which keeps the rest of the key out of
        // the label's figure.
        return pruma::test::meanChannel (image.getClippedImage ({ 0, 0, 31, 28 }), 3);
    };
    const auto onLook = labelInk (true, false), offLook = labelInk (false, false);
    EXPECT_GT (onLook, offLook * 2.0);
    EXPECT_GT (labelInk (false, true), offLook);
}

TEST (ConsoleButton, FillShowsPressAndHover)
{
    pruma::ui::ConsoleButton button ("Default");
    EXPECT_EQ (button.getName(), "Default");
    button.setSize (239, 30);
    // A pixel near the left edge at half height, where the fill shows alone, so exact colours can
    // be expected.
    const auto fill = [&button] (bool highlighted, bool down)
    { return pruma::test::paintButtonState (button, highlighted, down).getPixelAt (4, 15); };
    EXPECT_EQ (fill (false, false), juce::Colour (0xff17191d));
    EXPECT_EQ (fill (true, false), juce::Colour (0xff25282c));
    // Pressed wins over hover and is darker than the idle fill.
    EXPECT_EQ (fill (true, true), juce::Colour (0xff080a0d));
}
} // namespace
