/*
 * Paints the key cap and its label, scaled from a design height of 28. The toggle state and the
 * press choose one of two cap slots, and each slot keeps its reduced image until the needed pixel
 * size changes.
 */
#include "editor/widgets/TipsKey.h"

#include "assets/PrumaArtGeometry.h"
#include "editor/widgets/ButtonMarks.h"
#include "editor/widgets/FaceColours.h"
#include "editor/widgets/ImagePlacement.h"
#include "editor/widgets/PrumaButton.h"
#include "uikit/glass/Fonts.h"

namespace pruma::ui
{
TipsKey::TipsKey() : juce::Button ("TIPS") { setButtonText ("TIPS"); }

TipsKey::~TipsKey() = default;

int TipsKey::neededCapPixels (int height, float displayScale) noexcept
{
    const auto u = static_cast<float> (height) / 28.0f;
    // Height 56 at scale 1 and height 28 at scale 2 need the same size.
    return std::max (8, juce::roundToInt (9.0f * u * displayScale / art::capRadiusFraction));
}

void TipsKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto h = static_cast<float> (getHeight());
    const auto u = h / 28.0f;
    const bool on = getToggleState();
    const auto slot = (on && ! down) ? 0 : 1;
    const auto need = neededCapPixels (getHeight(), g.getInternalContext().getPhysicalPixelScaleFactor());

    auto& cap = keyCaps[static_cast<std::size_t> (slot)];
    // A cap that could not be loaded stays null, so the next paint tries again.
    if (cap.image.isNull() || cap.pixelSize != need)
    {
        // Halving step by step keeps the 256-pixel cap sharp without resampling all of it every paint.
        auto image = getButtonCap (slot == 0 ? ButtonCap::up : ButtonCap::down);
        // With 60 pixels needed, 256 goes to 128 and then 64, where it stops because 64 is not
        // above 120.
        while (image.isValid() && image.getWidth() > 2 * need && image.getWidth() >= 4)
            image = image.rescaled (image.getWidth() / 2, image.getHeight() / 2, juce::Graphics::highResamplingQuality);
        cap = { image, need };
        ++capBuilds;
    }

    // The radius comes from the image's real width, which may be larger than the size asked for.
    drawImageAt (g, cap.image, { 46.0f * u, h * 0.5f },
                 art::capRadiusFraction * static_cast<float> (cap.image.getWidth()), 9.0f * u, art::capCentreX,
                 art::capCentreY);

    const auto textAlpha = ! isEnabled() ? 0.25f : (on ? (highlighted ? 1.0f : 0.88f) : (highlighted ? 0.6f : 0.36f));
    g.setColour (colours::ink.withAlpha (textAlpha));
    g.setFont (plexa4::glass::makeFontWithKerning (9.5f * u, 0.26f, false));
    g.drawText (getButtonText(), juce::Rectangle<float> (0.0f, 0.0f, 31.0f * u, h), juce::Justification::centredRight,
                false);

    if (hasKeyboardFocus (false))
        drawControlOutline (g, getWidth(), getHeight(), 0.7f);
}
} // namespace pruma::ui
