/*
 * Checks that host gestures stay paired when a knob drag is cut short or follows a wheel step on a
 * value box. Mouse events are handed straight to the components, so no window is needed. A
 * GestureLog on the processor counts begins and ends for each parameter and keeps a fault text
 * that must stay empty. It is built before the first mouse event, as it has to see a gesture begin
 * in order to match its end.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using pruma::test::EditorFixture;
using pruma::test::GestureLog;
using pruma::test::mouseAt;

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

// Presses at the centre and drags 30 pixels up (y grows downwards), then returns with the button
// still down. The gesture stays open, so the caller has to end it.
void startDrag (pruma::ui::PrumaKnob& knob)
{
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    knob.mouseDown (mouseAt (knob, left, centre));
    knob.mouseDrag (mouseAt (knob, left, centre.translated (0.0f, -30.0f)));
}

// Every way a drag can be cut short ends its host gesture exactly once.
TEST (EditorGestures, ADragCutShortEndsItsGestureOnce)
{
    struct Case
    {
        const char* how;
        int knob;
        // Takes the whole fixture rather than a knob, because one of the cuts destroys the editor
        // itself.
        std::function<void (EditorFixture&)> cut;
    };
    // The knob number is the one dragged. Where a cut addresses a knob or box by number, as in the
    // focus loss and typing rows, it has to be the same one.
    const Case cases[] = {
        { "focus loss", 0,
          [] (EditorFixture& f) { f.editor->getKnob (0).focusLost (juce::Component::focusChangedDirectly); } },
        { "stepping a starting point", 1, [] (EditorFixture& f) { f.editor->stepStartingPoint (+1); } },
        { "typing in its box", 2, [] (EditorFixture& f) { f.editor->getValueEntry (2)->onInteractionStart(); } },
        { "closing the window", 3, [] (EditorFixture& f) { f.editor.reset(); } },
        { "a factory row from the menu", 0,
          [] (EditorFixture& f)
          {
              juce::PopupMenu menu;
              f.editor->buildStartingPoints (menu);
              juce::PopupMenu::MenuItemIterator it (menu);
              ASSERT_TRUE (it.next());
              it.getItem().action();
          } },
    };

    for (const auto& c : cases)
    {
        EditorFixture f;
        GestureLog log (f.processor);
        auto& knob = f.editor->getKnob (c.knob);
        startDrag (knob);
        // Makes sure there is a gesture to cut; without one, the checks after the cut would pass
        // for nothing.
        ASSERT_EQ (log.totalBegins(), 1) << c.how;
        ASSERT_TRUE (log.anyOpen()) << c.how;

        c.cut (f);
        EXPECT_FALSE (log.anyOpen()) << c.how;
        EXPECT_TRUE (log.fault.isEmpty()) << c.how << ": " << log.fault;

        // A late release after the cut must not end anything a second time.
        if (f.editor != nullptr)
        {
            // Fetched again through the editor, as the reference taken before the cut dangles once
            // the window case has destroyed its knob.
            auto& sameKnob = f.editor->getKnob (c.knob);
            sameKnob.mouseUp (mouseAt (sameKnob, {}, sameKnob.getLocalBounds().getCentre().toFloat()));
        }
        EXPECT_TRUE (log.fault.isEmpty()) << c.how << ": " << log.fault;
        for (const auto& [index, begun] : log.begins)
            EXPECT_EQ (log.ends[index], begun) << c.how << " parameter " << index;
    }
}

// A wheel notch on a value box leaves its host gesture open until the wheel rests. A drag on a knob ends it
// before the drag's own gesture begins, so a host never sees a gesture begun twice on one parameter.
TEST (EditorGestures, ADragOnAKnobEndsAValueBoxsWheelGestureFirst)
{
    // Box i and knob i both belong to the parameter ids[i].
    constexpr const char* ids[] = { "drive", "tone", "mix", "output" };
    struct Case
    {
        int box, knob;
    };
    // Four pairs share a parameter, which then counts two begins, the wheel's and the drag's. In {
    // 2, 0 } the wheel is on mix and the drag on drive, so each counts one, and the mix gesture
    // must still end.
    for (const auto& c : { Case { 0, 0 }, Case { 1, 1 }, Case { 2, 2 }, Case { 3, 3 }, Case { 2, 0 } })
    {
        SCOPED_TRACE (testing::Message() << "wheel on the " << ids[c.box] << " box, drag on the " << ids[c.knob]
                                         << " knob");
        EditorFixture f;
        GestureLog log (f.processor);
        auto& box = *f.editor->getValueEntry (c.box);
        juce::MouseWheelDetails notch {};
        notch.deltaY = 0.3f;
        box.mouseWheelMove (mouseAt (box, {}, box.getLocalBounds().getCentre().toFloat()), notch);
        ASSERT_EQ (log.beginsOf (ids[c.box]), 1);
        ASSERT_EQ (log.endsOf (ids[c.box]), 0) << "the wheel's gesture waits for the wheel to rest";

        auto& knob = f.editor->getKnob (c.knob);
        startDrag (knob);
        EXPECT_TRUE (log.fault.isEmpty()) << log.fault;
        EXPECT_EQ (log.endsOf (ids[c.box]), 1) << "the box's gesture ended when the drag began";
        EXPECT_EQ (log.beginsOf (ids[c.knob]), c.box == c.knob ? 2 : 1) << "the drag's own gesture";

        knob.mouseUp (mouseAt (knob, {}, knob.getLocalBounds().getCentre().toFloat()));
        EXPECT_TRUE (log.fault.isEmpty()) << log.fault;
        EXPECT_FALSE (log.anyOpen());
    }
}

TEST (EditorGestures, StartingADragOnAKnobClosesEveryOpenValueBox)
{
    EditorFixture f;
    // The drag is on knob 1, yet the boxes of the other knobs have to close as well.
    for (int i = 0; i < 4; ++i)
        f.editor->getValueEntry (i)->openEditor();
    startDrag (f.editor->getKnob (1));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (f.editor->getValueEntry (i)->isEditing()) << i;
    // startDrag left the button down, so the gesture is ended here before the fixture goes.
    f.editor->getKnob (1).cancelGesture();
}
} // namespace
