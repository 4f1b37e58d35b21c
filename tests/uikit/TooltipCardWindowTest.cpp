/*
 * Checks the tooltip card: when it appears, what it says and what it keeps clear of. The Dwell
 * machine takes time, key, pointer and button at each poll and returns the mode of the card due;
 * the window drives it from getTipFor and builds the text, which parseCardText splits into title,
 * body, detail and footer. Results depend on earlier polls, so the order of calls and the clock
 * matter. FakeWindow replaces clock, pointer and buttons so that rests take no real time. The last
 * test instead opens a real window and waits for the card.
 */
#include "UikitTestSupport.h"
#include "support/DesktopWindow.h"
#include "support/FakeMouse.h"
#include "uikit/TooltipCardWindow.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using plexa4::test::pump;
using plexa4::ui::TooltipCardLookAndFeel;
using plexa4::ui::TooltipCardWindow;
using Dwell = TooltipCardWindow::Dwell;

namespace
{
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

//==============================================================================
// The dwell machine alone, with a fake clock and pointer. Every script runs from three counter
// values: an ordinary one, one the script crosses the counter's wrap from, and one past 2^31.
struct Step
{
    // Counted from the script's base value. The sum is unsigned, so it wraps past 2^32 as a
    // millisecond counter does.
    juce::uint32 atMs;
    // Identifies the tip under the pointer; an empty key means there is none.
    const char* key;
    float x, y;
    bool button;
    int expected; // mode of the card due, 0 for none
};

struct DwellScript
{
    const char* name;
    std::vector<Step> steps;
};

void PrintTo (const DwellScript& s, std::ostream* os) { *os << s.name; }

constexpr bool up = false, down = true;

class DwellMachine : public ::testing::TestWithParam<std::tuple<DwellScript, juce::uint32>>
{
};

TEST_P (DwellMachine, FollowsTheScript)
{
    const auto& [script, base] = GetParam();
    Dwell dwell (850);
    // One machine lives through the whole script, because a result depends on the polls before it:
    // the start of the rest, the last hide, the seen keys and a press.
    for (const auto& s : script.steps)
        EXPECT_EQ (dwell.poll (base + s.atMs, s.key, { s.x, s.y }, s.button), s.expected)
            << "at " << s.atMs << " ms on '" << s.key << "'";
}

// The scripts pin the timings to the millisecond. A first rest takes 850 ms, the delay passed in;
// a key shown before needs 1800 and returns mode 2 instead of 1; a new key within 900 ms of a hide
// needs only 400. So after a hide at 1000, "b" entered at once is due at 1400, but entered at 1950
// it is due at 2800. A press silences the tips for 1200 ms: after one at 900, "b" has rested long
// enough by 1400 yet appears at 2100.
const std::vector<DwellScript> dwellScripts {
    { "FirstRestThenCard", { { 0, "a", 50, 50, up, 0 }, { 849, "a", 50, 50, up, 0 }, { 850, "a", 50, 50, up, 1 } } },
    { "SlowDriftRestartsTheRest",
      { { 0, "a", 50, 50, up, 0 },
        { 300, "a", 52, 50, up, 0 },
        { 600, "a", 54, 50, up, 0 }, // 4 px from where the rest began: again
        { 1449, "a", 54, 50, up, 0 },
        { 1450, "a", 54, 50, up, 1 } } },
    { "CardHeldWithinTenPixelsThenAFreshLongRest",
      { { 0, "a", 50, 50, up, 0 },
        { 850, "a", 50, 50, up, 1 },
        { 900, "a", 60, 50, up, 1 },
        { 950, "a", 60.5f, 50, up, 0 },
        { 2749, "a", 60.5f, 50, up, 0 },
        { 2750, "a", 60.5f, 50, up, 2 } } },
    { "NextControlRightAfterAHideNeedsTheQuickRest",
      { { 0, "a", 50, 50, up, 0 },
        { 850, "a", 50, 50, up, 1 },
        { 1000, "b", 50, 50, up, 0 },
        { 1399, "b", 50, 50, up, 0 },
        { 1400, "b", 50, 50, up, 1 } } },
    { "QuickRestOnlyWithin900MsOfTheHide",
      { { 0, "a", 50, 50, up, 0 },
        { 850, "a", 50, 50, up, 1 },
        { 1000, "", 50, 50, up, 0 },
        { 1950, "b", 50, 50, up, 0 },
        { 2350, "b", 50, 50, up, 0 },
        { 2799, "b", 50, 50, up, 0 },
        { 2800, "b", 50, 50, up, 1 } } },
    { "SeenTipNeedsTheLongRest",
      { { 0, "a", 50, 50, up, 0 },
        { 850, "a", 50, 50, up, 1 },
        { 1000, "", 50, 50, up, 0 },
        { 5000, "a", 50, 50, up, 0 },
        { 6799, "a", 50, 50, up, 0 },
        { 6800, "a", 50, 50, up, 2 } } },
    { "PressQuietsEveryTipFor1200Ms",
      { { 0, "a", 50, 50, up, 0 },
        { 850, "a", 50, 50, up, 1 },
        { 900, "a", 50, 50, down, 0 },
        { 1000, "b", 50, 50, up, 0 },
        { 1400, "b", 50, 50, up, 0 },
        { 2099, "b", 50, 50, up, 0 },
        { 2100, "b", 50, 50, up, 1 },
        { 2200, "a", 50, 50, up, 0 },
        { 3999, "a", 50, 50, up, 0 },
        { 4000, "a", 50, 50, up, 2 } } },
    { "PressedTipStaysSilentUntilThePointerLeavesIt",
      { { 0, "a", 50, 50, up, 0 },
        { 100, "a", 50, 50, down, 0 },
        { 200, "a", 50, 50, up, 0 },
        { 9000, "a", 50, 50, up, 0 },
        { 9100, "", 50, 50, up, 0 },
        { 9200, "a", 50, 50, up, 0 },
        { 10049, "a", 50, 50, up, 0 },
        { 10050, "a", 50, 50, up, 1 } } },
    { "NothingUnderThePointer", { { 0, "", 50, 50, up, 0 }, { 5000, "", 50, 50, up, 0 } } },
};

// Runs the nine scripts from three bases each. From 0xffffffff - 1000, offset 1000 still gives the
// largest counter value and offset 1001 gives 0, so longer scripts see the time jump back. Elapsed
// time must be taken as an unsigned difference, not by comparing two points in time.
INSTANTIATE_TEST_SUITE_P (Tips, DwellMachine,
                          ::testing::Combine (::testing::ValuesIn (dwellScripts),
                                              ::testing::Values (1000u, 0xffffffffu - 1000u, 0x80000007u)),
                          [] (const auto& p)
                          {
                              const auto base = std::get<1> (p.param);
                              return std::string (std::get<0> (p.param).name)
                                     + (base == 1000u        ? ""
                                        : base > 0xf0000000u ? "_AcrossTheWrap"
                                                             : "_Past2To31");
                          });

TEST (DwellQuiet, EndsOnTimeWhenTheCounterWrapsDuringIt)
{
    // The end of the quiet lies past the wrap: `now < quietUntilMs` would keep every card away
    // for 49.7 days from here.
    for (const juce::uint32 pressAt : { 0xfffff000u, 0xffffff00u, 0xfffffb50u })
    {
        // The counter wraps 4096 ms after a press at 0xfffff000, 256 ms after one at 0xffffff00
        // and exactly 1200 ms after one at 0xfffffb50. In the last case the quiet ends at counter
        // value 0, so 0 cannot double as a mark for "no quiet".
        Dwell dwell (850);
        dwell.notePress (pressAt, "a");
        EXPECT_TRUE (dwell.isQuiet (pressAt + 1u));
        EXPECT_TRUE (dwell.isQuiet (pressAt + 1199u));
        EXPECT_FALSE (dwell.isQuiet (pressAt + 1200u));
        EXPECT_FALSE (dwell.isQuiet (pressAt + 5000u));

        EXPECT_EQ (dwell.poll (pressAt + 5000u, "b", { 1, 1 }, false), 0);
        EXPECT_EQ (dwell.poll (pressAt + 5850u, "b", { 1, 1 }, false), 1) << std::hex << pressAt;
    }
    EXPECT_FALSE (Dwell (850).isQuiet (0xfffffc00u)) << "no press, no quiet, even just before the wrap";
}

TEST (DwellSeenKeys, The1025thTipShowsAsAFirstShowingEveryTime)
{
    Dwell dwell (850);
    juce::uint32 now = 1000;
    // Plays one full showing of a key. The first poll starts the rest, 2000 ms covers even the
    // longest one of 1800, the second poll returns the mode, and the poll with an empty key hides
    // the card. The final 2000 ms outlasts the 900 ms in which the next key would need only the
    // quick rest.
    const auto showOnce = [&] (const juce::String& key)
    {
        (void) dwell.poll (now, key, { 0, 0 }, false);
        now += 2000;
        const auto mode = dwell.poll (now, key, { 0, 0 }, false);
        (void) dwell.poll (now, {}, { 0, 0 }, false);
        now += 2000;
        return mode;
    };

    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (showOnce ("k" + juce::String (i)), 1);
    // k7 is among the 1024 keys that fill the memory, so it comes back as seen. The two calls
    // after it use a key that finds no room.
    EXPECT_EQ (showOnce ("k7"), 2);
    EXPECT_EQ (showOnce ("k1024"), 1);
    EXPECT_EQ (showOnce ("k1024"), 1) << "not remembered beyond 1024 keys";
    EXPECT_EQ (dwell.seenKeys.size(), 1024u);
}

TEST (DwellDelay, FirstRestIsAtLeast100Ms)
{
    EXPECT_EQ (Dwell (850).delayMs, 850);
    EXPECT_EQ (Dwell (20).delayMs, 100);
}

//==============================================================================
// The window with the world it reads replaced: clock, pointer, buttons and JUCE's own tip test.
class FakeWindow : public TooltipCardWindow
{
public:
    using TooltipCardWindow::TooltipCardWindow;

