// The tooltip cards under a real pointer: JUCE's own tooltip polling, the card's rest, its text and its
// place, and the two switches that turn the cards off.
#include "EditorOnScreen.h"

#include <gtest/gtest.h>

namespace
{
using pruma::test::EditorOnScreen;
using pruma::test::shownMenuRows;
using CardLook = plexa4::ui::TooltipCardLookAndFeel;

const juce::Point<int> driveCentre { 205, 250 };
// A point of the face that holds no control and no tip.
const juce::Point<int> emptyFace { 40, 200 };
// Longer than every rest a card may wait for: a press's quiet time and the rest of a card seen before.
constexpr int longestRestMs = 1200 + 1800 + 600;

plexa4::ui::TooltipCardWindow& cardWindow (EditorOnScreen& s) { return s.editor->getTooltipHost().getWindow(); }

bool cardShown (EditorOnScreen& s)
{
    auto& window = cardWindow (s);
    return window.isShowing() && window.getWidth() > 0 && window.getBuiltTip().isNotEmpty();
}

/** True when no card can come up while the pointer rests over Drive: with the pointer on the knob, one poll of
    the card window (what JUCE's timer does) offers nothing and leaves it resting on no tip, so no rest runs
    that could end in a card. */
bool noCardOverDrive (EditorOnScreen& s)
{
    if (! s.moveTo (driveCentre))
        return false;
    auto& drive = s.editor->getKnob (0);
    juce::Component* under = nullptr;
    if (! s.waitFor (
            [&]
            {
                under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
                return under == &drive || drive.isParentOf (under);
            }))
        return false;
    auto& window = cardWindow (s);
    return ! window.isTooltipsEnabled() && window.getTipFor (*under).isEmpty() && window.getDwell().currentKey.isEmpty()
           && ! cardShown (s);
}

/** Chooses a row of the open options menu with the pointer, as a hand does: hover, then click. */
bool chooseMenuRow (EditorOnScreen& s, const juce::String& title)
{
    juce::Component* row = nullptr;
    if (! s.waitFor (
            [&]
            {
                for (const auto& shown : shownMenuRows (*s.editor))
                    if (shown.title == title)
                        row = shown.component;
                return row != nullptr;
            }))
        return false;
    const auto at = row->getScreenBounds().getCentre() - s.editor->getScreenPosition();
    // A menu takes no release in its first 250 ms, and highlights the row under the pointer when it polls.
    if (! s.moveTo (at))
        return false;
    pruma::test::pump (400);
    return s.click (at) && s.waitFor ([&] { return shownMenuRows (*s.editor).empty(); });
}

/** Puts the shared tooltip setting back on for the tests after this one, whatever this one left. */
struct TooltipsBackOn
{
    explicit TooltipsBackOn (EditorOnScreen& s) : screen (s) {}
    ~TooltipsBackOn() { screen.editor->getTooltipHost().setShowTooltips (true); }
    EditorOnScreen& screen;
};

TEST (EditorTooltipWindow, RestingOverDriveShowsItsCardOffTheKnobsAndTheFacesWords)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    ASSERT_TRUE (screen.editor->getTooltipHost().isShowingTooltips());

    ASSERT_TRUE (screen.moveTo (driveCentre));
    ASSERT_TRUE (screen.waitFor ([&] { return cardShown (screen); }, 5000)) << "no card after the rest";
    auto& window = cardWindow (screen);

    const auto card = CardLook::parseCardText (window.getBuiltTip());
    EXPECT_EQ (card.title, "DRIVE");
    EXPECT_TRUE (card.body.startsWith ("The one sound, deeper")) << card.body;
    EXPECT_TRUE (card.body.contains (juce::CharPointer_UTF8 ("0\xe2\x80\x93"
                                                             "100")))
        << card.body;
    EXPECT_TRUE (card.detail.contains ("double-click")) << card.detail;
    EXPECT_EQ (window.getFooterKind(), plexa4::ui::TooltipCardWindow::offHintFooter);
    EXPECT_TRUE (card.footer.contains ("turns these off")) << card.footer;
    EXPECT_TRUE (screen.shot ("tooltip-drive-card"));

