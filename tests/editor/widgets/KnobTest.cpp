/*
 * Checks which filmstrip frame a knob or ring shows, how decoded and scaled frames are kept, and
 * how gestures begin and end. Values and levels become frame numbers, frames come decoded from a
 * small cache, and each widget then holds copies drawn at its own device size. The decoded caches
 * are shared by the whole process, so a test that counts decodes clears them first or compares
 * with an earlier count. Gesture tests call the mouse handlers directly with fake events and watch
 * the drag notifications, which must come in pairs. The repaint test compares a partly refreshed
 * picture with one painted whole.
 */
#include "WidgetTestSupport.h"
#include "assets/PrumaArtGeometry.h"
#include "editor/widgets/CoalRing.h"
#include "editor/widgets/FrameCache.h"
#include "editor/widgets/ImagePlacement.h"
#include "editor/widgets/PrumaKnob.h"
#include "support/FakeMouse.h"

#include <gtest/gtest.h>

namespace
{
using pruma::ui::PrumaKnob;

struct FrameCase
{
    // Holds PrumaKnob::heroKind or PrumaKnob::smallKind, which decides whether the last frame is
    // 90 or 60.
    int kind;
    double value; // on a 0..1 range
    int frame;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FrameCase. Without it a failing case is printed as raw bytes.
void PrintTo (const FrameCase& c, std::ostream* os)
{
    *os << (c.kind == PrumaKnob::heroKind ? "hero" : "small") << " at " << c.value << " -> " << c.frame;
}

class KnobFrame : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P (KnobFrame, FollowsTheValueLinearly)
{
    PrumaKnob knob (GetParam().kind);
    knob.setRange (0.0, 1.0);
    // With this skew the slider's own proportion for 0.25 would be 0.25 to the power 0.3, about
    // 0.66, and the hero would show frame 59 instead of 23.
    knob.setSkewFactor (0.3); // skew changes the drag, never the frame
    knob.setValue (GetParam().value, juce::dontSendNotification);
    EXPECT_EQ (knob.getFrame(), GetParam().frame);
}

// A quarter of the hero's range is 22.5 frames: halves go away from zero (roundToInt would give 22).
INSTANTIATE_TEST_SUITE_P (
    Values, KnobFrame,
    ::testing::Values (FrameCase { PrumaKnob::heroKind, 0.0, 0 }, FrameCase { PrumaKnob::heroKind, 1.0, 90 },
                       FrameCase { PrumaKnob::heroKind, 0.5, 45 }, FrameCase { PrumaKnob::heroKind, 0.25, 23 },
                       FrameCase { PrumaKnob::smallKind, 0.0, 0 }, FrameCase { PrumaKnob::smallKind, 1.0, 60 },
                       FrameCase { PrumaKnob::smallKind, 0.5, 30 }, FrameCase { PrumaKnob::smallKind, 0.25, 15 }));

// The parameterised tests run under the suite name Values/KnobFrame, so a plain TEST can use
// KnobFrame without clashing with the fixture.
TEST (KnobFrame, EmptyOrBrokenRangeShowsFrameZero)
{
    // The arguments are the range's two ends, the value and the last frame. An empty range would
    // divide by zero.
    EXPECT_EQ (PrumaKnob::frameFor (5.0, 5.0, 5.0, 90), 0);
    // A reversed range is rejected rather than followed: plain arithmetic would put 3 halfway from
    // 5 to 1 and give frame 45.
    EXPECT_EQ (PrumaKnob::frameFor (5.0, 1.0, 3.0, 90), 0);
    // NaN compares false with both ends, so clamping alone does not catch it.
    EXPECT_EQ (PrumaKnob::frameFor (0.0, 1.0, std::nan (""), 90), 0);
    // A value beyond a valid range stops at the last frame, where unclamped arithmetic would give
    // 420.
    EXPECT_EQ (PrumaKnob::frameFor (0.0, 1.0, 7.0, 60), 60);
}

TEST (PrumaKnob, IsARotaryKnobSweepingSymmetricallyAboutTheTop)
{
    PrumaKnob knob (PrumaKnob::heroKind);
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    // JUCE measures these angles clockwise from the top and needs the end to be larger than the
    // start, so the right-hand end lies past a full turn. The two add up to 4 pi, which puts the
    // middle of the sweep at 2 pi, the top again; the sweep is about 270 degrees.
    const auto rotary = knob.getRotaryParameters();
    EXPECT_NEAR (rotary.startAngleRadians, 3.9271855f, 1.0e-5f);
    EXPECT_NEAR (rotary.endAngleRadians, 8.639185f, 1.0e-5f);
    EXPECT_TRUE (rotary.stopAtEnd);
}

TEST (CoalRing, LevelPicksItsFrameClamped)
{
    for (const auto& [level, frame] : { std::pair { -3, 0 }, { 0, 0 }, { 7, 7 }, { 20, 20 }, { 25, 20 } })
        EXPECT_EQ (pruma::ui::CoalRing::frameForLevel (level), frame) << "level " << level;
}

TEST (FrameCache, KeepsTheMostRecentFramesAndEvictsTheOldestFirst)
{
    // This is the shared cache that small knobs paint from, so frames left by another test would
    // upset both the slot order and the count.
    auto& cache = pruma::ui::smallKnobFrames();
    cache.clear();
    ASSERT_EQ (cache.getSlotCount(), 16);
    for (int f = 0; f < 16; ++f)
        EXPECT_TRUE (cache.get (f).isValid());
    EXPECT_TRUE (cache.get (0).isValid()); // frame 0 is fresh again; frame 1 is now the oldest
    // Still 16, because the second request for frame 0 was a hit: it renewed the slot's age
    // without decoding.
    EXPECT_EQ (cache.getDecodeCount(), 16);

    EXPECT_TRUE (cache.get (16).isValid());
    // The slots filled in order, so frame f sat in slot f. Frame 1 was the least recently used and
    // gave up slot 1, while frame 0 survived through its second request.
    EXPECT_EQ (cache.getSlot (1).frame, 16);
    EXPECT_EQ (cache.getSlot (0).frame, 0);

    // A frame past the strip's end is not in the table: nothing drawn, nothing evicted.
    EXPECT_FALSE (cache.get (61).isValid());
    for (int i = 0; i < 16; ++i)
        EXPECT_NE (cache.getSlot (i).frame, 61);
    cache.clear();
}

TEST (FrameCache, TiesGoToTheFirstSlot)
{
    // A cache of its own with three slots, so the test starts from empty slots and leaves the
    // shared caches alone.
    pruma::ui::FrameCache cache ("coal_%03d_png", 3);
    EXPECT_TRUE (cache.get (5).isValid());
    EXPECT_EQ (cache.getSlot (0).frame, 5); // all empty slots tie at stamp 0: the first one is taken
    EXPECT_TRUE (cache.get (6).isValid());
    EXPECT_EQ (cache.getSlot (1).frame, 6);
}

// The cache is keyed by frame number alone and scaling happens afterwards. Nine paints, three
// sizes at three scales, all show frame 45 and so need one decode.
TEST (FrameCache, OneDecodeServesEverySizeAndDisplayScale)
{
    auto& cache = pruma::ui::heroKnobFrames();
    cache.clear();
    PrumaKnob knob (PrumaKnob::heroKind);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5, juce::dontSendNotification);
    for (const auto side : { 215, 258, 413 })
    {
        knob.setSize (side, side);
        for (const auto scale : { 1.0f, 1.25f, 2.0f })
            (void) pruma::test::paintAtScale (knob, scale);
    }
    EXPECT_EQ (cache.getDecodeCount(), 1);
    cache.clear();
}

TEST (DrawImageAt, PutsThePivotOnTheCentreAtTheRadius)
{
    // 64 x 64 red square; a reference length of 32 drawn as radius 16 halves it.
    juce::Image art (juce::Image::ARGB, 64, 64, true);
    art.clear (art.getBounds(), juce::Colours::red);
    juce::Image target (juce::Image::ARGB, 100, 100, true);
    {
        // The Graphics lives in its own scope so that drawing is finished before the pixels are
        // read.
        juce::Graphics g (target);
        // The scale is 16 / 32, so the art is drawn 32 pixels wide. The left edge is 50 - 0.25 *
        // 32 = 42 and the top edge is 50 - 0.5 * 32 = 34.
        pruma::ui::drawImageAt (g, art, { 50.0f, 50.0f }, 32.0f, 16.0f, 0.25f, 0.5f);
    }
    // Pivot x 0.25: the 32-pixel-wide drawn square spans x 42..74 and y 34..66.
    EXPECT_EQ (target.getPixelAt (43, 50).getRed(), 255);
    // This probe tells the pivots apart: with a pivot x of 0.5 the square would end at x 66 and
    // leave the pixel empty. The empty probes below keep a full pixel away from the edges, clear
    // of any smoothing.
    EXPECT_EQ (target.getPixelAt (73, 35).getRed(), 255);
    EXPECT_EQ (target.getPixelAt (40, 50).getAlpha(), 0);
    EXPECT_EQ (target.getPixelAt (76, 50).getAlpha(), 0);
    EXPECT_EQ (target.getPixelAt (50, 32).getAlpha(), 0);
}

// ---- gestures --------------------------------------------------------------------------------

struct DragCounter : juce::Slider::Listener
{
    // Totals over the listener's life, so a test with two drags expects 2 at its end.
    int started = 0, ended = 0;
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override { ++started; }
    void sliderDragEnded (juce::Slider*) override { ++ended; }
};

// One event builder serves presses, drags and releases, since the handler being called decides
// which it is. A release passes empty modifiers. The default position is the centre of a 100 x 100
// knob.
juce::MouseEvent press (juce::Component& c, juce::ModifierKeys mods, juce::Point<float> at = { 50.0f, 50.0f })
{
    return pruma::test::fakeMouseEvent (c, at, mods);
}

class KnobGesture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        knob.setRange (0.0, 100.0);
        knob.setSize (100, 100);
        knob.addListener (&drags);
    }
    // The counter is declared after the knob and so is destroyed before it. Unregistering here
    // keeps the knob from notifying a listener that no longer exists.
    void TearDown() override { knob.removeListener (&drags); }

    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
    const juce::ModifierKeys middle { juce::ModifierKeys::middleButtonModifier };
    PrumaKnob knob { PrumaKnob::smallKind };
    DragCounter drags;
};

