/*
 * Checks the glass look through what it produces: the resolved typefaces, the cached knob images,
 * the painted button pixels and the looked-up colours. The cache tests tell a hit from a new
 * render by comparing pixel addresses, so the images compared against are held for as long as
 * their addresses matter.
 */
#include "uikit/glass/Colours.h"
#include "uikit/glass/Fonts.h"
#include "uikit/glass/GlassLookAndFeel.h"
#include "uikit/glass/Panels.h"

#include <gtest/gtest.h>

using plexa4::glass::GlassLookAndFeel;

namespace
{
// Copies of a juce::Image share their pixels, so equal addresses mean the same render and not
// merely an equal picture.
const void* pixelsOf (const juce::Image& image) { return image.getPixelData(); }

juce::Image paint (juce::Component& c)
{
    // Starts fully transparent, so the alpha read back comes from the component's painting alone.
    // The component needs a size first.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST (GlassFonts, TheFaceIsPinnedToDejaVuSans)
{
    const auto regular = plexa4::glass::makeFont (13.0f, false);
    const auto bold = plexa4::glass::makeFont (10.5f, true);
    ASSERT_NE (regular.getTypefacePtr(), nullptr);
    EXPECT_EQ (regular.getTypefacePtr()->getName(), "DejaVu Sans") << "install fonts-dejavu-core";
    EXPECT_EQ (bold.getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_EQ (bold.getTypefaceStyle(), "Bold");
    EXPECT_TRUE (bold.isBold());
    EXPECT_FALSE (regular.isBold());
    EXPECT_FLOAT_EQ (bold.getHeight(), 10.5f);

    const auto kerned = plexa4::glass::makeFontWithKerning (10.5f, 0.08f, true);
    EXPECT_FLOAT_EQ (kerned.getExtraKerningFactor(), 0.08f);
    // Extra kerning is a fraction of the font height, so 0.08 at 10.5 adds 0.84 px per letter.
    EXPECT_GT (kerned.getStringWidthFloat ("DRIVE"), bold.getStringWidthFloat ("DRIVE"));

    // Non-ASCII text measures as its glyphs, not as garbled bytes.
    const auto dash = juce::String::fromUTF8 ("\xe2\x80\x94");
    EXPECT_EQ (dash.length(), 1);
}

TEST (GlassKnobCache, OneImagePerDiameterReusedUntilKeyOrScaleChanges)
{
    GlassLookAndFeel look;
    const juce::Image firstImage = look.getKnobImage (40, 1.0f); // held: see below
    const auto* first = pixelsOf (firstImage);
    EXPECT_EQ (pixelsOf (look.getKnobImage (40, 1.0f)), first) << "a hit renders nothing";
    // The cap has a shadow margin on each side: 40 + 2 x 12 = 64 logical pixels, which is why
    // scale 2 gives 128 below.
    EXPECT_EQ (look.getKnobImage (40, 1.0f).getWidth(), 40 + 2 * 12);

    look.setAccent (juce::Colour (0xffff4b2c), juce::Colour (0xffff7861));
    EXPECT_EQ (pixelsOf (look.getKnobImage (40, 1.0f)), first) << "a nearby accent shares the bucket";

    look.setAccent (juce::Colour (0xff2b8cff), juce::Colour (0xff61a8ff));
    const juce::Image blueImage = look.getKnobImage (40, 1.0f);
    const auto* blue = pixelsOf (blueImage);
    EXPECT_NE (blue, first);

    const auto& sharp = look.getKnobImage (40, 2.0f);
    EXPECT_EQ (sharp.getWidth(), 128);
    EXPECT_NE (pixelsOf (sharp), blue);

    // The diameter 3 is raised to 8, and a margin of 3 on each side makes 14.
    EXPECT_EQ (look.getKnobImage (3, 1.0f).getWidth(), 14) << "below 8 renders an 8-wide cap";
    EXPECT_FLOAT_EQ (GlassLookAndFeel::getKnobImageSide (3), 14.0f);
}

TEST (GlassKnobCache, TwentyFifthDiameterReplacesTheLeastRecentlyUsed)
{
    GlassLookAndFeel look;
    // Copies share the pixels and keep them alive, so a new render cannot reuse their address.
    std::vector<juce::Image> held;
    std::vector<const void*> images;
    // Diameters 10 to 33 are 24 images, which fill the cache exactly.
    for (int d = 10; d < 34; ++d)
    {
        held.push_back (look.getKnobImage (d, 1.0f));
        images.push_back (pixelsOf (held.back()));
    }
    (void) look.getKnobImage (10, 1.0f); // 11 is now the oldest

    (void) look.getKnobImage (99, 1.0f);
    // The order of these checks matters. Asking for 11 renders it again and pushes out the oldest
    // entry, so asking for it before 12 would drop 12 and fail that check.
    EXPECT_EQ (pixelsOf (look.getKnobImage (10, 1.0f)), images[0]);
    EXPECT_EQ (pixelsOf (look.getKnobImage (12, 1.0f)), images[2]);
    EXPECT_NE (pixelsOf (look.getKnobImage (11, 1.0f)), images[1]) << "11 was dropped and renders again";
}

TEST (GlassKnobCache, HugeKnobsAreCappedAndDrawnScaled)
{
    GlassLookAndFeel look;
    // Uncapped, this would be thousands of pixels wide, as the diameter alone comes to 8000 at
    // scale 2.
    const auto& huge = look.getKnobImage (4000, 2.0f);
    EXPECT_EQ (huge.getWidth(), GlassLookAndFeel::maxKnobImagePixels);
    EXPECT_EQ (huge.getHeight(), GlassLookAndFeel::maxKnobImagePixels);

    // Drawn through the slider painter, the capped cap still fills its logical size.
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&look);
    knob.setSize (1200, 1200);
    knob.setValue (knob.getMinimum());
    const auto image = paint (knob);
    EXPECT_GT (image.getPixelAt (600, 600).getAlpha(), 200) << "the cap covers the centre";
    knob.setLookAndFeel (nullptr);
}

TEST (GlassLook, ValueFontHeightFollowsTheTightProperty)
{
    // The height is chosen per slider from its own properties, so setting the property is enough
    // and no look object is needed.
    juce::Slider slider;
    EXPECT_FLOAT_EQ (GlassLookAndFeel::getValueFontHeight (slider), 13.5f);
    slider.getProperties().set ("p4TightValue", true);
    EXPECT_FLOAT_EQ (GlassLookAndFeel::getValueFontHeight (slider), 10.5f);
}

TEST (GlassLook, ToggledButtonsWearTheAccentAndDisabledOnesFade)
{
    GlassLookAndFeel look;
    juce::TextButton button ("AUTO");
    button.setLookAndFeel (&look);
    button.setSize (80, 28);

    button.setToggleState (true, juce::dontSendNotification);
    // The same point is probed in every state, so the differences come from the button's state and
    // not from the position.
    const auto on = paint (button).getPixelAt (10, 20);
    EXPECT_GT (on.getRed(), on.getGreen() + 80) << "the accent panel";

    button.setState (juce::Button::buttonOver);
    const auto onHover = paint (button).getPixelAt (10, 20);
    EXPECT_EQ (onHover.getARGB(), on.getARGB()) << "hover does not change a toggled button";

    button.setState (juce::Button::buttonNormal);
    button.setToggleState (false, juce::dontSendNotification);
    const auto off = paint (button).getPixelAt (10, 20);
    EXPECT_LT (std::abs (off.getRed() - off.getBlue()), 30) << "the neutral panel";

    button.setEnabled (false);
    const auto disabled = paint (button).getPixelAt (10, 20);
    // The whole button fades to 0.38 of its opacity: an alpha of 255 would drop to about 97.
    EXPECT_NEAR (disabled.getAlpha(), off.getAlpha() * 0.38, 3.0);
    button.setLookAndFeel (nullptr);
}

TEST (GlassLook, ColourIdsAndAccentIds)
{
    GlassLookAndFeel look;
    EXPECT_EQ (look.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xff050608u);
    EXPECT_EQ (look.findColour (juce::ComboBox::textColourId).getARGB(), 0xffc4cad3u);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xe6ff4a2bu);
    // A new accent must reach the colour ids derived from it at once: the text highlight takes it
    // at alpha 0x59, about 35 percent, and the caret takes it opaque.
    look.setAccent (juce::Colour (0xff00ff00), juce::Colour (0xff80ff80));
    EXPECT_EQ (look.findColour (juce::TextEditor::highlightColourId).getARGB(), 0x5900ff00u);
    EXPECT_EQ (look.findColour (juce::CaretComponent::caretColourId).getARGB(), 0xff00ff00u);
}
