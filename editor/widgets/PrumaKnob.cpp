/*
 * Turns mouse, focus and visibility events into slider gestures and paints the knob from a
 * filmstrip. A left or right press is remembered before it goes to the base slider, so that
 * cancelGesture can later send the matching release itself when the knob is hidden, loses focus or
 * is pressed again. Painting picks a frame from the value, draws it through the small frame store
 * and lays the hover, focus and disabled marks on top.
 */
#include "editor/widgets/PrumaKnob.h"

#include "assets/PrumaArtGeometry.h"
#include "editor/widgets/FaceColours.h"
#include "editor/widgets/FrameCache.h"
#include "editor/widgets/ImagePlacement.h"

namespace pruma::ui
{
namespace
{
// The sweep is 2 x 2.356 rad, a hair under 270 degrees, symmetric about the top.
constexpr float halfSweep = 2.356f;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
} // namespace

// A kind other than heroKind falls back to smallKind, so the choices of strip and cache below have
// just two cases.
PrumaKnob::PrumaKnob (int knobKind) : kind (knobKind == heroKind ? heroKind : smallKind)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // JUCE expects rotary angles that are not negative, so the sweep is centred on 2 pi, which is
    // the top again: about 3.927 to 8.639 rad.
    setRotaryParameters (twoPi - halfSweep, twoPi + halfSweep, true);
}

int PrumaKnob::frameFor (double start, double end, double value, int lastFrame) noexcept
{
    const auto span = std::max (end, start) - start;
    const auto proportion = span > 0.0 ? static_cast<float> ((value - start) / span) : 0.0f;
    // Catches a NaN value before it is turned into an integer.
    if (! std::isfinite (proportion))
        return 0;
    // With 0 to 10 and a last frame of 60, 2.5 gives frame 15, and 3.75 gives 22.5, hence 23.
    return juce::jlimit (0, lastFrame, roundHalfAway (static_cast<float> (lastFrame) * proportion));
}

int PrumaKnob::getFrame() const noexcept
{
    const auto& strip = kind == heroKind ? art::heroKnob : art::smallKnob;
    return frameFor (getMinimum(), getMaximum(), getValue(), strip.frames - 1);
}

void PrumaKnob::cancelGesture()
{
    // Ending a gesture can run listeners that delete this knob, so members are read again only
    // after self has been checked.
    juce::Component::SafePointer<PrumaKnob> self (this);
    endStepGesture();
    if (self == nullptr || ! (dragActive || rightPressHeld) || ! lastMouseEvent.has_value())
        return;

    // The state is cleared and the event copied first: a callback from mouseUp may call back in
    // here, which then finds nothing to end, or delete the knob.
    dragActive = false;
    rightPressHeld = false;
    const auto event = *lastMouseEvent;
    lastMouseEvent.reset();
    plexa4::ui::FeelSlider::mouseUp (event);
}

void PrumaKnob::mouseDown (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<PrumaKnob> self (this);
    cancelGesture();
    if (self == nullptr || ! isEnabled())
        return;

    if (e.mods.isRightButtonDown())
    {
        // Without a controller menu (no editor around the knob) juce::Slider takes the press as a
        // drag; holding the press lets the release end that gesture instead of leaving it open.
        lastMouseEvent.emplace (e);
        // Set before the base call, so that a cancel arriving from inside it finds the gesture.
        rightPressHeld = true;
        plexa4::ui::FeelSlider::mouseDown (e);
        return;
    }
    if (e.mods.isLeftButtonDown())
    {
        lastMouseEvent.emplace (e);
        dragActive = true;
        plexa4::ui::FeelSlider::mouseDown (e);
    }
}

void PrumaKnob::mouseDrag (const juce::MouseEvent& e)
{
    // A right press, or a drag already cancelled while the button is still held, moves nothing.
    if (! dragActive)
        return;
    lastMouseEvent.emplace (e);
    plexa4::ui::FeelSlider::mouseDrag (e);
}

void PrumaKnob::mouseUp (const juce::MouseEvent& e)
{
    // After cancelGesture the slider has had its release, so the real one is dropped here.
    if (! dragActive && ! rightPressHeld)
        return;
    dragActive = false;
    rightPressHeld = false;
    lastMouseEvent.reset();
    plexa4::ui::FeelSlider::mouseUp (e);
}

void PrumaKnob::visibilityChanged()
{
    if (! isShowing())
        cancelGesture();
}

void PrumaKnob::focusGained (FocusChangeType) { repaint(); }

void PrumaKnob::focusLost (FocusChangeType)
{
    juce::Component::SafePointer<PrumaKnob> self (this);
    cancelGesture();
    if (self != nullptr)
        repaint();
}

void PrumaKnob::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const juce::Point<float> c (static_cast<float> (w / 2), static_cast<float> (h / 2));
    const auto r = static_cast<float> (w) / 3.0f;

    const auto frame = getFrame();
    // The stored frame holds just the bare knob. The marks below are drawn on every paint, so a
    // change of hover or focus needs no new frame.
    scaledFrames.draw (g, w, h, frame,
                       [this, frame, c, r] (juce::Graphics& frameGraphics)
                       {
                           auto& cache = kind == heroKind ? heroKnobFrames() : smallKnobFrames();
                           const auto image = cache.get (frame);
                           drawImageAt (frameGraphics, image, c,
                                        art::knobRadiusFraction * static_cast<float> (image.getWidth()), r,
                                        art::knobCentreX, art::knobCentreY);
                       });

    const auto circle = [c] (float radius)
    { return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c); };
    if (isMouseOverOrDragging())
    {
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x09)));
        g.fillEllipse (circle (r));
    }
    if (hasKeyboardFocus (false))
    {
        g.setColour (colours::ink.withAlpha (static_cast<juce::uint8> (0xe6)));
        g.drawEllipse (circle (1.1f * r), 1.2f);
    }
    if (! isEnabled())
    {
        g.setColour (colours::panel.withAlpha (static_cast<juce::uint8> (0x99)));
        g.fillEllipse (circle (1.1f * r));
    }
}
} // namespace pruma::ui
