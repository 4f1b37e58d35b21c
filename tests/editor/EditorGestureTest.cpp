/*
 * Checks that a knob drag interrupted before its mouse release still closes the gesture it opened
 * towards the host. Each case starts a drag, cuts it short in its own way, then sends the late
 * release if the editor still exists, while a GestureLog on the processor records begins, ends and
 * faults. A second test checks that a new drag closes the open value boxes.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using pruma::test::EditorFixture;
using pruma::test::GestureLog;
using pruma::test::mouseAt;

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

// Presses and moves 30 pixels up but never releases, so the gesture stays open and the caller has
// to end it.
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
        std::function<void (EditorFixture&)> cut;
    };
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
              // The iterator starts before the first item, so next() must succeed before getItem()
              // may be called. The action runs directly, without showing a menu.
              juce::PopupMenu::MenuItemIterator it (menu);
              ASSERT_TRUE (it.next());
              it.getItem().action();
          } },
    };

    for (const auto& c : cases)
    {
        // A new fixture for each case, since one of the cuts destroys the editor.
        EditorFixture f;
        GestureLog log (f.processor);
        auto& knob = f.editor->getKnob (c.knob);
        startDrag (knob);
        ASSERT_EQ (log.totalBegins(), 1) << c.how;
        ASSERT_TRUE (log.anyOpen()) << c.how;

        c.cut (f);
        EXPECT_FALSE (log.anyOpen()) << c.how;
        EXPECT_TRUE (log.fault.isEmpty()) << c.how << ": " << log.fault;

        // A late release after the cut must not end anything a second time.
        if (f.editor != nullptr)
        {
            auto& sameKnob = f.editor->getKnob (c.knob);
            sameKnob.mouseUp (mouseAt (sameKnob, {}, sameKnob.getLocalBounds().getCentre().toFloat()));
        }
        EXPECT_TRUE (log.fault.isEmpty()) << c.how << ": " << log.fault;
        // Counted per parameter: a starting point can write to several, and a total could hide one
        // end too many behind one too few.
        for (const auto& [index, begun] : log.begins)
            EXPECT_EQ (log.ends[index], begun) << c.how << " parameter " << index;
    }
}

TEST (EditorGestures, StartingADragOnAKnobClosesEveryOpenValueBox)
{
    EditorFixture f;
    for (int i = 0; i < 4; ++i)
        f.editor->getValueEntry (i)->openEditor();
    startDrag (f.editor->getKnob (1));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (f.editor->getValueEntry (i)->isEditing()) << i;
    f.editor->getKnob (1).cancelGesture();
}
} // namespace
