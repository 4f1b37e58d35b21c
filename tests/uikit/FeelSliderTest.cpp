#include "UikitTestSupport.h"
#include "support/FakeMouse.h"
#include "uikit/FeelSlider.h"

#include <gtest/gtest.h>

using plexa4::test::GestureCounter;
using plexa4::test::pump;
using plexa4::ui::FeelSlider;
using plexa4::ui::SliderFeel;

namespace
{
constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto ctrl = juce::ModifierKeys::ctrlModifier;
constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto middle = juce::ModifierKeys::middleButtonModifier;

SliderFeel toneFeel()
{
    SliderFeel feel;
    feel.stepMode = 1;
    feel.step = 0.5;
    feel.fineStep = 0.1;
    // A drag within 0.15 of a whole number lands on it: 3.1 gives 3.0, while 1.5 stays free. The
    // detent around 0.0 reaches further, 0.35, and so catches 0.3 as well.
    feel.snapInterval = 1.0;
    feel.snapTolerance = 0.15;
    feel.detentValue = 0.0;
    feel.detentTolerance = 0.35;
    feel.defaultValue = 0.0;
    return feel;
}

// Drives a slider the way a mouse would, with event times that only move forward.
struct Mouse
{
    juce::Component& target;
    juce::Point<float> downAt;

    juce::MouseEvent event (juce::Point<float> at, int mods, int clicks = 1)
    {
        return pruma::test::fakeMouseEvent (target, at, juce::ModifierKeys (mods), clicks, downAt);
    }
    void down (juce::Point<float> at, int mods)
    {
        downAt = at;
        target.mouseDown (event (at, mods));
    }
    void drag (juce::Point<float> at, int mods) { target.mouseDrag (event (at, mods)); }
    void up (juce::Point<float> at, int mods)
    {
        target.mouseUp (event (at, mods & ~juce::ModifierKeys::allMouseButtonModifiers));
    }
    void wheel (float deltaY, int mods = 0, bool smooth = false)
    {
        juce::MouseWheelDetails w {};
        w.deltaY = deltaY;
        w.isSmooth = smooth;
        target.mouseWheelMove (event ({ 50.0f, 50.0f }, mods), w);
    }
};

struct FeelSliderTest : ::testing::Test
{
    FeelSliderTest()
    {
        slider.setSize (100, 100);
        slider.setMouseDragSensitivity (240); // one pixel is 0.1 of the 24-wide tone range
        slider.setFeel (toneFeel());
        slider.getProperties().set (FeelSlider::parameterProperty, "tone");
    }

    double value() const { return slider.getValue(); }
    void expectBalanced() const
    {
        // To be checked after the last gesture has ended: an open one has begun but not ended and
        // would fail here.
        EXPECT_EQ (counter.begins, counter.ends);
        EXPECT_EQ (counter.nestedBegins, 0);
        EXPECT_EQ (counter.unmatchedEnds, 0);
        EXPECT_EQ (counter.changesOutsideGesture, 0);
    }
    void waitForEnd()
    {
        // Gives up after about two seconds without failing by itself, so the caller has to check
        // counter.ends.
        for (int waited = 0; counter.open && waited < 2000; waited += 5)
            pump (5);
    }

    plexa4::test::TestProcessor processor;
    juce::RangedAudioParameter& tone = *processor.parameters.getParameter ("tone");
    GestureCounter counter { tone };
    FeelSlider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    // Declared after the slider and so destroyed before it, letting go of a slider that still
    // exists. It also gives the slider the parameter's range before the constructor body runs.
    juce::SliderParameterAttachment attachment { tone, slider };
    Mouse mouse { slider };
};
} // namespace

TEST_F (FeelSliderTest, WheelClicksStepTheGridInOneGesture)
{
    for (int i = 0; i < 10; ++i)
    {
        mouse.wheel (0.3f);
        pump (100);
    }
    const double lastClick = juce::Time::getMillisecondCounterHiRes() - 100.0;
    EXPECT_NEAR (value(), 5.0, 1e-4);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_TRUE (counter.open);

    waitForEnd();
    EXPECT_EQ (counter.ends, 1);
    EXPECT_GE (counter.lastEndMs - lastClick, 395.0);
    EXPECT_LE (counter.lastEndMs - lastClick, 1000.0); // slack for a loaded CI machine

    for (int i = 0; i < 3; ++i)
        mouse.wheel (-0.3f, shift);
    EXPECT_NEAR (value(), 4.7, 1e-4) << "shift steps by the fine step";
    EXPECT_EQ (counter.begins, 2);

    // The same event delivered twice steps once.
    juce::MouseWheelDetails w {};
    w.deltaY = 0.3f;
    const auto e = mouse.event ({ 50.0f, 50.0f }, 0);
    slider.mouseWheelMove (e, w);
    slider.mouseWheelMove (e, w);
    EXPECT_NEAR (value(), 5.0, 1e-4);

    slider.endStepGesture();
    expectBalanced();
}