    // Tests move this clock by hand; a rest passes only when they add to it.
    juce::uint32 now = 5000;
    juce::Point<float> pointer { 10.0f, 10.0f };
    bool buttonDown = false;

    // A rest long enough for any card, then the poll that shows it.
    juce::String card (juce::Component& c)
    {
        (void) getTipFor (c);
        // More than the 1800 ms a seen tip needs, so the second call is late enough whether or not
        // the card was shown before.
        now += 2000;
        return getTipFor (c);
    }
    TooltipCardLookAndFeel::CardText shown (juce::Component& c)
    {
        return TooltipCardLookAndFeel::parseCardText (card (c));
    }
    // A poll over a component without a tip hides the card and ends the silence of a pressed tip,
    // as if the pointer had moved away.
    void leave (juce::Component& empty) { (void) getTipFor (empty); }

protected:
    juce::uint32 getNowMs() const override { return now; }
    juce::Point<float> getPointerPosition() const override { return pointer; }
    bool isAnyMouseButtonDown() const override { return buttonDown; }
    // Stands in for JUCE's own tip test: a held button or a component that is no TooltipClient
    // yields no text, so the window cannot rely on this call to learn what was pressed.
    juce::String getBaseTipFor (juce::Component& c) override
    {
        auto* client = dynamic_cast<juce::TooltipClient*> (&c);
        return buttonDown || client == nullptr ? juce::String() : client->getTooltip();
    }
};

class TippedPanel : public juce::Component, public juce::SettableTooltipClient
{
};

struct CardWindowTest : ::testing::Test
{
    CardWindowTest()
    {
        face.setSize (400, 300);
        face.setVisible (true);
        knob.setTooltip (utf8 ("Drive \xe2\x80\x94 pushes the shaper harder. More heat at the top."));
        knob.setBounds (20, 20, 120, 120);
        mix.setTooltip (utf8 ("Mix \xe2\x80\x94 blends dry and wet. Fully wet at 100 %."));
        mix.setBounds (160, 20, 120, 120);
        tips.setTooltip ("Tooltips on");
        tips.setBounds (300, 250, 58, 28);
        for (auto* c : { static_cast<juce::Component*> (&knob), static_cast<juce::Component*> (&mix),
                         static_cast<juce::Component*> (&tips) })
            face.addAndMakeVisible (c);

        window.onHintShown = [this] { ++hintsShown; };
        window.setSwitchComponent (&tips);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    // nothing has no tip and is not added to face; the tests pass it to leave() as the empty spot
    // the pointer moves to.
    juce::Component face, nothing;
    juce::Slider knob, mix;
    juce::TextButton tips { "TIPS" };
    // Declared after the components it points to, so it is destroyed before them. JUCE itself,
    // first in the fixture, is shut down last.
    FakeWindow window { &face, 850 };
    int hintsShown = 0;
};

TEST_F (CardWindowTest, OffHintGoesOnTheFirstNewCardsOnly)
{
    window.setHintsLeft (1);
    EXPECT_EQ (window.shown (tips).footer, "") << "the switch's own card takes no hint";
    EXPECT_EQ (window.getHintsLeft(), 1);

    const auto first = window.shown (knob);
    EXPECT_EQ (first.title, "Drive");
    // The dash ends the title. The first sentence after it becomes the body, with a capital
    // letter, and the rest becomes the detail.
    EXPECT_EQ (first.body, "Pushes the shaper harder.");
    EXPECT_EQ (first.detail, "More heat at the top.");
    EXPECT_EQ (first.footer, "The TIPS key turns these off.");
    EXPECT_EQ (hintsShown, 1);

    EXPECT_EQ (window.shown (mix).footer, "");
    EXPECT_EQ (hintsShown, 1);
    EXPECT_EQ (window.getHintsLeft(), 0);
}

struct FooterCase
{
    const char* name;
    bool bound;
    const char* buttonText;
    // Each flag removes one way of seeing the switch: its own visibility, that of the panel
    // holding it, and whether that panel belongs to the face.
    bool switchVisible, holderVisible, onTheFace;
    const char* footer; // UTF-8
};

void PrintTo (const FooterCase& c, std::ostream* os) { *os << c.name; }

class OffHintFooter : public ::testing::TestWithParam<FooterCase>
{
};

TEST_P (OffHintFooter, NamesTheSwitchOnlyWhereTheUserCanSeeIt)
{
    const auto& c = GetParam();
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Component face, holder, elsewhere;
    juce::Slider knob;
    juce::TextButton tips (c.buttonText);
    face.setSize (400, 300);
    knob.setTooltip ("Drive - pushes");
    knob.setBounds (20, 20, 100, 100);
    face.addAndMakeVisible (knob);
    holder.setBounds (280, 240, 100, 40);
    holder.setVisible (c.holderVisible);
    (c.onTheFace ? face : elsewhere).addChildComponent (holder);
    tips.setBounds (0, 0, 58, 28);
    tips.setVisible (c.switchVisible);
    holder.addChildComponent (tips);

    FakeWindow window (&face, 850);
    // One hint is left, so the knob's first card has to carry a footer and the case decides its
    // wording: the switch's trimmed text, "Tips" if that is empty, or the options menu if the
    // switch is unbound or cannot be seen on the face.
    window.setHintsLeft (1);
    if (c.bound)
        window.setSwitchComponent (&tips);
    EXPECT_EQ (window.shown (knob).footer, utf8 (c.footer));
}

INSTANTIATE_TEST_SUITE_P (
    Tips, OffHintFooter,
    ::testing::Values (
        FooterCase { "SwitchOnTheFace", true, "TIPS", true, true, true, "The TIPS key turns these off." },
        FooterCase { "SwitchTextTrimmed", true, "  TIPS ", true, true, true, "The TIPS key turns these off." },
        FooterCase { "SwitchWithoutText", true, "", true, true, true, "The Tips key turns these off." },
        FooterCase { "SwitchHidden", true, "TIPS", false, true, true,
                     "Turn tooltips off in the options menu (\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2)." },
        FooterCase { "SwitchInAHiddenPanel", true, "TIPS", true, false, true,
                     "Turn tooltips off in the options menu (\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2)." },
        FooterCase { "SwitchOffTheFace", true, "TIPS", true, true, false,
                     "Turn tooltips off in the options menu (\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2)." },
        FooterCase { "NoSwitch", false, "TIPS", true, true, true,
                     "Turn tooltips off in the options menu (\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2)." }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST_F (CardWindowTest, SwitchedOffOnlyTheSwitchSpeaks)
{
    window.setTooltipsEnabled (false);
    EXPECT_EQ (window.card (knob), "");
    EXPECT_EQ (TooltipCardLookAndFeel::parseCardText (window.card (tips)).body, "Tooltips on");

    window.setTooltipsEnabled (true);
    EXPECT_NE (window.card (knob), "");
}

TEST_F (CardWindowTest, ShownCardFollowsItsTipWithoutCountingAHint)
{
    window.setHintsLeft (2);
    ASSERT_EQ (window.shown (knob).footer, "The TIPS key turns these off.");

    // The title before the dash stays the same and with it the key, so this is still the card
    // being shown. The clock does not move, hence the new text must come without another rest.
    knob.setTooltip (utf8 ("Drive \xe2\x80\x94 55 % now"));
    const auto followed = TooltipCardLookAndFeel::parseCardText (window.getTipFor (knob));
    EXPECT_EQ (followed.body, "55 % now");
    EXPECT_EQ (followed.footer, "The TIPS key turns these off.") << "same footer kind";
    EXPECT_EQ (hintsShown, 1);
    EXPECT_EQ (window.getHintsLeft(), 1);
}

TEST_F (CardWindowTest, SeenCardComesBackWithoutDetailOrFooter)
{
    window.setHintsLeft (3);
    ASSERT_EQ (window.shown (knob).detail, "More heat at the top.");
    window.leave (nothing);

    const auto again = window.shown (knob);
    EXPECT_EQ (again.body, "Pushes the shaper harder.");
    EXPECT_EQ (again.detail, "");
    EXPECT_EQ (again.footer, "");
    // Two hints are still left, but a card in mode 2 is reduced to its body and takes none of
    // them.
    EXPECT_EQ (window.getFooterKind(), TooltipCardWindow::seenBeforeFooter);
    EXPECT_EQ (hintsShown, 1);
}

TEST_F (CardWindowTest, HintCallbackThatDeletesTheComponentEndsThePoll)
{
    auto doomed = std::make_unique<juce::Slider>();
    doomed->setTooltip ("Gone - soon");
    face.addAndMakeVisible (*doomed);
    window.setHintsLeft (1);
    // The callback runs in the middle of the poll and deletes the component being polled.
    // getTipFor must notice that before it uses its reference again, and must give up the card it
    // was building.
    window.onHintShown = [&] { doomed.reset(); };
    (void) window.getTipFor (*doomed);
    window.now += 2000;
    EXPECT_EQ (window.getTipFor (*doomed), "");
    EXPECT_EQ (window.getBuiltTip(), "");
}

juce::MouseEvent pressOn (juce::Component& c)
{
    return pruma::test::fakeMouseEvent (c, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier);
}

TEST_F (CardWindowTest, PressAnywhereOnTheFaceHidesAndSilences)
{
    ASSERT_NE (window.card (knob), "");

    juce::Component outside;
    window.suppressForInteraction (pressOn (outside));
    EXPECT_NE (window.getTipFor (knob), "") << "a press elsewhere on the desktop changes nothing";

    window.suppressForInteraction (pressOn (knob));
    EXPECT_EQ (window.getBuiltTip(), "");
    // card() lets 2000 ms pass, longer than the quiet of 1200, so here it is the suppressed key
    // and not the quiet that holds the card back.
    EXPECT_EQ (window.card (knob), "") << "silent while the pointer stays on the pressed knob";
    window.leave (nothing);
    EXPECT_NE (window.card (knob), "");
}

TEST_F (CardWindowTest, ButtonHeldOnAControlKeysThePress)
{
    (void) window.getTipFor (knob);
    window.buttonDown = true;
    window.now += 2000;
    EXPECT_EQ (window.getTipFor (knob), "");
    // The fake gives no tip text while the button is down, yet the suppressed key must be the
    // knob's own; with an empty one the tip could come back once the quiet had ended.
    EXPECT_EQ (window.getDwell().suppressedKey, TooltipCardWindow::tipKey (knob, knob.getTooltip()));
}

TEST_F (CardWindowTest, TipKeyNamesComponentAndTitle)
{
    // The key joins component and title with "|" and falls back to the whole text when there is no
    // title. The body is left out, so a tip that shows a live value keeps its rest and its seen
    // mark. An empty tip gives an empty key, which the dwell takes as nothing under the pointer.
    const auto key = TooltipCardWindow::tipKey (knob, knob.getTooltip());
    EXPECT_TRUE (key.endsWith ("|Drive")) << key;
    EXPECT_EQ (key, TooltipCardWindow::tipKey (knob, utf8 ("Drive \xe2\x80\x94 other body")))
        << "a changing body keeps the key";
    EXPECT_NE (key, TooltipCardWindow::tipKey (mix, knob.getTooltip())) << "same tip, other component";
    EXPECT_TRUE (TooltipCardWindow::tipKey (knob, "no title here").endsWith ("|no title here"));
    EXPECT_EQ (TooltipCardWindow::tipKey (knob, ""), "");
}

//==============================================================================
TEST_F (CardWindowTest, AnchorIsTheTippedComponentUnderThePointer)
{
    TippedPanel holder;
    juce::Label inner;
    holder.setTooltip ("Meter - levels");
    holder.setBounds (200, 180, 100, 60);
    inner.setBounds (10, 10, 40, 20);
    holder.addAndMakeVisible (inner);
    face.addAndMakeVisible (holder);

    // (50, 50) lies on the knob, which covers 20 to 140 both ways. A slider with a value text gets
    // 20 px of clearance.
    const auto overKnob = window.anchorFor ("Drive - x", { 50, 50 });
    ASSERT_TRUE (overKnob.has_value());
    EXPECT_EQ (overKnob->area, knob.getBounds());
    EXPECT_TRUE (overKnob->isControl);
    EXPECT_FLOAT_EQ (overKnob->clearance, 20.0f);

    const auto overInner = window.anchorFor ("Meter - levels", { 215, 195 });
    ASSERT_TRUE (overInner.has_value()) << "walks up past the label without a tip";
    EXPECT_EQ (overInner->area, holder.getBounds());
    EXPECT_FALSE (overInner->isControl);
    EXPECT_FLOAT_EQ (overInner->clearance, 0.0f);

    EXPECT_FALSE (window.anchorFor ("x", { 390, 10 }).has_value()) << "bare face";

    ASSERT_NE (window.card (mix), "");
    const auto built = window.anchorFor (window.getBuiltTip(), { 390, 10 });
    ASSERT_TRUE (built.has_value()) << "a built card belongs to its component wherever the pointer is";
    EXPECT_EQ (built->area, mix.getBounds());

    // Without a parent there is no face to search, sample or watch; each call must come back
    // empty-handed instead of following the null pointer.
    FakeWindow orphan (nullptr, 850);
    EXPECT_FALSE (orphan.anchorFor ("x", { 50, 50 }).has_value());
    EXPECT_TRUE (orphan.avoidOnFace ({}).empty());
    EXPECT_FALSE (orphan.sampleFaceColour().has_value());
    orphan.suppressForInteraction (pressOn (knob));
    EXPECT_FALSE (orphan.getDwell().quietSet) << "without a parent presses are ignored";
}

TEST (CardWindowAvoid, FaceRegionsByKindSizeAndVisibility)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Component face, panel, plain, empty;
    juce::Slider knob;
    juce::TextButton button, hidden;
    juce::Label label;
    juce::TextEditor field;
    TippedPanel small, large;
    juce::TextButton inner; // declared after its parent, so it leaves the parent first

    face.setSize (400, 300);           // 120000 px; 60 % is 72000, 12 % is 14400
    // 400 x 260 is 104000 px, over the 72000 from the line above, which makes this a container and
    // not an obstacle.
    panel.setBounds (0, 10, 400, 260); // a panel: its children count instead
    field.setBounds (10, 200, 50, 20);
    panel.addAndMakeVisible (field);
    knob.setBounds (20, 20, 120, 120);
    button.setBounds (300, 250, 58, 28);
    hidden.setBounds (300, 10, 20, 20);
    hidden.setVisible (false);
    label.setBounds (200, 20, 80, 20);
    plain.setBounds (150, 150, 60, 60); // no tip: its children count instead
    inner.setBounds (5, 5, 20, 20);
    plain.addAndMakeVisible (inner);
    empty.setBounds (5, 5, 0, 10);
    small.setTooltip ("Small - tip");
    small.setBounds (220, 100, 50, 50);
    large.setTooltip ("Large - tip");
    // 200 x 100 is 20000 px, over the limit of 14400. A tipped area this large that is no control
    // weighs 0.35 instead of 1, so covering it costs a card less than covering a knob.
    large.setBounds (100, 180, 200, 100);
    for (auto* c :
         std::initializer_list<juce::Component*> { &panel, &knob, &button, &label, &plain, &empty, &small, &large })
        face.addAndMakeVisible (c);
    face.addChildComponent (hidden);

    FakeWindow window (&face, 850);
    window.extraAvoidAreas = []
    {
        return std::vector<plexa4::ui::detail::Avoid> { { { 1.0f, 2.0f, 3.0f, 4.0f }, 3.0f },
                                                        { { 5.0f, 6.0f, 7.0f, 8.0f }, 1.5f } };
    };

    // The order follows the children of the face, with the children of a container in its place,
    // and the extra areas come last with their own weights. Positions are converted on the way:
    // the field at (10, 200) in a panel at (0, 10) ends up at (10, 210). The hidden and the
    // zero-width component are missing.
    const std::vector<std::pair<juce::Rectangle<float>, float>> expected {
        { { 10.0f, 210.0f, 50.0f, 20.0f }, 1.0f }, // the field, in face coordinates
        { { 20.0f, 0.0f, 120.0f, 160.0f }, 1.0f }, // the knob with 20 px above and below
        { { 300.0f, 250.0f, 58.0f, 28.0f }, 1.0f },    { { 200.0f, 20.0f, 80.0f, 20.0f }, 1.0f },
        { { 155.0f, 155.0f, 20.0f, 20.0f }, 1.0f },    { { 220.0f, 100.0f, 50.0f, 50.0f }, 1.0f },
        { { 100.0f, 180.0f, 200.0f, 100.0f }, 0.35f }, { { 1.0f, 2.0f, 3.0f, 4.0f }, 3.0f },
        { { 5.0f, 6.0f, 7.0f, 8.0f }, 1.5f },
    };
    const auto regions = window.avoidOnFace ({ 0, 0, 0, 0 });
    ASSERT_EQ (regions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (regions[i].area, expected[i].first) << i;
        EXPECT_FLOAT_EQ (regions[i].weight, expected[i].second) << i;
    }

    const auto withoutTheAnchor = window.avoidOnFace (knob.getBounds());
    EXPECT_EQ (withoutTheAnchor.size(), expected.size() - 1) << "the card's own target is no obstacle";
}

// What a rotary knob shows is its circle, and a slider without a value text has nothing above or below it.
TEST (CardWindowAvoid, SliderRegionsFollowWhatTheSliderShows)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Component face;
    juce::Slider plainKnob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
        knobWithValue (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow),
        fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    face.setSize (600, 400);
    face.setVisible (true);
    plainKnob.setBounds (20, 100, 100, 100);
    knobWithValue.setBounds (200, 100, 100, 120);
    fader.setBounds (400, 100, 30, 200);
    for (auto* c : { &plainKnob, &knobWithValue, &fader })
    {
        c->setTooltip ("Knob - turn");
        face.addAndMakeVisible (c);
    }
    FakeWindow window (&face, 850);

    // The largest square inside a circle of 100 px diameter has sides of 100 / sqrt 2, about 70.7
    // px.
    const auto side = 100.0f * juce::MathConstants<float>::sqrt2 / 2.0f;
    const auto regions = window.avoidOnFace ({ 0, 0, 0, 0 });
    ASSERT_EQ (regions.size(), 3u);
    EXPECT_EQ (regions[0].area, juce::Rectangle<float> (side, side).withCentre ({ 70.0f, 150.0f }));
    // The value box adds 20 px to the height, so the component's centre lies at y 160. The region
    // is the same square about that point, extended by 20 px up and down.
    EXPECT_EQ (regions[1].area,
               juce::Rectangle<float> (side, side).withCentre ({ 250.0f, 160.0f }).expanded (0.0f, 20.0f));
    // A linear slider has no circle, so its whole bounds count.
    EXPECT_EQ (regions[2].area, juce::Rectangle<float> (400.0f, 100.0f, 30.0f, 200.0f));

    for (auto* knob : { &plainKnob, &knobWithValue })
    {
        // The tip text is empty, so the component has to be found by the point alone.
        const auto anchor = window.anchorFor ({}, knob->getBounds().getCentre());
        ASSERT_TRUE (anchor.has_value());
        EXPECT_TRUE (anchor->round);
        EXPECT_FLOAT_EQ (anchor->clearance, knob == &plainKnob ? 0.0f : 20.0f);
    }
}

class PaintedFace : public juce::Component
{
public:
    juce::Colour colour = juce::Colours::transparentBlack;
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
};

TEST (CardWindowTint, MeanColourOfTheFaceOrNone)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    PaintedFace face;
    face.setSize (200, 120);
    FakeWindow window (&face, 850);

