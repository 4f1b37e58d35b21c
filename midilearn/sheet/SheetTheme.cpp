/*
 * Supplies the fonts, letter case, measuring and drawing of the sheet's text. getTextWidth and
 * drawText both go through getFont and applyCase, so a measured width belongs to the text as
 * drawn.
 */
#include "midilearn/sheet/SheetTheme.h"

#include "uikit/glass/Fonts.h"

namespace tarnel::midi
{
// Copy and move, by constructor or assignment, all come through here. A new member must be added
// to this list, or the target keeps its own value without notice.
void SheetTheme::copyStyle (const SheetTheme& other)
{
    if (this == &other)
        return;
    fontProvider = other.fontProvider;
    scrim = other.scrim;
    panel = other.panel;
    fieldFill = other.fieldFill;
    edge = other.edge;
    rule = other.rule;
    textStrong = other.textStrong;
    textNormal = other.textNormal;
    textMuted = other.textMuted;
    textDim = other.textDim;
    title = other.title;
    accentBar = other.accentBar;
    accent = other.accent;
    cornerRadius = other.cornerRadius;
    underlineThickness = other.underlineThickness;
    upperCaseTitle = other.upperCaseTitle;
    upperCaseHeadings = other.upperCaseHeadings;
    minScale = other.minScale;
    maxScale = other.maxScale;
}

juce::Font SheetTheme::getFont (int role) const
{
    // The provider receives the scale and has to apply it, because its font is returned as it is.
    if (fontProvider)
        return fontProvider (role, scale);
    switch (role)
    {
        case Role::title:
            return plexa4::glass::makeFontWithKerning (12.0f * scale, 0.2f, false);
        case Role::heading:
            return plexa4::glass::makeFontWithKerning (10.0f * scale, 0.12f, false);
        case Role::note:
            return plexa4::glass::makeFont (11.0f * scale, false);
        // Name, value and word share this font with unknown roles.
        default:
            return plexa4::glass::makeFont (13.0f * scale, false);
    }
}

juce::String SheetTheme::applyCase (int role, const juce::String& text) const
{
    if ((role == Role::title && upperCaseTitle) || (role == Role::heading && upperCaseHeadings))
        return text.toUpperCase();
    return text;
}

float SheetTheme::getTextWidth (int role, const juce::String& text) const
{
    // JUCE 7.0.5 has no static GlyphArrangement::getStringWidth; the font's own measure is the same.
    return getFont (role).getStringWidthFloat (applyCase (role, text));
}

void SheetTheme::drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, int role,
                           juce::Colour colour, juce::Justification justification) const
{
    g.setColour (colour);
    g.setFont (getFont (role));
    g.drawText (applyCase (role, text), area.toFloat(), justification, true);
}

SheetTheme& SheetTheme::getDefault()
{
    // Built on the first call and returned as a mutable reference, so a change reaches every word
    // that has no theme of its own.
    static SheetTheme theme;
    return theme;
}
} // namespace tarnel::midi
