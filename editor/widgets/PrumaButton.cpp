/*
 * Paints a toggle button from one of three cap images, chosen from its toggle and press state. The
 * choice is a pure function kept apart from the drawing, which then adds hover, focus and disabled
 * layers over the cap, in that order.
 */
#include "editor/widgets/PrumaButton.h"

#include "assets/PrumaArtGeometry.h"
#include "editor/widgets/ButtonMarks.h"
#include "editor/widgets/EmbeddedImages.h"
#include "editor/widgets/FaceColours.h"
#include "editor/widgets/ImagePlacement.h"

namespace pruma::ui
{
juce::Image getButtonCap (ButtonCap cap)
{
    switch (cap)
    {
        case ButtonCap::up:
            return getEmbeddedImage (EmbeddedImage::buttonUp);
        case ButtonCap::lit:
            return getEmbeddedImage (EmbeddedImage::buttonLit);
        case ButtonCap::down:
            break;
    }
    return getEmbeddedImage (EmbeddedImage::buttonDown);
}

PrumaButton::PrumaButton (bool lights) : lightsWhenOn (lights) { setClickingTogglesState (true); }

ButtonCap PrumaButton::capFor (bool lights, bool on, bool down) noexcept
{
    if (down)
        return ButtonCap::down;
    if (lights && on)
        return ButtonCap::lit;
    if (lights || on)
        return ButtonCap::up;
    // Left here is a button that does not light and is off: it shows the down cap even when not
    // pressed.
    return ButtonCap::down;
}

void PrumaButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = getWidth(), h = getHeight();
    const auto cap = getButtonCap (capFor (lightsWhenOn, getToggleState(), down));
    // Integer halves keep the centre on a whole pixel: a width of 45 gives 22. The cap radius is
    // 0.92 of the half width, so 23 for a width of 50.
    drawImageAt (g, cap, { static_cast<float> (w / 2), static_cast<float> (h / 2) },
                 art::capRadiusFraction * static_cast<float> (cap.getWidth()), static_cast<float> (w) * 0.5f * 0.92f,
                 art::capCentreX, art::capCentreY);

    const auto fw = static_cast<float> (w), fh = static_cast<float> (h);
    if (highlighted && ! down)
    {
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x0a)));
        g.fillEllipse (2.0f, 2.0f, std::max (fw - 4.0f, 0.0f), std::max (fh - 4.0f, 0.0f));
    }
    if (hasKeyboardFocus (false))
        drawControlOutline (g, w, h, 1.0f);
    if (! isEnabled())
    {
        // Drawn last, so it dims the focus outline too.
        g.setColour (colours::panel.withAlpha (static_cast<juce::uint8> (0x99)));
        g.fillEllipse (0.0f, 0.0f, fw, fh);
    }
}
} // namespace pruma::ui
