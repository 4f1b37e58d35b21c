// Where each control's tooltip card lands on the real window, at the smallest, the default and the largest
// size: beside its control, off the others.
#include "EditorOnScreen.h"

#include <gtest/gtest.h>

namespace
{
using pruma::test::EditorOnScreen;
using CardLook = plexa4::ui::TooltipCardLookAndFeel;

struct Control
{
    const char* name;
    juce::Component* component;
};

std::vector<Control> faceControls (PrumaAudioProcessorEditor& e)
{
    std::vector<Control> controls { { "Drive", &e.getKnob (0) },     { "Tone", &e.getKnob (1) },
                                    { "Mix", &e.getKnob (2) },       { "Output", &e.getKnob (3) },
                                    { "AUTO", &e.getAutoButton() },  { "POWER", &e.getPowerButton() },
                                    { "TIPS", &e.getTipsKey() },     { "options", &e.getOptionsButton() },
                                    { "<", &e.getPreviousButton() }, { "preset name", &e.getPresetButton() },
                                    { ">", &e.getNextButton() } };
    for (const auto* name : { "Drive box", "Tone box", "Mix box", "Output box" })
        controls.push_back ({ name, e.getValueEntry (static_cast<int> (controls.size()) - 11) });
    return controls;
}

bool isKnob (const juce::Component& c) { return dynamic_cast<const juce::Slider*> (&c) != nullptr; }

/** What a user sees of a control: a knob's circle, any other control's bounds. */
bool inBody (const juce::Component& c, juce::Point<float> p)
{
    const auto bounds = c.getBounds().toFloat();
    if (isKnob (c))
        return bounds.getCentre().getDistanceFrom (p) < bounds.getWidth() / 2.0f;
    return bounds.contains (p);
}

/** The share of a control's body under the card, counted on a 2-pixel grid. */
float coveredShare (const juce::Component& c, juce::Rectangle<int> card)
{
    int inside = 0, under = 0;
    const auto bounds = c.getBounds();
    for (int y = bounds.getY(); y < bounds.getBottom(); y += 2)
        for (int x = bounds.getX(); x < bounds.getRight(); x += 2)
            if (const juce::Point<float> p (static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f);
                inBody (c, p))
            {
                ++inside;
                under += card.toFloat().contains (p) ? 1 : 0;
            }
    return inside > 0 ? static_cast<float> (under) / static_cast<float> (inside) : 0.0f;
}

/** Pixels between the card and the control's body. */
float gapToBody (const juce::Component& c, juce::Rectangle<int> card)
{
    const auto bounds = c.getBounds().toFloat();
    const auto area = card.toFloat();
    if (isKnob (c))
    {
        const auto centre = bounds.getCentre();
        const juce::Point<float> nearest (juce::jlimit (area.getX(), area.getRight(), centre.x),
                                          juce::jlimit (area.getY(), area.getBottom(), centre.y));
        return juce::jmax (nearest.getDistanceFrom (centre) - bounds.getWidth() / 2.0f, 0.0f);
    }
    const auto gx = juce::jmax (0.0f, bounds.getX() - area.getRight(), area.getX() - bounds.getRight());
    const auto gy = juce::jmax (0.0f, bounds.getY() - area.getBottom(), area.getY() - bounds.getBottom());
    return std::sqrt (gx * gx + gy * gy);
}

// A card lies this near its control's body (a knob's circle): the usual gap is 8 pixels, more at a corner.
constexpr float nearestGap = 20.0f;

/** An editor width and the largest share of another control's body a card may cover there.

    The face is denser than the cards are wide, and the cards keep their size while the face scales: beside Mix or
    Output no place of the card's size leaves every neighbour wholly free at any size (a card 281 pixels wide,
    knobs 110 to 176 pixels apart, the stepper and the value boxes just above and below them). At 600 wide a card
    with its hint line (Drive's is 205 x 86) has no place beside the knob that stays off more than half of the
    knobs beside it. So a card may lie over the edge of a neighbour, never over most of it. */
struct Size
{
    int width;
    float largestShare;
};

void PrintTo (const Size& size, std::ostream* out) { *out << size.width << " wide"; }

class EditorCardPlacementWindow : public ::testing::TestWithParam<Size>
{
};

TEST_P (EditorCardPlacementWindow, EveryCardLandsBesideItsControlAndOffTheOthers)
{
    const auto width = GetParam().width;
    const auto largestShare = GetParam().largestShare;
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    screen.editor->setSize (width, width * 440 / 720);
    ASSERT_TRUE (screen.waitFor ([&] { return screen.editor->getWidth() == width; }));
    auto& window = screen.editor->getTooltipHost().getWindow();
    ASSERT_TRUE (screen.editor->getTooltipHost().isShowingTooltips());

    const auto controls = faceControls (*screen.editor);
    for (const auto& control : controls)
    {
        const auto tip = dynamic_cast<juce::TooltipClient&> (*control.component).getTooltip();
        if (tip.isEmpty())
            continue; // POWER has no card; it is only in the way of the others
        SCOPED_TRACE (juce::String (width) + " wide, the card of " + control.name);
        const auto title = CardLook::parseFreeText (tip).title;

        // Off the very centre: JUCE shows no tip where the pointer last went down, and a window test before this
        // one may have clicked there.
        ASSERT_TRUE (screen.moveTo (screen.centreOf (*control.component) + juce::Point<int> (2, 1)));
        ASSERT_TRUE (screen.waitFor (
            [&] { return window.isVisible() && CardLook::parseCardText (window.getBuiltTip()).title == title; }, 6000))
            << "no card";
        pruma::test::pump (100); // placed and painted
        const auto card = window.getBounds();
        const auto shotName =
            juce::String (control.name).replace ("<", "previous").replace (">", "next").removeCharacters (" ");
        EXPECT_TRUE (screen.shot ("card-" + juce::String (width) + "-" + shotName));

        EXPECT_TRUE (screen.editor->getLocalBounds().contains (card)) << card.toString();
        EXPECT_LE (gapToBody (*control.component, card), nearestGap)
            << card.toString() << " far from " << control.component->getBounds().toString();
        EXPECT_EQ (coveredShare (*control.component, card), 0.0f) << "on its own control: " << card.toString();
        for (const auto& other : controls)
        {
            if (other.component == control.component)
                continue;
            EXPECT_LE (coveredShare (*other.component, card), largestShare)
                << card.toString() << " over " << other.name << " at " << other.component->getBounds().toString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Widths, EditorCardPlacementWindow,
                          ::testing::Values (Size { 600, 0.6f }, Size { 720, 0.4f }, Size { 1152, 0.4f }),
                          [] (const ::testing::TestParamInfo<Size>& size)
                          { return std::to_string (size.param.width); });
} // namespace
