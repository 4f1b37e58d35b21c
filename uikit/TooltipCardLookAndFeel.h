#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace plexa4::ui
{
namespace detail
{
/** A region a tooltip card should not cover, in the coordinates of the card window's parent.
    A weight of 1.5 or more makes it hard: placement also tries positions just outside it. */
struct Avoid
{
    juce::Rectangle<float> area;
    float weight = 1.0f;
};
} // namespace detail

/** Turns a tooltip string into a card: title, body, detail line and footer, set at a balanced width
    with no-break fixes, placed around the thing it explains clear of other controls, and painted.
    Owned by TooltipCardWindow, which fills the three providers. Message thread only. */
class TooltipCardLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** A tip made by the card window starts with this character; its four parts follow, each
        ended by pieceSeparator but the last. */
    static constexpr juce::juce_wchar structuredMark = 0x1f;
    static constexpr juce::juce_wchar pieceSeparator = 0x1e;
    /** The widest text a card is given (pixels). */
    static constexpr float maxTextWidth = 278.0f;

    struct CardText
    {
        juce::String title, body, detail, footer;
    };

    struct Style
    {
        juce::Colour fillColour { 0xff0f1115 };
        juce::Colour edgeColour { 0xff2e343d };
        juce::Colour shadowColour { 0x8c000000 };
        juce::Colour titleColour { 0xffeef1f4 };
        juce::Colour bodyColour { 0xffc5cbd3 };
        juce::Colour noteColour { 0xff9aa1ab }; // detail and footer
        float cornerRadius = 4.0f;
        bool uppercaseTitle = true;
        bool boldTitle = true;
        float titleKerning = 0.08f;
        float titleHeight = 10.5f;
        float bodyHeight = 12.5f;
        float noteHeight = 11.5f;
        float margin = 6.0f; // keep-out distance from the edges of the available area
        bool tintFromFace = true;
        /** (height, bold); when empty the kit's plexa4::glass::makeFont. */
        std::function<juce::Font (float, bool)> font;

        [[nodiscard]] juce::Font getFont (float height, bool bold) const;
    };

    /** Where a card belongs, in the coordinates of the window's parent. */
    struct Anchor
    {
        juce::Rectangle<int> area;
        /** A control's card always goes around it, however large it is. */
        bool isControl = false;
        /** When above 0, bands this high directly above and below the area are avoided strongly. */
        float clearance = 0.0f;
        /** The thing shown is the circle inside the area (a rotary knob): nearness is measured to it. */
        bool round = false;
    };

    /** What the placement step is asked. */
    struct Placement
    {
        int cardWidth = 0, cardHeight = 0;
        juce::Rectangle<float> target;
        juce::Rectangle<int> area; // available
        bool preferBelow = false;
        std::vector<detail::Avoid> avoid;
        bool hasZone = false; // a large anchor: its inner corners are candidates too
        juce::Rectangle<float> zone;
        float margin = 0.0f;
        /** The card explains the target itself (not a place by the pointer): keeping near it weighs about
            as much as keeping clear, so the card does not cross the face to a free place. */
        bool besideTarget = false;
        bool roundTarget = false; // nearness counts from the circle inside the target
    };

    Style style;

    /** (tip, pointer in parent coordinates). */
    std::function<std::optional<Anchor> (const juce::String&, juce::Point<int>)> anchorProvider;
    /** (anchor area, empty without an anchor). */
    std::function<std::vector<detail::Avoid> (juce::Rectangle<int>)> avoidProvider;
    /** The face colour behind the card; asked until it gives one. */
    std::function<std::optional<juce::Colour>()> colourProvider;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> pointer,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** A structured tip's four parts as they are, or a free text split by its own rules. */
    [[nodiscard]] static CardText parseCardText (const juce::String& text);
    /** The free-text rules alone (the window parses component tips by them); footer stays empty. */
    [[nodiscard]] static CardText parseFreeText (const juce::String& text);
    /** A first lower-case letter (below U+10000) in upper case; anything else unchanged. */
    [[nodiscard]] static juce::String capitalise (const juce::String& text);
    /** One part's text as the card sets it: units kept to their numbers, " = " and hyphenated words
        held together, no lone last word on a line. */
    [[nodiscard]] static juce::String rewriteParagraph (const juce::String& text);

    [[nodiscard]] static juce::TextLayout layoutCard (const juce::String& tip, float width, const Style& style);
    /** The narrowest width (at most maxTextWidth) that keeps the line count of the widest setting;
        cached for the last tip. */
    [[nodiscard]] float getCardWidth (const juce::String& tip);
    [[nodiscard]] static juce::Rectangle<int> placeCard (const Placement& request);

    /** Forgets the measured width and the face tint (after a style change). */
    void forgetMeasurements();
    [[nodiscard]] const std::optional<juce::Colour>& getTint() const noexcept { return tint; }

private:
    juce::String widthCacheTip;
    float widthCacheWidth = 0.0f;
    std::optional<juce::Colour> tint;
};
} // namespace plexa4::ui
