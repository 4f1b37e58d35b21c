#pragma once

#include "uikit/glass/Colours.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarnel::midi
{
/** Text written in UTF-8 (dashes, ellipses), which juce::String's const char* constructor rejects. */
[[nodiscard]] inline juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

/** Colours, fonts by text role and metrics of the controller sheet, handed in by the editor.
    Copying or moving carries every member but `scale`: a target keeps its own layout scale, so that
    re-theming an open sheet does not disturb its layout. Message thread (fonts). */
struct SheetTheme
{
    /** Text roles, passed to the font provider. */
    struct Role
    {
        static constexpr int title = 0, name = 1, value = 2, word = 3, heading = 4, note = 5;
    };

    SheetTheme() = default;
    SheetTheme (const SheetTheme& other) { copyStyle (other); }
    SheetTheme (SheetTheme&& other) noexcept { copyStyle (other); }
    SheetTheme& operator= (const SheetTheme& other)
    {
        copyStyle (other);
        return *this;
    }
    SheetTheme& operator= (SheetTheme&& other) noexcept
    {
        copyStyle (other);
        return *this;
    }
    ~SheetTheme() = default;

    /** When set, supplies every font: (role, scale). */
    std::function<juce::Font (int, float)> fontProvider;
    juce::Colour scrim { 0xcc000000 };
    juce::Colour panel { plexa4::glass::colours::ink };
    juce::Colour fieldFill { plexa4::glass::colours::windowBackground };
    juce::Colour edge { plexa4::glass::colours::edge };
    juce::Colour rule { 0xff1a1e25 };
    juce::Colour textStrong { plexa4::glass::colours::textBright };
    juce::Colour textNormal { plexa4::glass::colours::text };
    juce::Colour textMuted { plexa4::glass::colours::textMuted };
    juce::Colour textDim { plexa4::glass::colours::dim };
    juce::Colour title { plexa4::glass::colours::text };
    juce::Colour accentBar { plexa4::glass::colours::textBright };
    juce::Colour accent { 0xff86d4f2 };
    /** Before scaling. */
    float cornerRadius = 8.0f;
    float underlineThickness = 1.0f;
    bool upperCaseTitle = true;
    bool upperCaseHeadings = true;
    float minScale = 0.75f;
    float maxScale = 2.0f;
    /** The sheet's current layout scale, written by its layout. */
    float scale = 1.0f;

    /** The provider's font, or the kit's font for the role at the current scale (13 for an unknown
        role). */
    [[nodiscard]] juce::Font getFont (int role) const;
    /** Capitals for titles and headings when their switch is on. */
    [[nodiscard]] juce::String applyCase (int role, const juce::String& text) const;
    /** Width in pixels of applyCase (role, text) in the role's font. Every text measure goes here. */
    [[nodiscard]] float getTextWidth (int role, const juce::String& text) const;
    /** The cased text in the role's font and `colour`, ellipsised when too long. */
    void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, int role,
                   juce::Colour colour, juce::Justification justification) const;

    /** One process-wide theme with the defaults and scale 1, for words without a theme. */
    [[nodiscard]] static SheetTheme& getDefault();

private:
    void copyStyle (const SheetTheme& other);
};
} // namespace tarnel::midi