TEST_F (KnobGesture, LeftPressDragsUntilRelease)
{
    knob.mouseDown (press (knob, left));
    EXPECT_TRUE (knob.isDragActive());
    knob.mouseDrag (press (knob, left, { 50.0f, 30.0f }));
    knob.mouseUp (press (knob, {}, { 50.0f, 30.0f }));
    EXPECT_FALSE (knob.isDragActive());
    EXPECT_EQ (drags.started, 1);
    EXPECT_EQ (drags.ended, 1);
}

TEST_F (KnobGesture, CancelInTheMiddleOfADragEndsItOnceAndTheLateReleaseIsIgnored)
{
    knob.mouseDown (press (knob, left));
    knob.mouseDrag (press (knob, left, { 50.0f, 40.0f }));
    // Ends the drag while the button is still down, so the real release arrives later with nothing
    // left to end.
    knob.cancelGesture();
    EXPECT_FALSE (knob.isDragActive());
    EXPECT_EQ (drags.ended, 1);
    knob.mouseUp (press (knob, {}, { 50.0f, 40.0f }));
    // A drag event without a new press must not reopen the gesture either, hence the unchanged
    // counts.
    knob.mouseDrag (press (knob, left, { 50.0f, 10.0f }));
    EXPECT_EQ (drags.started, 1);
    EXPECT_EQ (drags.ended, 1);
}

