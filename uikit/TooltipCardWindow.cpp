/*
 * Each tooltip poll asks getTipFor for the text to show. It reads the clock, pointer and buttons,
 * turns the component and its tip into a key, and lets the Dwell state machine say whether a card
 * is due. A due card is built once by cardDue and then returned unchanged on later polls until the
 * key or tip changes or the hold ends. The card look calls back into anchorFor, avoidOnFace and
 * sampleFaceColour to place and tint it. Presses, drags and wheel moves arrive on a second path,
 * the global mouse listener, which writes to the same Dwell state and hides the card.
 */
#include "uikit/TooltipCardWindow.h"

#include <cstdint>

namespace plexa4::ui
{
namespace
{
bool isControl (juce::Component& c)
{
    return dynamic_cast<juce::Slider*> (&c) != nullptr || dynamic_cast<juce::Button*> (&c) != nullptr
           || dynamic_cast<juce::ComboBox*> (&c) != nullptr;
}

// Text editors and labels count only as things to keep clear of; anchorFor marks its anchor with
// the narrower isControl.
bool isFaceControl (juce::Component& c)
{
    return isControl (c) || dynamic_cast<juce::TextEditor*> (&c) != nullptr
           || dynamic_cast<juce::Label*> (&c) != nullptr;
}

bool hasTextBox (const juce::Slider& slider) { return slider.getTextBoxPosition() != juce::Slider::NoTextBox; }

/** What a control shows of its bounds: a rotary knob its circle (the square inside it), a slider's value
    text 20 px above and below it. */
juce::Rectangle<float> controlRegion (juce::Component& c, juce::Rectangle<float> area)
{
    auto* slider = dynamic_cast<juce::Slider*> (&c);
    if (slider == nullptr)
        return area;
    if (slider->isRotary())
    {
        // The side of the square inscribed in the knob's circle: bounds of 100 x 60 hold a circle
        // 60 across, so the square is 60 * 1.414 / 2 = 42.4.
        const auto side = juce::jmin (area.getWidth(), area.getHeight()) * juce::MathConstants<float>::sqrt2 / 2.0f;
        area = area.withSizeKeepingCentre (side, side);
    }
    // Runs after the rotary step, so the bands extend the reduced square, not the full bounds:
    // 42.4 high becomes 82.4. The 20 px match the clearance that anchorFor gives the anchor
    // itself.
    if (hasTextBox (*slider))
        area = { area.getX(), area.getY() - 20.0f, juce::jmax (area.getWidth(), 0.0f),
                 juce::jmax (area.getHeight() + 40.0f, 0.0f) };
    return area;
}

// Empty parts still get their separators, so a part is known by its position: a card with only a
// title ends in three separators.
juce::String structuredCard (const TooltipCardLookAndFeel::CardText& card)
{
    const auto separator = juce::String::charToString (TooltipCardLookAndFeel::pieceSeparator);
    return juce::String::charToString (TooltipCardLookAndFeel::structuredMark) + card.title + separator + card.body
           + separator + card.detail + separator + card.footer;
}
} // namespace

//==============================================================================
int TooltipCardWindow::Dwell::poll (juce::uint32 now, const juce::String& key, juce::Point<float> pointer,
                                    bool buttonDown)
{
    // Tested before anything else, so a press wins over a held card. Each poll with the button
    // down moves the quiet end on: last seen down at 5000 ms, cards stay away until 6200 ms.
    if (buttonDown)
    {
        endHold (now);
        suppressedKey = key;
        quietUntilMs = now + static_cast<juce::uint32> (pressQuietMs);
        quietSet = true;
        currentKey = key;
        lastChangeMs = now;
        anchorPos = pointer;
        return 0;
    }

    // An empty key counts as a change too, so moving onto bare ground ends the card and lifts the
    // press silence. Ending the hold also starts the recent window that gives a neighbouring tip
    // the quick delay.
    if (key != currentKey)
    {
        endHold (now);
        currentKey = key;
        lastChangeMs = now;
        anchorPos = pointer;
        // Moving to another tip lifts the press silence on the old one.
        if (key != suppressedKey)
            suppressedKey.clear();
    }

    if (key.isEmpty())
        return 0;

    if (holding)
    {
        // Measured from where the card came up, not from the last poll, so slow drift adds up and
        // ends the hold in the end.
        if (pointer.getDistanceFrom (holdPos) <= holdRadius)
            return shownMode;
        endHold (now);
        lastChangeMs = now;
        anchorPos = pointer;
        return 0;
    }

    // The reference point moves only when the radius is exceeded. Jitter within 3 px lets the rest
    // go on, while slow travel still restarts it.
    if (pointer.getDistanceFrom (anchorPos) > settleRadius)
    {
        lastChangeMs = now;
        anchorPos = pointer;
        return 0;
    }

    // The rest clock is left running here, so a pointer that stayed still through the quiet time
    // needs no further full rest afterwards, unless its own key is the silenced one.
    if (key == suppressedKey || isQuiet (now))
        return 0;

    // Seen outranks recent: with the default 700 ms delay, a new tip waits 700 ms, or 400 ms if a
    // card was hidden 500 ms ago, but a tip seen before waits 1800 ms in both cases.
    const bool seen = seenKeys.count (key) > 0;
    const bool recent = recentlyHidden && now - lastHideMs < static_cast<juce::uint32> (recentWindowMs);
    const auto wait = seen ? seenDelayMs : (recent ? quickDelayMs : delayMs);
    if (now - lastChangeMs < static_cast<juce::uint32> (wait))
        return 0;

    holding = true;
    holdPos = pointer;
    // The mode is stored because the key joins seenKeys in this same poll; working it out again
    // during the hold would turn a first showing into a repeat.
    shownMode = seen ? 2 : 1;
    // The cap bounds memory. Once the set is full, further new keys are not remembered and keep
    // counting as first showings.
    if (seenKeys.size() < maxSeenKeys)
        seenKeys.insert (key);
    return shownMode;
}

void TooltipCardWindow::Dwell::notePress (juce::uint32 now, const juce::String& key)
{
    // currentKey stays as it is. If the pressed key differs from it, the next poll takes the
    // change branch, which keeps the silence because the keys match.
    endHold (now);
    suppressedKey = key;
    lastChangeMs = now;
    quietUntilMs = now + static_cast<juce::uint32> (pressQuietMs);
    quietSet = true;
}

void TooltipCardWindow::Dwell::endHold (juce::uint32 now)
{
    // Without this test, a press or key change with no card up would refresh lastHideMs and grant
    // the quick delay undeservedly.
    if (! holding)
        return;
    holding = false;
    recentlyHidden = true;
    lastHideMs = now;
}

bool TooltipCardWindow::Dwell::isQuiet (juce::uint32 now) const noexcept
{
    // `now < quietUntilMs` would stay true for up to 49.7 days once the end lies past the counter's
    // wrap. The end is never more than pressQuietMs ahead of a press, so a signed difference bounded
    // by it holds across the wrap; before any press the end means nothing.
    if (! quietSet)
        return false;
    // A press 256 ms before the wrap puts the end at 944, and the subtraction still gives 1200.
    // The upper bound rejects an old end, whose difference turns into a large positive number
    // after about 25 days.
    const auto left = static_cast<std::int32_t> (quietUntilMs - now);
    return left > 0 && left <= pressQuietMs;
}

//==============================================================================
TooltipCardWindow::TooltipCardWindow (juce::Component* parent, int delay)
    : juce::TooltipWindow (parent, delay), dwell (delay)
{
    // An opaque component must paint all its bounds, which a card with rounded corners and a
    // shadow does not.
    setOpaque (false);
    // Mouse events and component lookups pass through the card to what lies under it.
    setInterceptsMouseClicks (false, false);

    cardLook.anchorProvider = [this] (const juce::String& tip, juce::Point<int> pointer)
    { return anchorFor (tip, pointer); };
    cardLook.avoidProvider = [this] (juce::Rectangle<int> anchorArea) { return avoidOnFace (anchorArea); };
    cardLook.colourProvider = [this] { return sampleFaceColour(); };

    if (&getLookAndFeel() != &cardLook)
        setLookAndFeel (&cardLook);

    juce::Desktop::getInstance().addGlobalMouseListener (&watch);
}

TooltipCardWindow::~TooltipCardWindow()
{
    // The listener goes first, so no mouse event reaches a window being torn down. The look must
    // then be released, because cardLook is a member and is destroyed before the base component
    // that refers to it.
    juce::Desktop::getInstance().removeGlobalMouseListener (&watch);
    setLookAndFeel (nullptr);
}

juce::uint32 TooltipCardWindow::getNowMs() const { return juce::Time::getMillisecondCounter(); }

juce::Point<float> TooltipCardWindow::getPointerPosition() const
{
    // Dwell only compares distances, so screen coordinates serve as well as the parent's.
    return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
}

bool TooltipCardWindow::isAnyMouseButtonDown() const
{
    return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
}

juce::String TooltipCardWindow::getBaseTipFor (juce::Component& c) { return juce::TooltipWindow::getTipFor (c); }

juce::String TooltipCardWindow::tooltipOf (juce::Component& c)
{
    // Leaves out the base's foreground and button tests, so a pressed component can still be
    // identified by its tip.
    if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
        if (! c.isCurrentlyBlockedByAnotherModalComponent())
            return client->getTooltip();
    return {};
}

juce::String TooltipCardWindow::tipKey (juce::Component& c, const juce::String& tip)
{
    if (tip.isEmpty())
        return {};
    // Keying by title lets the body change, say a live value, without ending the card or
    // restarting the rest. The address keeps two components with equal tips apart.
    const auto title = TooltipCardLookAndFeel::parseCardText (tip).title;
    return juce::String::toHexString (static_cast<juce::pointer_sized_int> (reinterpret_cast<std::uintptr_t> (&c)))
               .toLowerCase()
           + "|" + (title.isNotEmpty() ? title : tip);
}

//==============================================================================
juce::String TooltipCardWindow::getTipFor (juce::Component& c)
{
    const auto now = getNowMs();
    const auto pointer = getPointerPosition();

    // A card can be due before the window is on screen, so being hidden means dismissed only after
    // it has been seen visible.
    if (dwell.holding && isVisible())
        seenVisible = true;
    if (dwell.holding && ! isVisible() && seenVisible)
    {
        // Hidden by something else (JUCE's own dismissal): the card is over.
        dwell.endHold (now);
        // Without a new start time the old rest would still count, and the poll below could bring
        // the dismissed card straight back.
        dwell.lastChangeMs = now;
        seenVisible = false;
    }

    auto* switchButton = switchComponent.getComponent();
    const bool buttonDown = isAnyMouseButtonDown();

    juce::String tip;
    if (! enabled && &c != switchButton)
        tip = {};
    else if (! buttonDown && getBaseTipFor (c).isEmpty())
        tip = {};
    else
        tip = tooltipOf (c); // past the base's button test while pressed, so the press can be keyed

    const auto key = tipKey (c, tip);
    // Polled even when the tip is empty, since that is how Dwell learns that the pointer has left.
    if (const auto mode = dwell.poll (now, key, pointer, buttonDown); mode != 0)
        return cardDue (c, tip, key, mode);

    // Dropping the text makes the next showing build a new card, even for the same key.
    builtTip.clear();
    return {};
}

juce::String TooltipCardWindow::cardDue (juce::Component& c, const juce::String& tip, const juce::String& key, int mode)
{
    if (builtTip.isEmpty() || key != builtKey)
    {
        int kind = noFooter;
        if (mode == 2)
        {
            kind = seenBeforeFooter;
        }
        else if (hintsLeft > 0 && &c != switchComponent.getComponent())
        {
            // Counted down before the callback, so a callback that reads or stores getHintsLeft
            // sees the new number.
            --hintsLeft;
            kind = offHintFooter;
            if (onHintShown)
            {
                // The callback may delete this window or the component; both are checked before
                // any member or `c` is touched again.
                const juce::Component::SafePointer<juce::Component> self (this), target (&c);
                onHintShown();
                if (self == nullptr || target == nullptr)
                    return {};
            }
        }

        builtTip = buildCardTip (c, tip, kind);
        builtKey = key;
        builtFromTip = tip;
        footerKind = kind;
        // The previous card's visibility must not carry over, or the new card would look dismissed
        // before it appears.
        seenVisible = false;
        shownComponent = &c;
    }
    else if (tip != builtFromTip)
    {
        // The tip changed while its card shows (a value in it): follow it, count no new hint.
        builtTip = buildCardTip (c, tip, footerKind);
        builtFromTip = tip;
    }
    return builtTip;
}

juce::String TooltipCardWindow::buildCardTip (juce::Component& c, const juce::String& tip, int kind) const
{
    auto card = TooltipCardLookAndFeel::parseFreeText (tip);
    auto* switchButton = switchComponent.getComponent();

    if (kind == seenBeforeFooter)
        card.detail.clear();

    if (kind == offHintFooter && &c != switchButton)
    {
        auto* parent = getParentComponent();
        bool switchShows = switchButton != nullptr && parent != nullptr && parent->isParentOf (switchButton);
        // Walks from the switch up to the parent, so a switch inside a hidden panel counts as not
        // shown and the options menu is named instead.
        for (auto* p = switchButton; switchShows && p != nullptr && p != parent; p = p->getParentComponent())
            switchShows = p->isVisible();

        if (switchShows)
        {
            juce::String name = "Tips";
            // A button reading " Help " gives "The Help key turns these off."; a blank button or
            // another kind of component gives "Tips".
            if (auto* button = dynamic_cast<juce::Button*> (switchButton); button != nullptr)
                if (const auto text = button->getButtonText().trim(); text.isNotEmpty())
                    name = text;
            card.footer = "The " + name + " key turns these off.";
        }
        else
        {
            // The literal holds bytes beyond ASCII, so it has to be passed as UTF-8 explicitly.
            card.footer = juce::String (juce::CharPointer_UTF8 (
                "Turn tooltips off in the options menu (\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2)."));
        }
    }

    return structuredCard (card);
}

void TooltipCardWindow::setTooltipsEnabled (bool on)
{
    if (on == enabled)
        return;
    enabled = on;
    dwell.endHold (getNowMs());
    // With no current key, the next tip counts as a change and must rest afresh. Seen keys and
    // remaining hints survive the switch.
    dwell.currentKey.clear();
    dwell.suppressedKey.clear();
    hideTip();
}

void TooltipCardWindow::setCardStyle (const TooltipCardLookAndFeel::Style& style)
{
    cardLook.style = style;
    // The width is cached by tip alone, so a new font or height would otherwise be set at the old
    // width.
    cardLook.forgetMeasurements();
    repaint();
}

void TooltipCardWindow::suppressForInteraction (const juce::MouseEvent& e)
{
    auto* parent = getParentComponent();
    auto* component = e.eventComponent;
    // The listener hears the whole desktop; only events on the parent or something inside it
    // matter here.
    if (parent == nullptr || component == nullptr || (component != parent && ! parent->isParentOf (component)))
        return;

    // The key is made the same way as in getTipFor, or poll would not recognise the silenced tip.
    // A component without a tip gives an empty key, and then only the timed quiet applies.
    dwell.notePress (getNowMs(), tipKey (*component, tooltipOf (*component)));
    builtTip.clear();
    hideTip();
}

//==============================================================================
std::optional<TooltipCardLookAndFeel::Anchor> TooltipCardWindow::anchorFor (const juce::String& tip,
                                                                            juce::Point<int> pointer) const
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return std::nullopt;

