#include "uikit/glass/GlassLookAndFeel.h"

#include "uikit/glass/Colours.h"
#include "uikit/glass/Fonts.h"
#include "uikit/glass/Panels.h"

#include <algorithm>
#include <cmath>

namespace plexa4::glass
{
namespace
{
const juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// Angles run clockwise from twelve o'clock, as in JUCE's arcs and rotary parameters: 0 gives (cx,
// cy - radius) and pi / 2 gives (cx + radius, cy). Pointers and dots placed with this therefore
// line up with centredArc.
juce::Point<float> onCircle (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

juce::Path centredArc (float cx, float cy, float radius, float from, float to)
{
    juce::Path arc;
    // The last argument starts a new sub-path; without it the arc would be joined by a line to the
    // path's previous position.
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    return arc;
}

// Counts a focused child as well, such as the text editor open inside a slider's value box, so the
// focus ring stays while the user types.
bool holdsFocus (const juce::Component& c)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == &c || c.isParentOf (focused));
}

float physicalScale (juce::Graphics& g)
{
    // Never below 1, so a shrunken view scales down a full-size cap instead of caching a coarse
    // one.
    return std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
}

// Hue in 24 steps, saturation and brightness in 16: small accent changes keep the cached caps.
juce::Colour quantisedKey (juce::Colour accent)
{
    float h = 0, s = 0, v = 0;
    accent.getHSB (h, s, v);
    // For example, a hue of 0.03 gives round (0.72) / 24, about 0.042, and nearby hues land on the
    // same step. Alpha is forced to 1, so a translucent accent shares the key of its opaque twin.
    return juce::Colour::fromHSV (std::round (h * 24.0f) / 24.0f, std::round (s * 16.0f) / 16.0f,
                                  std::round (v * 16.0f) / 16.0f, 1.0f);
}
} // namespace

GlassLookAndFeel::GlassLookAndFeel() : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme())
{
    setColour (juce::ResizableWindow::backgroundColourId, colours::windowBackground);
    setColour (juce::Label::textColourId, colours::text);
    setColour (juce::Label::textWhenEditingColourId, colours::textBright);
    setColour (juce::Slider::textBoxBackgroundColourId, colours::transparent);
    setColour (juce::Slider::textBoxOutlineColourId, colours::transparent);
    setColour (juce::Slider::textBoxTextColourId, colours::textBright);
    setColour (juce::TextEditor::backgroundColourId, colours::surface);
    setColour (juce::TextEditor::outlineColourId, colours::transparent);
    setColour (juce::TextEditor::focusedOutlineColourId, colours::transparent);
    setColour (juce::TextEditor::textColourId, colours::textBright);
    setColour (juce::ComboBox::backgroundColourId, colours::surface);
    setColour (juce::ComboBox::outlineColourId, colours::transparent);
    setColour (juce::ComboBox::textColourId, colours::text);
    setColour (juce::ComboBox::arrowColourId, colours::textMuted);
    setColour (juce::PopupMenu::backgroundColourId, colours::surface);
    setColour (juce::PopupMenu::textColourId, colours::text);
    // Comes through setAccent so that the two members and the colour ids derived from them are
    // filled together.
    setAccent (colours::defaultAccent, colours::defaultHotAccent);
}

GlassLookAndFeel::~GlassLookAndFeel() = default;

// Rewrites only the ids that depend on the accent. Nothing is repainted here and no cap is
// dropped: a cap with an outdated colour key is rendered again when next looked up.
void GlassLookAndFeel::setAccent (juce::Colour newAccent, juce::Colour newHotAccent)
{
    accent = newAccent;
    hotAccent = newHotAccent;
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha ((juce::uint8) 0xe6));
    setColour (juce::PopupMenu::highlightedTextColourId, colours::ink);
    setColour (juce::TextEditor::highlightColourId, accent.withAlpha ((juce::uint8) 0x59));
    setColour (juce::CaretComponent::caretColourId, accent);
}