TEST_F (KnobGesture, FocusLossAndHidingEndTheDrag)
{
    knob.mouseDown (press (knob, left));
    // The handler is called directly because the knob is in no window and has no real focus to
    // lose.
    knob.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (drags.ended, 1);

    knob.mouseDown (press (knob, left));
    knob.visibilityChanged(); // not on screen: isShowing() is false
    EXPECT_EQ (drags.ended, 2);
    EXPECT_FALSE (knob.isDragActive());
}

TEST_F (KnobGesture, OtherButtonsNeverStartADrag)
{
    knob.mouseDown (press (knob, middle));
    EXPECT_FALSE (knob.isDragActive());
    knob.mouseDown (press (knob, right));
    EXPECT_FALSE (knob.isDragActive());
    knob.mouseUp (press (knob, {}));
    // Outside an editor there is no menu; whatever the slider began must still end.
    EXPECT_EQ (drags.started, drags.ended);
}

// Only the parent is disabled. JUCE's isEnabled() also asks the parents, so the knob must refuse
// the press although its own flag is untouched.
TEST_F (KnobGesture, DisabledParentBlocksPressesAndVeilsTheKnob)
{
    juce::Component parent;
    parent.setSize (100, 100);
    parent.addAndMakeVisible (knob);
    const auto enabledLook = pruma::test::paintAtScale (knob, 1.0f);
    parent.setEnabled (false);
    knob.mouseDown (press (knob, left));
    EXPECT_FALSE (knob.isDragActive());
    EXPECT_EQ (drags.started, 0);

    const auto veiled = pruma::test::paintAtScale (knob, 1.0f);
    EXPECT_LT (pruma::test::meanChannel (veiled, 0), pruma::test::meanChannel (enabledLook, 0));
    // Here r is 33.3 and 1.1 r is 36.7. The pixel at y 14 lies 35 to 36 above the centre, just
    // inside the veil.
    EXPECT_GT (veiled.getPixelAt (50, 50 - 36).getAlpha(), 0x90); // the veil reaches 1.1 r, past the art's edge
    // The fixture owns the knob and the local parent only borrowed it, so it is detached before
    // the parent goes.
    parent.removeChildComponent (&knob);
}
} // namespace