    juce::Component* candidate = nullptr;
    // A built card belongs to the component recorded by cardDue, wherever the pointer is now.
    // Other text is traced from the deepest component under the pointer up to the first one with a
    // tip.
    if (tip[0] == TooltipCardLookAndFeel::structuredMark && shownComponent != nullptr)
    {
        candidate = shownComponent.getComponent();
    }
    else
    {
        for (auto* c = parent->getComponentAt (pointer); c != nullptr && c != parent; c = c->getParentComponent())
        {
            if (tooltipOf (*c).isNotEmpty())
            {
                candidate = c;
                break;
            }
        }
    }

    // The recorded component may have been deleted or moved elsewhere since. The parent itself is
    // refused, as its area would be the whole face.
    if (candidate == nullptr || candidate == parent || ! parent->isParentOf (candidate))
        return std::nullopt;

    TooltipCardLookAndFeel::Anchor anchor;
    anchor.area = parent->getLocalArea (candidate, candidate->getLocalBounds());
    anchor.isControl = isControl (*candidate);
    if (auto* slider = dynamic_cast<juce::Slider*> (candidate))
    {
        // The bands keep a slider's value text free; a slider without one has nothing there.
        anchor.clearance = hasTextBox (*slider) ? 20.0f : 0.0f;
        anchor.round = slider->isRotary();
    }
    return anchor;
}