TEST_F (FeelSliderTest, AbsurdWheelDeltaStopsAtTheEndOfTheRange)
{
    // Huge deltas, smooth or not, must stop at 12 and -12, and both belong to one gesture.
    mouse.wheel (1.0e30f, 0, true);
    EXPECT_DOUBLE_EQ (value(), 12.0);
    mouse.wheel (-1.0e30f);
    EXPECT_DOUBLE_EQ (value(), -12.0);
    slider.endStepGesture();
    EXPECT_EQ (counter.begins, 1);
    expectBalanced();
}

TEST_F (FeelSliderTest, ArrowKeysStepAndOtherModifiersPassOn)
{
    using KP = juce::KeyPress;
    // Up, right and down leave 0.5, and the fine step of 0.1 then makes 0.6.
    EXPECT_TRUE (slider.keyPressed (KP (KP::upKey)));
    EXPECT_TRUE (slider.keyPressed (KP (KP::rightKey)));
    EXPECT_TRUE (slider.keyPressed (KP (KP::downKey)));
    EXPECT_TRUE (slider.keyPressed (KP (KP::upKey, juce::ModifierKeys (shift), 0)));
    EXPECT_NEAR (value(), 0.6, 1e-4);
    EXPECT_TRUE (slider.keyPressed (KP (KP::leftKey)));
    EXPECT_NEAR (value(), 0.5, 1e-4) << "0.6 is off the grid: down goes to the step below";

    // Returning false lets JUCE offer the key to the parent components, so the slider must not
    // claim keys it does not use.
    EXPECT_FALSE (slider.keyPressed (KP (KP::upKey, juce::ModifierKeys (ctrl), 0)));
    EXPECT_FALSE (slider.keyPressed (KP ('a', juce::ModifierKeys (shift), 0)));
    EXPECT_NEAR (value(), 0.5, 1e-4);
    EXPECT_EQ (counter.begins, 1);

    waitForEnd();
    EXPECT_EQ (counter.ends, 1);
    expectBalanced();

    slider.setEnabled (false);
    EXPECT_FALSE (slider.keyPressed (KP (KP::upKey)));
}

TEST_F (FeelSliderTest, DragsSnapHoldAtTheDetentAndGoFineWithTheModifier)
{
    const juce::Point<float> start (50.0f, 50.0f);
    mouse.down (start, left);
    mouse.drag (start + juce::Point<float> (31.0f, 0.0f), left);
    EXPECT_DOUBLE_EQ (value(), 3.0) << "3.1 snaps to 3.0";
    mouse.drag (start + juce::Point<float> (3.0f, 0.0f), left);
    EXPECT_DOUBLE_EQ (value(), 0.0) << "0.3 is held by the detent";
    mouse.drag (start + juce::Point<float> (15.0f, 0.0f), left);
    EXPECT_NEAR (value(), 1.5, 1e-6) << "outside snap tolerance the value is free";
    mouse.up (start + juce::Point<float> (15.0f, 0.0f), left);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);

    // Fine: ten times slower, no snapping; releasing the modifier carries on from there.
    mouse.down (start, left | shift);
    mouse.drag (start + juce::Point<float> (31.0f, 0.0f), left | shift);
    EXPECT_NEAR (value(), 1.5 + 0.31, 1e-4);
    // The ten further pixels count 0.1 each again, so 1.81 becomes 2.81. Taking all 41 pixels at
    // the full rate would jump to 5.6. 2.81 is 0.19 away from 3.0, too far to snap.
    mouse.drag (start + juce::Point<float> (41.0f, 0.0f), left);
    EXPECT_NEAR (value(), 1.5 + 0.31 + 1.0, 1e-4);
    mouse.up (start + juce::Point<float> (41.0f, 0.0f), left);
    EXPECT_EQ (counter.begins, 2);
    expectBalanced();
}

TEST_F (FeelSliderTest, PressWithAnotherButtonAfterAFineDragDoesNotJump)
{
    const juce::Point<float> start (50.0f, 50.0f), far (150.0f, 50.0f);
    mouse.down (start, left | shift);
    mouse.drag (far, left | shift);
    mouse.up (far, left | shift);
    ASSERT_NEAR (value(), 1.0, 1e-4);

    // The 100 fine pixels moved the value by 1.0. The new press has to start from there, so 5
    // pixels at the full rate add 0.5.
    mouse.down (far, middle);
    mouse.drag (far + juce::Point<float> (5.0f, 0.0f), middle);
    EXPECT_NEAR (value(), 1.5, 1e-4);
    mouse.up (far + juce::Point<float> (5.0f, 0.0f), middle);
    expectBalanced();
}

