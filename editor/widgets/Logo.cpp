#include "editor/widgets/Logo.h"

#include "assets/MakerLogo.h"

namespace pruma::ui
{
namespace
{
constexpr int maxLogoLevels = 8;
constexpr int smallestHalvedHeight = 4; // a level at least this high is halved once more
} // namespace

const juce::Image& getLogoImage()
{
    static const juce::Image logo = []
    {
        const auto decoded = juce::ImageFileFormat::loadFrom (MakerLogo::maker_logo_png,
                                                              static_cast<size_t> (MakerLogo::maker_logo_pngSize));
        // A software image, so that making the levels reads its pixels in place.
        return decoded.isValid() ? juce::SoftwareImageType().convert (decoded.convertedToFormat (juce::Image::ARGB))
                                 : juce::Image();
    }();
    return logo;
}

const std::vector<juce::Image>& getLogoMips()
{
    static const std::vector<juce::Image> levels = []
    {
        std::vector<juce::Image> result;
        const auto& logo = getLogoImage();
        if (! logo.isValid())
            return result;
        result.push_back (logo);
        while (result.size() < static_cast<size_t> (maxLogoLevels) && result.back().getHeight() >= smallestHalvedHeight)
            result.push_back (halveImage (result.back()));
        return result;
    }();
    return levels;
}

int getLogoLevelFor (float deviceHeight)
{
    const auto& levels = getLogoMips();
    if (levels.empty())
        return 0;

    const auto needed = static_cast<double> (deviceHeight) - 0.001;
    const auto logoHeight = static_cast<double> (levels.front().getHeight());
    auto level = static_cast<int> (levels.size()) - 1;
    while (level >= 1 && needed > logoHeight / static_cast<double> (1 << level))
        --level;
    return level;
}

juce::Image halveImage (const juce::Image& src)
{
    if (! src.isValid())
        return {};

    const auto source = src.convertedToFormat (juce::Image::ARGB);
    const auto sw = source.getWidth(), sh = source.getHeight();
    const auto dw = (sw + 1) / 2, dh = (sh + 1) / 2;
    juce::Image result (juce::Image::ARGB, dw, dh, true, juce::SoftwareImageType());

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    // Every channel is treated alike, so the byte order of the pixel format does not matter.
    for (int j = 0; j < dh; ++j)
        for (int i = 0; i < dw; ++i)
        {
            unsigned sums[4] = { 0, 0, 0, 0 };
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                {
                    const auto x = 2 * i + dx, y = 2 * j + dy;
                    if (x >= sw || y >= sh)
                        continue;
                    const auto* p = in.getPixelPointer (x, y);
                    for (int c = 0; c < 4; ++c)
                        sums[c] += p[c];
                }
            auto* q = out.getPixelPointer (i, j);
            for (int c = 0; c < 4; ++c)
                q[c] = static_cast<juce::uint8> ((sums[c] + 2) / 4);
        }
    return result;
}

void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, int justificationFlags)
{
    const auto& logo = getLogoImage();
    if (! logo.isValid() || ! (area.getWidth() > 0.0f && area.getHeight() > 0.0f))
        return;

    const auto iw = static_cast<float> (logo.getWidth()), ih = static_cast<float> (logo.getHeight());
    const auto scale = std::min (area.getHeight() / ih, area.getWidth() / iw);
    const auto dw = iw * scale, dh = ih * scale;
    const juce::Justification justification (justificationFlags);

    auto x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x += (area.getWidth() - dw) / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x += area.getWidth() - dw;

    auto y = area.getY();
    if (justification.testFlags (juce::Justification::verticallyCentred))
        y += (area.getHeight() - dh) / 2.0f;
    else if (justification.testFlags (juce::Justification::bottom))
        y += area.getHeight() - dh;

    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // The software renderer's high quality is bilinear, which aliases when it minifies by more than
    // half; a level of about the device size avoids that. Other renderers filter for themselves.
    auto& context = g.getInternalContext();
    auto level = 0;
    if (dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context) != nullptr)
        level = getLogoLevelFor (context.getPhysicalPixelScaleFactor() * dh);

    // Each level is scaled by its own size: odd widths round up when halved, so a level is slightly
    // wider than the logo over 2^n and scaling it by 2^n would draw it too wide.
    const auto& image = level >= 1 ? getLogoMips()[static_cast<size_t> (level)] : logo;
    g.drawImageTransformed (image, juce::AffineTransform::scale (dw / static_cast<float> (image.getWidth()),
                                                                 dh / static_cast<float> (image.getHeight()))
                                       .translated (x, y));
}
} // namespace pruma::ui