std::vector<detail::Avoid> TooltipCardWindow::avoidOnFace (juce::Rectangle<int> anchorArea) const
{
    std::vector<detail::Avoid> regions;
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return regions;

    const auto face = static_cast<float> (parent->getWidth()) * static_cast<float> (parent->getHeight());
    // A std::function, so that the lambda can call itself for nested holders.
    const std::function<void (juce::Component&)> visit = [&] (juce::Component& holder)
    {
        for (auto* child : holder.getChildren())
        {
            if (child == this || ! child->isVisible() || child->getWidth() <= 0 || child->getHeight() <= 0)
                continue;

            const auto area = parent->getLocalArea (child, child->getLocalBounds());
            const auto size = static_cast<float> (area.getWidth()) * static_cast<float> (area.getHeight());

            // The order of these tests matters: size comes first, so even a tipped panel is opened
            // when it fills most of the face. On a 400 x 300 face (120000), a 400 x 200 panel
            // passes the 72000 limit and is searched.
            if (size >= 0.6f * face)
                visit (*child); // a panel as large as most of the face: look at what it holds
            else if (area == anchorArea)
                continue;
            else if (isFaceControl (*child))
                regions.push_back ({ controlRegion (*child, area.toFloat()), 1.0f });
            else if (tooltipOf (*child).isEmpty())
                visit (*child);
            else
                regions.push_back ({ area.toFloat(), size > 0.12f * face ? 0.35f : 1.0f });
        }
    };
    visit (*parent);

    if (extraAvoidAreas)
        for (const auto& region : extraAvoidAreas())
            regions.push_back (region);
    return regions;
}