    EXPECT_FALSE (window.sampleFaceColour().has_value()) << "fully transparent";

    face.colour = juce::Colour (0xff336699);
    const auto mean = window.sampleFaceColour();
    ASSERT_TRUE (mean.has_value());
    EXPECT_NEAR (mean->getRed(), 0x33, 1);
    EXPECT_NEAR (mean->getGreen(), 0x66, 1);
    EXPECT_NEAR (mean->getBlue(), 0x99, 1);
    EXPECT_EQ (mean->getAlpha(), 255);

    window.setVisible (true);
    EXPECT_FALSE (window.sampleFaceColour().has_value()) << "a showing card would sample itself";
    window.setVisible (false);

    face.setSize (7, 100);
    EXPECT_FALSE (window.sampleFaceColour().has_value());
}

TEST_F (CardWindowTest, StyleChangeForgetsTintAndWidth)
{
    auto& look = window.getCardLook();
    (void) look.getCardWidth ("Drive - a");
    // Asking for the bounds fetches the colour and keeps it as the tint, so that the style change
    // below has something to forget.
    look.colourProvider = [] { return std::optional<juce::Colour> (juce::Colours::red); };
    (void) look.getTooltipBounds ("Drive - a", { 10, 10 }, face.getLocalBounds());
    ASSERT_TRUE (look.getTint().has_value());

    TooltipCardLookAndFeel::Style style;
    style.bodyHeight = 30.0f;
    // Measured with the old style, so this width may now be cached for the same text; a cache that
    // survived the change would return it again and fail the comparison below.
    const auto before = look.getCardWidth ("Drive - a");
    window.setCardStyle (style);
    EXPECT_FALSE (look.getTint().has_value());
    EXPECT_GT (look.getCardWidth ("Drive - a"), before);
    EXPECT_EQ (&window.getLookAndFeel(), &look);
}

//==============================================================================
// A real window on the test display: JUCE's own timer, the real clock and the real pointer.
TEST (CardWindowOnScreen, CardAppearsBesideTheKnobAfterTheRestAndAPressHidesIt)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Component face;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    face.setSize (600, 400);
    knob.setBounds (240, 140, 120, 120);
    knob.setTooltip (utf8 ("Drive \xe2\x80\x94 pushes the shaper harder. More heat at the top."));
    face.addAndMakeVisible (knob);

