#pragma once

#include "uikit/TooltipCardLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

namespace plexa4::ui
{
/** Decides when a tooltip card shows, for which component and with what text. On top of JUCE's own
    timing it waits for the pointer to rest, holds a shown card while the pointer stays near, keeps
    quiet after presses, shows tips already seen only after a longer rest and without their detail
    line, can be switched off (the switch's own tip still shows) and adds, a limited number of
    times, a footer saying how to turn tooltips off. Message thread only. */
class TooltipCardWindow : public juce::TooltipWindow
{
public:
    /** The rest-and-hold timing of one window. Times are juce::Time::getMillisecondCounter values:
        each is compared by difference, so the counter's wrap (about 49.7 days) changes nothing. */
    struct Dwell
    {
        explicit Dwell (int delay = 700) : delayMs (juce::jmax (delay, 100)) {}

        int delayMs;             // rest before a card not seen before
        int quickDelayMs = 400;  // rest when a card was hidden less than recentWindowMs ago
        int seenDelayMs = 1800;  // rest before a card seen before
        int pressQuietMs = 1200; // no card for this long after a press
        int recentWindowMs = 900;
        float settleRadius = 3.0f; // pointer travel (pixels) that restarts the rest
        float holdRadius = 10.0f;  // travel from where a card came up that ends it

        juce::String currentKey, suppressedKey;
        juce::uint32 lastChangeMs = 0, quietUntilMs = 0, lastHideMs = 0;
        juce::Point<float> anchorPos, holdPos;
        bool holding = false, recentlyHidden = false;
        bool quietSet = false; // a press has set quietUntilMs
        int shownMode = 0;     // 1 first showing, 2 seen before
        std::set<juce::String> seenKeys;

        static constexpr size_t maxSeenKeys = 1024;

        /** One poll with the tip key under the pointer: the mode of the card due (1 first showing,
            2 seen before) or 0 for none. */
        [[nodiscard]] int poll (juce::uint32 now, const juce::String& key, juce::Point<float> pointer, bool buttonDown);
        /** A press on the component of `key`: its tip stays silent until the pointer leaves it, and
            every tip for pressQuietMs. */
        void notePress (juce::uint32 now, const juce::String& key);
        /** Ends a held card (nothing when none is held); the quick rest applies for a while after. */
        void endHold (juce::uint32 now);
        /** Within pressQuietMs of the last press. */
        [[nodiscard]] bool isQuiet (juce::uint32 now) const noexcept;
    };

    /** Footer kinds of a built card. */
    enum FooterKind
    {
        noFooter = 0,
        offHintFooter = 1,
        seenBeforeFooter = 2 // no footer and no detail line
    };

    /** Added to `parent` as a hidden child; `delay` is JUCE's own delay and the first-rest time. */
    TooltipCardWindow (juce::Component* parent, int delay);
    ~TooltipCardWindow() override;

    juce::String getTipFor (juce::Component&) override;

    /** Off: every tip is silent but the switch's own, and a shown card goes at once. */
    void setTooltipsEnabled (bool on);
    [[nodiscard]] bool isTooltipsEnabled() const noexcept { return enabled; }

    /** Replaces the card style; the next card is measured afresh and not tinted until sampled again. */
    void setCardStyle (const TooltipCardLookAndFeel::Style& style);

    /** The component whose own tip shows while tooltips are off, and whose text the off hint names. */
    void setSwitchComponent (juce::Component* switchButton) { switchComponent = switchButton; }
    [[nodiscard]] juce::Component* getSwitchComponent() const noexcept { return switchComponent.getComponent(); }

    /** How many more cards may carry the off hint (at least 0). */
    void setHintsLeft (int count) noexcept { hintsLeft = juce::jmax (count, 0); }
    [[nodiscard]] int getHintsLeft() const noexcept { return hintsLeft; }

    /** Run each time a card is given the off hint; may be empty. */
    std::function<void()> onHintShown;
    /** Extra regions the card keeps clear of (parent coordinates), after the face's own; may be empty. */
    std::function<std::vector<detail::Avoid>()> extraAvoidAreas;

    /** Called for a press, drag or wheel anywhere: hides the card and keeps quiet for a while. */
    void suppressForInteraction (const juce::MouseEvent&);

    /** The component's address and the tip's title (the whole tip without one); empty for no tip. */
    [[nodiscard]] static juce::String tipKey (juce::Component&, const juce::String& tip);
    /** The structured tip of a component tip with the footer of `footerKind`. */
    [[nodiscard]] juce::String buildCardTip (juce::Component&, const juce::String& tip, int footerKind) const;

    /** The default avoid provider: the face's controls and tipped regions, then extraAvoidAreas. */
    [[nodiscard]] std::vector<detail::Avoid> avoidOnFace (juce::Rectangle<int> anchorArea) const;
    /** The default anchor provider (pointer in parent coordinates). */
    [[nodiscard]] std::optional<TooltipCardLookAndFeel::Anchor> anchorFor (const juce::String& tip,
                                                                           juce::Point<int> pointer) const;
    /** The default colour provider: the mean colour of the face behind the card. */
    [[nodiscard]] std::optional<juce::Colour> sampleFaceColour() const;

    [[nodiscard]] TooltipCardLookAndFeel& getCardLook() noexcept { return cardLook; }
    [[nodiscard]] const Dwell& getDwell() const noexcept { return dwell; }
    [[nodiscard]] int getFooterKind() const noexcept { return footerKind; }
    /** The structured tip offered now; empty when no card is due. */
    [[nodiscard]] const juce::String& getBuiltTip() const noexcept { return builtTip; }

protected:
    // What the window reads of the world on each poll; tests drive it through these.
    [[nodiscard]] virtual juce::uint32 getNowMs() const;
    [[nodiscard]] virtual juce::Point<float> getPointerPosition() const;
    [[nodiscard]] virtual bool isAnyMouseButtonDown() const;
    /** JUCE's own tip test (foreground process, no button down, a TooltipClient). */
    [[nodiscard]] virtual juce::String getBaseTipFor (juce::Component&);

private:
    struct Watch : juce::MouseListener
    {
        explicit Watch (TooltipCardWindow& w) : window (w) {}
        void mouseDown (const juce::MouseEvent& e) override { window.suppressForInteraction (e); }
        void mouseDrag (const juce::MouseEvent& e) override { window.suppressForInteraction (e); }
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override
        {
            window.suppressForInteraction (e);
        }
        TooltipCardWindow& window;
    };

    [[nodiscard]] static juce::String tooltipOf (juce::Component&);
    [[nodiscard]] juce::String cardDue (juce::Component&, const juce::String& tip, const juce::String& key, int mode);

    TooltipCardLookAndFeel cardLook;
    Watch watch { *this };
    Dwell dwell;
    juce::Component::SafePointer<juce::Component> shownComponent, switchComponent;
    juce::String builtTip, builtKey, builtFromTip;
    int footerKind = noFooter;
    bool seenVisible = false;
    bool enabled = true;
    int hintsLeft = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipCardWindow)
};
} // namespace plexa4::ui