namespace
{
TEST (KnobGestureLifetime, DestroyedMidDragOrMidStepEndsTheGestureOnce)
{
    int started = 0, ended = 0;
    // Both knobs add to the same counters, which are declared before the knobs and so outlive
    // them, as callbacks fired from a destructor require.
    const auto makeKnob = [&]
    {
        auto knob = std::make_unique<PrumaKnob> (PrumaKnob::heroKind);
        knob->setRange (0.0, 100.0);
        knob->setSize (100, 100);
        knob->onDragStart = [&started] { ++started; };
        knob->onDragEnd = [&ended] { ++ended; };
        return knob;
    };

    auto dragged = makeKnob();
    dragged->mouseDown (press (*dragged, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    dragged->mouseDrag (
        press (*dragged, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), { 50.0f, 20.0f }));
    ASSERT_EQ (started, 1);
    // Destruction itself has to close the open drag. Without that end a host would be left with a
    // gesture that never finishes.
    dragged.reset();
    EXPECT_EQ (ended, 1);

    auto stepped = makeKnob();
    // The braces zero every field; MouseWheelDetails has no default values of its own.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.3f;
    stepped->mouseWheelMove (press (*stepped, {}), wheel);
    // One start from the drag and one from the wheel step.
    ASSERT_EQ (started, 2);
    stepped.reset();
    EXPECT_EQ (ended, 2);
}
//==============================================================================
// A repaint of an unchanged frame is a blit of the frame already drawn at the widget's device pixels;
// a new frame, size or display scale draws it once, and the picture is the one drawn directly.
TEST (ScaledKnobFrames, RepaintsReuseTheFrameDrawnAtTheirSizeAndScale)
{
    PrumaKnob knob (PrumaKnob::smallKind);
    knob.setRange (0.0, 100.0);
    knob.setValue (40.0, juce::dontSendNotification);
    knob.setSize (120, 120);
    // The count is cumulative, so each expectation below adds only the draws made since the one
    // before.
    const auto renders = [&knob] { return knob.getScaledFrames().getRenderCount(); };

    const auto first = pruma::test::paintAtScale (knob, 1.0f);
    (void) pruma::test::paintAtScale (knob, 1.0f);
    EXPECT_EQ (renders(), 1);

    knob.setValue (80.0, juce::dontSendNotification);
    (void) pruma::test::paintAtScale (knob, 1.0f);
    // Value 40 is frame 24 and value 80 is frame 48, so this is a second picture.
    EXPECT_EQ (renders(), 2);
    knob.setValue (40.0, juce::dontSendNotification);
    (void) pruma::test::paintAtScale (knob, 1.0f);
    EXPECT_EQ (renders(), 2) << "the frame before is still held";

    (void) pruma::test::paintAtScale (knob, 2.0f);
    // Same frame and size, but now 240 device pixels wide instead of 120.
    EXPECT_EQ (renders(), 3);
    knob.setSize (100, 100);
    (void) pruma::test::paintAtScale (knob, 2.0f);
    EXPECT_EQ (renders(), 4);

    // The held frame looks like the frame drawn straight from the filmstrip.
    knob.setSize (120, 120);
    // Back at the first size, scale and value, so this must equal the first picture exactly,
    // whether it was held or drawn again.
    const auto again = pruma::test::paintAtScale (knob, 1.0f);
    juce::Image direct (juce::Image::ARGB, 120, 120, true, juce::SoftwareImageType());
    {
        juce::Graphics g (direct);
        const auto image = pruma::ui::smallKnobFrames().get (knob.getFrame());
        // The radius of 40 is a third of the 120-pixel side, matched to the knob's radius in the
        // art.
        pruma::ui::drawImageAt (g, image, { 60.0f, 60.0f },
                                pruma::art::knobRadiusFraction * static_cast<float> (image.getWidth()), 40.0f,
                                pruma::art::knobCentreX, pruma::art::knobCentreY);
    }
    // The largest difference in any channel. Two steps out of 255 are allowed against the direct
    // drawing, none between the two widget paints.
    int worst = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const auto a = again.getPixelAt (x, y), b = direct.getPixelAt (x, y), c = first.getPixelAt (x, y);
            worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
            EXPECT_EQ (a.getARGB(), c.getARGB());
        }
    EXPECT_LE (worst, 2);
}

TEST (ScaledKnobFrames, TheRingHoldsNeighbouringLevels)
{
    pruma::ui::CoalRing ring;
    ring.setSize (258, 258);
    for (const auto level : { 3, 4, 3, 4, 5, 3, 4 })
    {
        ring.level = level;
        (void) pruma::test::paintAtScale (ring, 1.0f);
    }
    // Seven paints but only levels 3, 4 and 5, so three draws.
    EXPECT_EQ (ring.getScaledFrames().getRenderCount(), 3);
}

// Drums throw the ring to the top and let it fall through every level several times a second: after the
// first hit no level is drawn from the filmstrip again, until the size or the display scale changes.
TEST (ScaledKnobFrames, TheRingHoldsEveryLevelAfterTheFirstHit)
{
    pruma::ui::CoalRing ring;
    ring.setSize (258, 258);
    // Rises in steps of five, then falls through each level: 26 paints covering the 21 frames from
    // 0 to 20.
    const auto hit = [&ring]
    {
        for (int level = 0; level <= 20; level += 5)
        {
            ring.level = level;
            (void) pruma::test::paintAtScale (ring, 1.0f);
        }
        for (int level = 20; level >= 0; --level)
        {
            ring.level = level;
            (void) pruma::test::paintAtScale (ring, 1.0f);
        }
    };
    hit();
    EXPECT_EQ (ring.getScaledFrames().getRenderCount(), 21);
    // The coal cache is shared and may have been used before, so only the change from this point
    // means anything.
    const auto decodes = pruma::ui::coalFrames().getDecodeCount();
    hit();
    hit();
    EXPECT_EQ (ring.getScaledFrames().getRenderCount(), 21);
    EXPECT_EQ (pruma::ui::coalFrames().getDecodeCount(), decodes);
    // Four bytes per pixel for 21 frames of 258 x 258.
    EXPECT_EQ (ring.getScaledFrames().getHeldBytes(), std::size_t { 21 * 258 * 258 * 4 });

    // A new size draws afresh, in the place of the least recently shown level.
    ring.setSize (200, 200);
    ring.level = 7;
    (void) pruma::test::paintAtScale (ring, 1.0f);
    EXPECT_EQ (ring.getScaledFrames().getRenderCount(), 22);
    // Changing the size does not drop the old frames at once: 20 of them stay and one has made
    // room for the 200 x 200 frame.
    EXPECT_EQ (ring.getScaledFrames().getHeldBytes(), std::size_t { 20 * 258 * 258 * 4 + 200 * 200 * 4 });
}
} // namespace