    TooltipCardWindow window (&face, 300);
    pruma::test::DesktopWindow desk (face);
    ASSERT_TRUE (desk.grabFocus()) << "JUCE shows tips only in the foreground process";

    const auto at = knob.getBounds().getCentre().toFloat();
    // The system pointer is moved as well as sending the hover, since JUCE's tooltip timer looks
    // at the desktop's mouse position.
    juce::Desktop::setMousePosition (face.localPointToGlobal (at).roundToInt());
    desk.hover (at);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    double shownAfter = -1.0;
    while (juce::Time::getMillisecondCounterHiRes() - start < 5000.0)
    {
        // Runs the message loop in short slices; JUCE's timer callbacks arrive only while messages
        // are being handled, so a plain sleep would wait in vain.
        pump (20);
        if (window.isVisible())
        {
            shownAfter = juce::Time::getMillisecondCounterHiRes() - start;
            break;
        }
    }

    ASSERT_GE (shownAfter, 0.0) << "no card within 5 s";
    EXPECT_GE (shownAfter, 500.0) << "our rest, then JUCE's own delay";
    const auto card = TooltipCardLookAndFeel::parseCardText (window.getBuiltTip());
    EXPECT_EQ (card.title, "Drive");
    EXPECT_EQ (card.body, "Pushes the shaper harder.");
    EXPECT_EQ (card.detail, "More heat at the top.");

    const auto bounds = window.getBounds();
    // The card is a child of the face, so its bounds are in face coordinates and can be compared
    // with the knob's directly.
    EXPECT_TRUE (face.getLocalBounds().contains (bounds)) << bounds.toString();
    // A knob without a value text has no bands to keep free: the card sits just beside it.
    EXPECT_FALSE (bounds.intersects (knob.getBounds())) << "clear of the knob: " << bounds.toString();
    // With a gap of 8 px, growing the knob by 9 must make the two overlap by 1; a card farther
    // away fails.
    EXPECT_TRUE (bounds.intersects (knob.getBounds().expanded (9))) << "8 px beside the knob: " << bounds.toString();
    EXPECT_FALSE (window.isOpaque());

    // A press through the window system: the global watch hides the card at once.
    if (auto* peer = face.getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    // Nothing is pumped in between: the card must be gone as soon as the press has been handled.
    EXPECT_FALSE (window.isVisible());
    if (auto* peer = face.getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    pump (400);
    EXPECT_FALSE (window.isVisible()) << "the pressed knob stays silent";
}
} // namespace
