#include "uikit/glass/Fonts.h"

namespace plexa4::glass
{
juce::Font makeFont (float height, bool bold)
{
    // JUCE 7.0.5 has no FontOptions: the same font is the default sans-serif name with a style name.
    // Giving the height through the constructor leaves the point height unset, as FontOptions does.
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), bold ? "Bold" : "Regular", height);
}

juce::Font makeFontWithKerning (float height, float kerning, bool bold)
{
    return makeFont (height, bold).withExtraKerningFactor (kerning);
}
} // namespace plexa4::glass