TEST_F (FeelSliderTest, ResetClickAndDoubleClickReturnToDefaultInOneGesture)
{
    tone.setValueNotifyingHost (tone.convertTo0to1 (4.0f));
    // The test set the parameter itself, outside a gesture, so that change is cleared before the
    // slider is judged.
    counter.changesOutsideGesture = 0;
    ASSERT_DOUBLE_EQ (value(), 4.0);

    mouse.down ({ 50.0f, 50.0f }, left | ctrl);
    mouse.up ({ 50.0f, 50.0f }, left | ctrl);
    EXPECT_DOUBLE_EQ (value(), 0.0);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);

    tone.setValueNotifyingHost (tone.convertTo0to1 (-5.0f));
    counter.changesOutsideGesture = 0;
    slider.mouseDoubleClick (mouse.event ({ 50.0f, 50.0f }, left, 2));
    EXPECT_DOUBLE_EQ (value(), 0.0);
    EXPECT_EQ (counter.begins, 2);
    expectBalanced();
}

TEST_F (FeelSliderTest, InteractionHookRunsOnceForEachWayIn)
{
    int starts = 0;
    slider.onInteractionStart = [&] { ++starts; };
    mouse.down ({ 50.0f, 50.0f }, left);
    mouse.up ({ 50.0f, 50.0f }, left);
    EXPECT_EQ (starts, 1);
    mouse.wheel (0.3f);
    mouse.wheel (0.3f);
    EXPECT_EQ (starts, 2) << "once per step gesture, not per step";
    // The wheel's step gesture is still open here. It must end before the press opens its own, or
    // the counter would see a nested begin.
    mouse.down ({ 50.0f, 50.0f }, left);
    EXPECT_FALSE (slider.isStepGestureHeld()) << "a press ends the step gesture";
    mouse.up ({ 50.0f, 50.0f }, left);
    EXPECT_EQ (starts, 3);
    expectBalanced();
}

namespace
{
// Wires a slider to a parameter like the attachment does, but lives inside the slider, so the
// slider can be destroyed in the middle of a gesture.
std::unique_ptr<FeelSlider> makeSelfAttachedSlider (juce::RangedAudioParameter& p)
{
    auto s = std::make_unique<FeelSlider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    s->setRange (p.getNormalisableRange().start, p.getNormalisableRange().end);
    s->setSize (100, 100);
    s->setFeel (toneFeel());
    // The hook keeps a raw pointer because the unique_ptr is handed to the caller. The pointer
    // stays valid as long as the hook, which lives in the slider itself. The parameter must
    // outlive both.
    auto* raw = s.get();
    s->onDragStart = [&p] { p.beginChangeGesture(); };
    s->onDragEnd = [&p] { p.endChangeGesture(); };
    s->onValueChange = [&p, raw] { p.setValueNotifyingHost (p.convertTo0to1 (static_cast<float> (raw->getValue()))); };
    return s;
}
} // namespace

TEST_F (FeelSliderTest, DestroyedMidGestureEndsItOnce)
{
    auto own = makeSelfAttachedSlider (tone);
    Mouse m { *own };
    m.wheel (0.3f);
    EXPECT_TRUE (counter.open);
    own.reset();
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    // Runs well past the pause that ends a step gesture, so a timer outliving the slider would
    // show up as a second end.
    pump (500);
    expectBalanced();
}

TEST_F (FeelSliderTest, DestroyedByTheHookDuringMouseDownLeavesNothingOpen)
{
    auto own = makeSelfAttachedSlider (tone);
    own->onInteractionStart = [&own] { own.reset(); };
    // The hook empties own during the press, so m refers to a destroyed slider afterwards and no
    // release may be sent through it.
    Mouse m { *own };
    m.down ({ 50.0f, 50.0f }, left);
    EXPECT_EQ (own, nullptr);

    auto stepping = makeSelfAttachedSlider (tone);
    stepping->onInteractionStart = [&stepping] { stepping.reset(); };
    Mouse w { *stepping };
    w.wheel (0.3f);
    EXPECT_EQ (stepping, nullptr);
    pump (100);
    expectBalanced();
}

namespace
{
struct Editor : juce::Component, plexa4::ui::ControllerContext
{
    void learnController (const juce::String& parameterId) override { learned.add (parameterId); }
    juce::StringArray learned;
};

// Looks at the top level of the menu, runs the action of each item with this text and returns how
// many matched, so a test also notices a missing or doubled item.
int runItem (juce::PopupMenu& menu, const juce::String& text)
{
    int found = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
        {
            ++found;
            if (it.getItem().action)
                it.getItem().action();
        }
    return found;
}
} // namespace