// Shared by drawLabel and getLabelFont so that the painted value and the label's reported font
// keep the same height.
float GlassLookAndFeel::getValueFontHeight (juce::Slider& slider)
{
    return static_cast<bool> (slider.getProperties()["p4TightValue"]) ? 10.5f : 13.5f;
}

//==============================================================================
void GlassLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool highlighted, bool down)
{
    // Needs a name: an unnamed temporary would be destroyed at the end of this statement, before
    // anything is painted.
    const DisabledFade fade (g, button);
    // Leaves 2 px on each side. A 100 x 30 button gets a 96 x 26 body with radius 13, a full pill.
    const float w = std::max (static_cast<float> (button.getWidth()) - 4.0f, 0.0f);
    const float h = std::max (static_cast<float> (button.getHeight()) - 4.0f, 0.0f);
    const float radius = h * 0.5f;

    if (button.getToggleState())
        drawGlassPanel (g, { 2.6f, 2.6f, std::max (w - 1.2f, 0.0f), std::max (h - 1.2f, 0.0f) }, accent, hotAccent,
                        radius, down);
    else
        drawDarkPanel (g, { 2.0f, 2.0f, w, h }, radius, highlighted, down);

    if (button.hasKeyboardFocus (false))
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0xa6));
        // The ring lies 1.4 px outside the body, and its radius grows by the same 1.4 to stay
        // concentric. Its 1.2 px stroke reaches 0.6 px further out, exactly to the component's
        // edge, so it is not cut off.
        g.drawRoundedRectangle ({ 0.6f, 0.6f, std::max (w + 2.8f, 0.0f), std::max (h + 2.8f, 0.0f) }, h * 0.5f + 1.4f,
                                1.2f);
    }
}

juce::Font GlassLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return makeFontWithKerning (10.5f, 0.08f, true);
}

void GlassLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const DisabledFade fade (g, button);
    g.setFont (getTextButtonFont (button, button.getHeight()));
    const juce::Rectangle<int> area (4, 0, std::max (button.getWidth() - 8, 0), std::max (button.getHeight(), 0));
    const auto text = button.getButtonText();

    if (button.getToggleState())
    {
        // A darker copy 1 px lower goes down first; the ink text painted over it then looks
        // raised.
        g.setColour (accent.darker (0.55f).withAlpha ((juce::uint8) 0x8c));
        g.drawFittedText (text, area.translated (0, 1), juce::Justification::centred, 1);
        g.setColour (colours::ink);
    }
    else
    {
        g.setColour (highlighted ? colours::textBright : colours::text);
    }
    g.drawFittedText (text, area, juce::Justification::centred, 1);
}

juce::Font GlassLookAndFeel::getPopupMenuFont() { return makeFont (13.0f, false); }

//==============================================================================
void GlassLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                     juce::ComboBox& box)
{
    const float w = std::max (static_cast<float> (width) - 1.6f, 0.0f);
    const float h = std::max (static_cast<float> (height) - 1.6f, 0.0f);
    drawDarkPanel (g, { 0.8f, 0.8f, w, h }, 8.0f, box.isMouseOver (false), isButtonDown);

    // Uses holdsFocus rather than the box's own focus, so an editable box keeps its outline while
    // its inner editor has the keyboard.
    if (holdsFocus (box))
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0xa6));
        g.drawRoundedRectangle ({ 0.8f, 0.8f, w, h }, 8.0f, 1.0f);
    }

    // The arrow's centre sits 14 px in from the body's right edge. At a width of 120, w is 118.4
    // and ax is 105.2, so the chevron spans 101.2 to 109.2.
    const float ax = 0.8f + w - 14.0f;
    const float cy = 0.8f + h * 0.5f + 0.5f;
    juce::Path chevron;
    chevron.startNewSubPath (ax - 4.0f, cy - 2.0f);
    chevron.lineTo (ax, cy + 2.5f);
    chevron.lineTo (ax + 4.0f, cy - 2.0f);
    g.setColour (colours::textMuted);
    g.strokePath (chevron, roundStroke (1.6f));
}