    // The card is on the face, off the knob it explains, and clear of the logo, the value boxes with the readout,
    // and the switches' labels. At this size every place of the card's size beside Drive lies over the title or
    // over the middles of the small knobs: the title gives way, a control does not.
    const auto bounds = window.getBounds();
    EXPECT_TRUE (screen.editor->getLocalBounds().reduced (6).contains (bounds)) << bounds.toString();
    const auto& drive = screen.editor->getKnob (0);
    EXPECT_FALSE (bounds.intersects (drive.getBounds())) << bounds.toString() << " on " << drive.getBounds().toString();
    EXPECT_FALSE (bounds.contains (driveCentre)) << "the card hides the pointer";
    const auto words = screen.editor->tooltipAvoidAreas();
    for (size_t i = 1; i < words.size(); ++i)
        EXPECT_FALSE (bounds.toFloat().intersects (words[i].area))
            << bounds.toString() << " on the face's words at " << words[i].area.toString();
    for (int knob = 1; knob < 4; ++knob)
        EXPECT_FALSE (bounds.contains (screen.editor->getKnob (knob).getBounds().getCentre()))
            << bounds.toString() << " over the middle of a small knob";

    // Leaving the knob takes the card away.
    ASSERT_TRUE (screen.moveTo (emptyFace));
    EXPECT_TRUE (screen.waitFor ([&] { return ! window.isVisible(); }));
}

// Off through the options menu or the TIPS key, no card comes; the key turns them on again.
TEST (EditorTooltipWindow, ShowTooltipsOffInTheMenuOrTheTipsKeyStopsTheCards)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    const TooltipsBackOn restore (screen);
    auto& host = screen.editor->getTooltipHost();
    auto& tips = screen.editor->getTipsKey();
    ASSERT_TRUE (host.isShowingTooltips());

    ASSERT_TRUE (screen.key ("o"));
    ASSERT_TRUE (chooseMenuRow (screen, "Show tooltips"));
    EXPECT_TRUE (screen.waitFor ([&] { return ! host.isShowingTooltips() && ! tips.getToggleState(); }));
    EXPECT_TRUE (noCardOverDrive (screen)) << "a card over Drive with tooltips off in the menu";

    ASSERT_TRUE (screen.click (screen.centreOf (tips)));
    ASSERT_TRUE (screen.waitFor ([&] { return host.isShowingTooltips() && tips.getToggleState(); }));
    ASSERT_TRUE (screen.moveTo (driveCentre));
    EXPECT_TRUE (screen.waitFor ([&] { return cardShown (screen); }, longestRestMs + 1000))
        << "the TIPS key turned them on again";

    ASSERT_TRUE (screen.click (screen.centreOf (tips)));
    ASSERT_TRUE (screen.waitFor ([&] { return ! host.isShowingTooltips() && ! tips.getToggleState(); }));
    EXPECT_FALSE (cardWindow (screen).isVisible()) << "a shown card goes at once";
    EXPECT_TRUE (noCardOverDrive (screen)) << "a card over Drive with tooltips off by the TIPS key";
    EXPECT_TRUE (screen.shot ("tooltip-off-over-drive"));

    // The menu reads the stored setting back: its item is unticked now.
    ASSERT_TRUE (screen.key ("o"));
    bool ticked = true;
    EXPECT_TRUE (screen.waitFor (
        [&]
        {
            for (const auto& row : shownMenuRows (*screen.editor))
                if (row.title == "Show tooltips")
                {
                    ticked = row.ticked;
                    return true;
                }
            return false;
        }));
    EXPECT_FALSE (ticked);
    ASSERT_TRUE (screen.key ("Escape"));
    EXPECT_TRUE (screen.waitFor ([&] { return shownMenuRows (*screen.editor).empty(); }));
}
} // namespace