std::optional<juce::Colour> TooltipCardWindow::sampleFaceColour() const
{
    auto* parent = getParentComponent();
    // While the card shows, a snapshot would sample the card itself; the look asks again later.
    if (parent == nullptr || isVisible() || parent->getWidth() < 8 || parent->getHeight() < 8)
        return std::nullopt;

    // An eighth of the size is enough for a mean: 400 x 320 becomes 50 x 40 pixels. The 8 px
    // minimum above leaves at least one pixel each way.
    const auto snapshot = parent->createComponentSnapshot (parent->getLocalBounds(), true, 0.125f);
    const juce::Image::BitmapData pixels (snapshot, juce::Image::BitmapData::readOnly);

    double alpha = 0.0, red = 0.0, green = 0.0, blue = 0.0;
    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            const auto a = c.getFloatAlpha();
            // Colours are weighted by alpha, so clear pixels do not darken the mean: opaque white
            // with half-transparent black gives 1 / 1.5 = 0.67 per channel.
            alpha += a;
            red += c.getFloatRed() * a;
            green += c.getFloatGreen() * a;
            blue += c.getFloatBlue() * a;
        }
    }

    // Nothing was painted, so there is no colour to give and the division below would be by zero.
    if (alpha <= 0.0)
        return std::nullopt;
    return juce::Colour::fromFloatRGBA (static_cast<float> (red / alpha), static_cast<float> (green / alpha),
                                        static_cast<float> (blue / alpha), 1.0f);
}
} // namespace plexa4::ui