juce::Font GlassLookAndFeel::getComboBoxFont (juce::ComboBox&) { return makeFontWithKerning (10.5f, 0.06f, true); }

//==============================================================================
void GlassLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A label directly inside a slider is its value box and gets the value font; other labels take
    // the stock drawing.
    auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent());
    if (slider == nullptr)
    {
        juce::LookAndFeel_V2::drawLabel (g, label);
        return;
    }
    if (label.isBeingEdited())
        return; // the editor shows alone

    g.setColour (colours::textBright.withAlpha ((juce::uint8) (label.isEnabled() ? 0xff : 0x66)));
    g.setFont (makeFont (getValueFontHeight (*slider), true));
    g.drawFittedText (label.getText(), 0, 0, label.getWidth(), label.getHeight(), label.getJustificationType(), 1);
}

// JUCE asks for this font when it opens a label's editor, so it has to match the one drawLabel
// uses or the value would change size on editing.
juce::Font GlassLookAndFeel::getLabelFont (juce::Label& label)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent()))
        return makeFont (getValueFontHeight (*slider), true);
    return label.getFont();
}

juce::Label* GlassLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    if (label->getJustificationType() != juce::Justification::centred)
        label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, colours::textBright);
    label->setColour (juce::Label::backgroundColourId, colours::transparent);
    label->setColour (juce::Label::outlineColourId, colours::transparent);
    label->setColour (juce::Label::backgroundWhenEditingColourId, colours::surface);
    // Fixed when the box is made: a later setAccent does not reach this label's own colour until
    // the slider builds a new box.
    label->setColour (juce::Label::outlineWhenEditingColourId, accent.withAlpha ((juce::uint8) 0x99));
    return label;
}

//==============================================================================
void GlassLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                         juce::Slider& slider)
{
    const bool horizontal = style == juce::Slider::LinearHorizontal;
    if (! horizontal && style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                slider);
        return;
    }

    const DisabledFade fade (g, slider);
    const auto fx = static_cast<float> (x), fy = static_cast<float> (y);
    const auto fw = static_cast<float> (width), fh = static_cast<float> (height);

    const float tw = horizontal ? std::max (fw - 8.0f, 8.0f) : 5.0f;
    const float th = horizontal ? 5.0f : std::max (fh - 8.0f, 8.0f);
    const float tx = fx + (fw - tw) / 2.0f;
    const float ty = fy + (fh - th) / 2.0f;

    g.setColour (colours::linearTrack);
    g.fillRoundedRectangle (tx, ty, tw, th, 2.5f);

    g.setColour (colours::black.withAlpha ((juce::uint8) 0x73));
    if (horizontal)
        g.fillRect (juce::Rectangle<float> (tx + 1.5f, ty, std::max (tw - 3.0f, 0.0f), 1.2f));
    else
        g.fillRect (juce::Rectangle<float> (tx, ty + 1.5f, 1.2f, std::max (th - 3.0f, 0.0f)));

    g.setColour (colours::white.withAlpha ((juce::uint8) 0x0f));
    if (horizontal)
        g.fillRect (juce::Rectangle<float> (tx + 1.5f, ty + th + 0.4f, tw - 3.0f, 1.0f));
    else
        g.fillRect (juce::Rectangle<float> (tx + tw + 0.4f, ty + 1.5f, 1.0f, th - 3.0f));

    const float p = horizontal ? juce::jlimit (tx, tx + tw, sliderPos) : juce::jlimit (ty, ty + th, sliderPos);
    const auto fill = horizontal ? juce::Rectangle<float> (tx, ty, std::max (p - tx, 0.0f), th)
                                 : juce::Rectangle<float> (tx, p, tw, std::max (ty + th - p, 0.0f));
    if ((horizontal ? fill.getWidth() : fill.getHeight()) > 1.0f)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0x33));
        g.fillRoundedRectangle (fill.expanded (2.0f), 4.5f);
        g.setGradientFill ({ accent, fill.getBottomLeft(), hotAccent, fill.getTopRight(), false });
        g.fillRoundedRectangle (fill, 2.5f);
    }

    const int cross = horizontal ? height : width;
    const int n = juce::jlimit (12, 20, cross - 4);
    const juce::Point<float> centre =
        horizontal ? juce::Point<float> (p, ty + th / 2.0f) : juce::Point<float> (tx + tw / 2.0f, p);
    drawKnobImage (g, n, centre);

    if (holdsFocus (slider))
    {
        g.setColour (colours::textBright.withAlpha ((juce::uint8) 0xa6));
        g.drawRoundedRectangle ({ fx + 1.0f, fy + 1.0f, std::max (fw - 2.0f, 0.0f), std::max (fh - 2.0f, 0.0f) }, 4.0f,
                                1.2f);
    }

    const float half = static_cast<float> (n) * 0.21f;
    g.setColour (colours::textBright.withAlpha ((juce::uint8) 0xeb));
    if (horizontal)
        g.drawLine (centre.x, centre.y - half, centre.x, centre.y + half, 1.6f);
    else
        g.drawLine (centre.x - half, centre.y, centre.x + half, centre.y, 1.6f);
}

void GlassLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float startAngle, float endAngle, juce::Slider& slider)
{
    const DisabledFade fade (g, slider);

    const float w = std::max (static_cast<float> (width) - 12.0f, 0.0f);
    const float h = std::max (static_cast<float> (height) - 12.0f, 0.0f);
    const float side = std::min (w, h);
    const float bx = static_cast<float> (x) + 6.0f + (w - side) / 2.0f;
    const float by = static_cast<float> (y) + 6.0f + (h - side) / 2.0f;
    const float radius = side / 2.0f;
    const float cx = bx + radius, cy = by + radius;
    const float R = radius - 4.5f;
    const float k = R * 0.66f;
    const float a = startAngle + sliderPos * (endAngle - startAngle);

    drawKnobImage (g, std::max (juce::roundToInt (2.0f * k), 10), { cx, cy });

    const juce::Rectangle<float> ring (bx - 1.0f, by - 1.0f, std::max (side + 2.0f, 0.0f),
                                       std::max (side + 2.0f, 0.0f));
    if (slider.hasKeyboardFocus (true))
    {
        g.setColour (colours::textBright.withAlpha (0.65f));
        g.drawEllipse (ring, 1.3f);
    }
    else if (slider.isMouseOverOrDragging())
    {
        g.setColour (colours::textBright.withAlpha (0.25f));
        g.drawEllipse (ring, 0.8f);
    }

    if (R - k >= 10.5f)
    {
        for (int i = 0; i <= 20; ++i)
        {
            const float angle = startAngle + static_cast<float> (i) * (endAngle - startAngle) / 20.0f;
            g.setColour (colours::dim.withAlpha (i % 5 == 0 ? 0.55f : 0.32f));
            g.drawLine ({ onCircle (cx, cy, k + 2.5f, angle), onCircle (cx, cy, std::min (R - 5.0f, k + 5.8f), angle) },
                        1.0f);
        }
    }

    g.setColour (colours::edge.withAlpha ((juce::uint8) 0xe6));
    g.strokePath (centredArc (cx, cy, R, startAngle, endAngle), roundStroke (1.6f));

    if (sliderPos > 0.004f)
    {
        const auto valueArc = centredArc (cx, cy, R, startAngle, a);
        g.setColour (accent.withAlpha ((juce::uint8) 0x29));
        g.strokePath (valueArc, roundStroke (9.0f));
        g.setGradientFill ({ accent, cx - R, cy + R, hotAccent, cx + R, cy - R, false });
        g.strokePath (valueArc, roundStroke (3.0f));
    }

    g.setColour (colours::textBright.withAlpha ((juce::uint8) 0xeb));
    g.drawLine ({ onCircle (cx, cy, 0.45f * k, a), onCircle (cx, cy, 0.88f * k, a) }, 2.0f);

    const auto dot = onCircle (cx, cy, R, a);
    g.setColour (hotAccent.withAlpha ((juce::uint8) 0x59));
    g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (dot));
    g.setColour (hotAccent);
    g.fillEllipse (juce::Rectangle<float> (4.2f, 4.2f).withCentre (dot));
}