// A new level repaints only bands around the ring's transparent middle, where the old frame or the new
// one has pixels. What a peer then shows is, pixel for pixel, the new frame painted whole.
TEST (CoalRingRepaint, ALevelChangeRepaintsWhatChangesAndNoMore)
{
    struct Case
    {
        int size;
        float scale;
    };
    // The last case is 258.75 device pixels wide, so dirty areas can end between device pixels and
    // a region rounded too tightly would show.
    for (const auto c : { Case { 258, 1.0f }, Case { 413, 1.0f }, Case { 258, 2.0f }, Case { 207, 1.25f } })
    {
        SCOPED_TRACE (juce::String (c.size) + " at scale " + juce::String (c.scale));
        pruma::ui::CoalRing ring;
        ring.setSize (c.size, c.size);
        // JUCE ignores repaints of an invisible component, so nothing would be recorded without
        // this.
        ring.setVisible (true);
        auto* recorder = new pruma::test::RepaintRecorder (ring);
        // The component takes ownership of the recorder, so the raw pointer is valid for as long
        // as the ring is and must not be deleted here.
        ring.setCachedComponentImage (recorder);

        // A repaint before a frame was drawn at this size covers the whole ring.
        ring.showLevel (9);
        EXPECT_EQ (recorder->dirty.getBounds(), ring.getLocalBounds());

        // Each level is drawn once at this size and scale first, so the steps below do not meet
        // the whole-ring repaint of an undrawn ring.
        for (int level = 0; level <= 20; ++level)
        {
            ring.level = level;
            (void) pruma::test::paintAtScale (ring, c.scale);
        }

        for (const auto& [from, to] : { std::pair { 0, 20 }, { 20, 0 }, { 20, 19 }, { 5, 6 }, { 13, 2 } })
        {
            SCOPED_TRACE (juce::String (from) + " to " + juce::String (to));
            ring.level = from;
            // Stands for the screen: it holds the old level and is refreshed only where the ring
            // asks for it.
            auto shown = pruma::test::paintAtScale (ring, c.scale);
            recorder->dirty.clear();
            ring.showLevel (to);
            EXPECT_EQ (ring.level, to);

            double area = 0.0;
            for (const auto& r : recorder->dirty)
                area += static_cast<double> (r.getWidth()) * r.getHeight();
            EXPECT_GT (area, 0.0);
            // For a side of 258 the limit is about 53,251 of 66,564 square pixels.
            EXPECT_LT (area, 0.8 * c.size * c.size) << "the transparent middle is left alone";

            pruma::test::repaintRegion (shown, ring, c.scale, recorder->dirty);
            // Any changed pixel outside the recorded area would keep its old colour and be counted
            // here.
            EXPECT_EQ (pruma::test::countDifferingPixels (shown, pruma::test::paintAtScale (ring, c.scale)), 0);
        }

        recorder->dirty.clear();
        ring.showLevel (ring.level);
        EXPECT_TRUE (recorder->dirty.isEmpty()) << "the same frame repaints nothing";
    }
}