TEST_F (FeelSliderTest, LearnItemNeedsTheParameterAndAControllerContext)
{
    juce::PopupMenu outside;
    EXPECT_FALSE (plexa4::ui::addControllerLearnItem (outside, slider)) << "no ControllerContext above";
    EXPECT_EQ (outside.getNumItems(), 0);

    // The slider sits two levels down, so the search for a context has to go past its direct
    // parent.
    Editor editor;
    juce::Component panel;
    editor.addAndMakeVisible (panel);
    panel.addAndMakeVisible (slider);

    juce::PopupMenu menu;
    ASSERT_TRUE (plexa4::ui::addControllerLearnItem (menu, slider));
    EXPECT_EQ (runItem (menu, "Learn controller"), 1);
    EXPECT_EQ (editor.learned, juce::StringArray ("tone"));

    slider.getProperties().remove (FeelSlider::parameterProperty);
    juce::PopupMenu none;
    EXPECT_FALSE (plexa4::ui::addControllerLearnItem (none, slider));
    panel.removeChildComponent (&slider);
}

TEST (AccessibleText, DescriptionOnlyWhenGiven)
{
    juce::Component c;
    c.setDescription ("old");
    plexa4::ui::setAccessibleText (c, "Drive", {});
    EXPECT_EQ (c.getTitle(), "Drive");
    EXPECT_EQ (c.getDescription(), "old");
    plexa4::ui::setAccessibleText (c, "Drive", "Amount of saturation");
    EXPECT_EQ (c.getDescription(), "Amount of saturation");
}

namespace
{
// The menu is shown asynchronously in its own window; its items are found, and chosen, the way a
// screen reader would.
juce::AccessibilityHandler* findOpenMenuItem (const juce::String& text)
{
    // A std::function, since the lambda has to call itself by name to walk down the component
    // tree.
    std::function<juce::AccessibilityHandler*(juce::Component&)> search =
        [&] (juce::Component& c) -> juce::AccessibilityHandler*
    {
        if (auto* handler = c.getAccessibilityHandler())
            if (handler->getRole() == juce::AccessibilityRole::menuItem && handler->getTitle() == text)
                return handler;
        for (auto* child : c.getChildren())
            if (auto* found = search (*child))
                return found;
        return nullptr;
    };
    auto& desktop = juce::Desktop::getInstance();
    // The menu is a top-level window of its own, so the search starts from the desktop, not from
    // the editor. The handler found belongs to the menu and is valid only while that is open.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = search (*desktop.getComponent (i)))
            return found;
    return nullptr;
}
} // namespace

TEST_F (FeelSliderTest, RightClickResetToDefaultReturnsInOneGesture)
{
    Editor editor;
    editor.setSize (200, 200);
    editor.addAndMakeVisible (slider);
    tone.setValueNotifyingHost (tone.convertTo0to1 (4.0f));
    counter.changesOutsideGesture = 0;
    int starts = 0;
    slider.onInteractionStart = [&starts] { ++starts; };

    mouse.down ({ 50.0f, 50.0f }, juce::ModifierKeys::rightButtonModifier);
    pump (20);
    ASSERT_NE (findOpenMenuItem ("Learn controller"), nullptr);
    auto* reset = findOpenMenuItem ("Reset to default");
    ASSERT_NE (reset, nullptr);
    EXPECT_DOUBLE_EQ (value(), 4.0) << "opening the menu changes nothing";
    EXPECT_EQ (counter.begins, 0);
    EXPECT_EQ (starts, 0);

    ASSERT_TRUE (reset->getActions().invoke (juce::AccessibilityActionType::press));
    // Gives the menu time to close and the chosen action time to run. The reset pointer must not
    // be used from here on, which is why the item is looked up anew.
    pump (50);
    EXPECT_EQ (findOpenMenuItem ("Reset to default"), nullptr) << "the menu closed";
    EXPECT_DOUBLE_EQ (value(), 0.0);
    EXPECT_DOUBLE_EQ (tone.convertFrom0to1 (tone.getValue()), 0.0);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (starts, 1) << "choosing the item starts an interaction, which closes open value entries";
    expectBalanced();

    // Without a double-click reset the menu offers learning only.
    auto noReset = toneFeel();
    noReset.doubleClickResets = false;
    slider.setFeel (noReset);
    mouse.down ({ 50.0f, 50.0f }, juce::ModifierKeys::rightButtonModifier);
    pump (20);
    EXPECT_NE (findOpenMenuItem ("Learn controller"), nullptr);
    EXPECT_EQ (findOpenMenuItem ("Reset to default"), nullptr);
    // Nothing was chosen this time, so the menu has to be closed by hand before the local editor
    // goes.
    juce::PopupMenu::dismissAllActiveMenus();
    pump (50);
    editor.removeChildComponent (&slider);
}