//==============================================================================
float GlassLookAndFeel::getKnobImageSide (int diameter) noexcept
{
    // Has to match the geometry in renderKnobImage: a cap of at least 8 px plus shadow padding on
    // both sides. Diameter 34 gives a pad of 11 and a side of 56, in logical units before scaling.
    const int c = std::max (diameter, 8);
    const int pad = static_cast<int> (std::ceil (0.3 * c));
    return static_cast<float> (c + 2 * pad);
}

// The reference points into the cache, and a later lookup may put a different image there. Copy
// the juce::Image to hold on to it.
const juce::Image& GlassLookAndFeel::getKnobImage (int diameter, float scale)
{
    return findKnobImage (diameter, scale).image;
}

// Finds or makes the cap for a diameter. Each diameter has at most one entry, so a new accent or
// scale renders over the old image instead of taking another slot; only an unknown diameter
// replaces the entry used longest ago.
GlassLookAndFeel::KnobImage& GlassLookAndFeel::findKnobImage (int diameter, float scale)
{
    const auto key = quantisedKey (accent);
    KnobImage* sameDiameter = nullptr;
    KnobImage* leastRecent = &knobImages[0];

    for (auto& entry : knobImages)
    {
        if (entry.diameter == diameter && entry.image.isValid())
        {
            sameDiameter = &entry;
            // Leaving early is fine: leastRecent is only used when no entry has this diameter.
            break;
        }
        if (entry.lastUse < leastRecent->lastUse)
            leastRecent = &entry;
    }

    // Compares with the requested scale, not renderScale; otherwise a cap limited in size would
    // never match and would be rendered on each paint.
    if (sameDiameter != nullptr && sameDiameter->colourKey == key.getARGB()
        && juce::approximatelyEqual (sameDiameter->scale, scale))
    {
        sameDiameter->lastUse = ++useCounter;
        return *sameDiameter;
    }

    auto& target = sameDiameter != nullptr ? *sameDiameter : *leastRecent;
    renderKnobImage (target, diameter, key, scale);
    target.lastUse = ++useCounter;
    return target;
}

void GlassLookAndFeel::drawKnobImage (juce::Graphics& g, int diameter, juce::Point<float> centre)
{
    const auto& entry = findKnobImage (diameter, physicalScale (g));
    // Derived from the real pixel count, which was rounded up. Diameter 15 at scale 1.5 has side
    // 25 and needs 37.5 pixels, so 38 are made and drawn 25.33 wide; drawing them at 25 would
    // resample the image.
    const float side = static_cast<float> (entry.image.getWidth()) / entry.renderScale;
    // drawImage takes the current colour's alpha: the cap must not inherit a faint highlight's.
    g.setOpacity (1.0f);
    g.drawImage (entry.image, juce::Rectangle<float> (side, side).withCentre (centre));
}

void GlassLookAndFeel::renderKnobImage (KnobImage& entry, int diameter, juce::Colour key, float scale)
{
    entry.diameter = diameter;
    entry.colourKey = key.getARGB();
    entry.scale = scale;

    const float c = static_cast<float> (std::max (diameter, 8));
    const float r = c / 2.0f;
    const float pad = static_cast<float> (static_cast<int> (std::ceil (0.3 * static_cast<double> (c))));
    const float side = c + 2.0f * pad;

    // A huge knob would make one entry hold a huge image: past the cap it is drawn scaled up instead.
    int pixels = std::max (1, static_cast<int> (std::ceil (side * scale)));
    float renderScale = scale;
    if (pixels > maxKnobImagePixels)
    {
        pixels = maxKnobImagePixels;
        renderScale = static_cast<float> (maxKnobImagePixels) / side;
    }
    entry.renderScale = renderScale;

    juce::Image image (juce::Image::ARGB, pixels, pixels, true, juce::NativeImageType());
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (renderScale));
        const float cx = side / 2.0f, cy = side / 2.0f;
        const juce::Rectangle<float> body (pad, pad, c, c);

        const float rho = r + 0.9f * pad;
        juce::ColourGradient shadow (colours::black.withAlpha ((juce::uint8) 0x7a), cx, cy + 0.11f * r,
                                     colours::black.withAlpha ((juce::uint8) 0), cx + rho, cy + 0.11f * r, true);
        shadow.addColour (0.60, colours::black.withAlpha ((juce::uint8) 0x52));
        shadow.addColour (0.78, colours::black.withAlpha ((juce::uint8) 0x21));
        shadow.addColour (0.91, colours::black.withAlpha ((juce::uint8) 0x0a));
        g.setGradientFill (shadow);
        g.fillEllipse (juce::Rectangle<float> (2.0f * rho, 2.0f * rho).withCentre ({ cx, cy + 0.11f * r }));

        juce::ColourGradient fill (colours::raised.brighter (0.10f), cx, pad, colours::surface.darker (0.16f), cx,
                                   pad + c, false);
        fill.addColour (0.52, colours::raised.darker (0.03f));
        g.setGradientFill (fill);
        g.fillEllipse (body);

        g.saveState();
        {
            juce::Path clip;
            clip.addEllipse (body);
            g.reduceClipRegion (clip);
            g.setGradientFill ({ colours::white.withAlpha ((juce::uint8) 0x11), cx, pad,
                                 colours::white.withAlpha ((juce::uint8) 0), cx, pad + std::max (0.42f * c, 0.0f),
                                 false });
            g.fillRect (juce::Rectangle<float> (pad, pad, c, 0.42f * c));
        }
        g.restoreState();

        g.setColour (colours::black.withAlpha ((juce::uint8) 0x1a));
        g.drawEllipse (body.reduced (0.055f * r), std::max (0.11f * r, 1.0f));

        g.setColour (colours::edge.withAlpha ((juce::uint8) 0xf2));
        g.drawEllipse ({ pad + 0.5f, pad + 0.5f, std::max (c - 1.0f, 0.0f), std::max (c - 1.0f, 0.0f) }, 1.1f);

        const float pi = juce::MathConstants<float>::pi;
        g.setColour (colours::black.withAlpha ((juce::uint8) 0x57));
        g.strokePath (centredArc (cx, cy, r - 0.8f, pi - 1.15f, pi + 1.15f), roundStroke (1.2f));

        float h = 0, s = 0, v = 0;
        key.getHSB (h, s, v);
        const auto rim = juce::Colour::fromHSV (h, s * 0.16f, juce::jlimit (0.0f, 1.0f, v * 0.4f + 0.55f), 1.0f);
        struct RimArc
        {
            float halfAngle, width, alpha;
        };
        for (const auto& arc :
             { RimArc { 1.45f, 1.6f, 0.12f }, RimArc { 1.15f, 1.3f, 0.30f }, RimArc { 0.80f, 1.0f, 0.60f } })
        {
            g.setColour (rim.withAlpha (arc.alpha));
            g.strokePath (centredArc (cx, cy, r - 1.0f, -arc.halfAngle, arc.halfAngle), roundStroke (arc.width));
        }
    }
    entry.image = image;
}
} // namespace plexa4::glass
