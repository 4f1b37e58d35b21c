/*
 * Shows a parameter's value and changes it by two routes: typed text and resets go through
 * setValueWithGesture, one gesture each, while wheel and arrow steps go through the coalescer,
 * which joins them. The attachment brings parameter changes back into lastValue, which painting
 * and the text field read. Opening the field, resetting and stepping run beginInteraction first.
 * The hook and the host may destroy the entry during such calls, which is what the SafePointer
 * checks are for.
 */
#include "uikit/ParameterValueEntry.h"

#include "uikit/StripUnitSuffix.h"
#include "uikit/glass/Fonts.h"

#include <cmath>

namespace plexa4::ui
{
namespace
{
using SafeEntry = juce::Component::SafePointer<ParameterValueEntry>;

const juce::Colour errorColour (0xffff8677);

int scaled (float size, float scale) { return juce::roundToInt (size * scale); }
} // namespace

ParameterValueEntry::ParameterValueEntry (juce::RangedAudioParameter& p, juce::String labelText, juce::String tooltip)
    : parameter (p), label (std::move (labelText)), coalescer (std::make_unique<GestureCoalescer>())
{
    // Captures the parameter, not the entry, so a copy of it stays valid wherever it is kept.
    formatter = [&p] (float value) { return p.getText (p.convertTo0to1 (value), 64); };
    parser = [] (const juce::String& text) { return stripUnitSuffix (text, {}); };

    setName (label);
    setTitle (label);
    setTooltip (tooltip);
    setWantsKeyboardFocus (true);

    textEditor.setMultiLine (false);
    textEditor.setFont (glass::makeFont (14.0f * scale, false));
    textEditor.setJustification (juce::Justification (juce::Justification::centredLeft));
    textEditor.setName (label + " exact value");
    textEditor.setTooltip (tooltip);
    textEditor.onReturnKey = [this] { commitText(); };
    textEditor.onEscapeKey = [this] { closeEditor(); };
    textEditor.onFocusLost = [this] { textFieldLostFocus(); };
    textEditor.onTextChange = [this] { textFieldChanged(); };
    addChildComponent (textEditor);

    coalescer->setParameter (&parameter);
    attachment = std::make_unique<juce::ParameterAttachment> (
        parameter,
        [this] (float value)
        {
            lastValue = value;
            repaint();
        },
        nullptr);
    // Fills lastValue at once, so the first paint shows the parameter's value and not the initial
    // 0.
    attachment->sendInitialUpdate();
    applyEditorColours();
}

ParameterValueEntry::~ParameterValueEntry()
{
    // Destroying a focused field reports a focus loss, which must not apply what was typed.
    textEditor.onFocusLost = nullptr;
    editing = false;
    coalescer->flush();
    coalescer.reset();
    attachment.reset();
}

void ParameterValueEntry::setFeel (const SliderFeel& newFeel)
{
    coalescer->flush();
    feel = newFeel;
}

void ParameterValueEntry::applyEditorColours()
{
    textEditor.setColour (juce::TextEditor::backgroundColourId, backgroundColour);
    textEditor.setColour (juce::TextEditor::textColourId, textColour);
    textEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    textEditor.setColour (juce::TextEditor::highlightColourId,
                          accentColour.withAlpha (static_cast<juce::uint8> (0x4c)));
}

// The answer comes from a local SafePointer, which turns null when the hook deletes the entry, so
// no member is read after the hook.
bool ParameterValueEntry::beginInteraction()
{
    const SafeEntry safe (this);
    if (auto hook = onInteractionStart) // a copy: the hook may replace itself or destroy the entry
        hook();
    return safe != nullptr;
}

void ParameterValueEntry::flushGesture() { coalescer->flush(); }

juce::String ParameterValueEntry::formatValue (float value) const
{
    return formatter ? formatter (value) : juce::String();
}

void ParameterValueEntry::openEditor()
{
    if (! isEnabled() || editing || ! beginInteraction())
        return;

    const SafeEntry safe (this);
    coalescer->flush();
    if (safe == nullptr)
        return;

    refreshText();
    editing = true;
    shownText = formatValue (lastValue);
    // Set without a notification, so textFieldChanged does not run for text the user did not type.
    textEditor.setText (shownText, false);
    textEditor.setVisible (true);
    if (textEditor.isShowing()) // JUCE can only focus what is on screen
        textEditor.grabKeyboardFocus();
    textEditor.selectAll();
    repaint();
}

bool ParameterValueEntry::commitText()
{
    if (! editing)
        return true;

    const auto text = textEditor.getText();
    // Untouched text is not parsed: if 3.14159 is displayed as 3.14, opening and leaving the field
    // must not write 3.14 to the parameter.
    if (text == shownText)
    {
        closeEditor();
        return true;
    }

    const auto& range = parameter.getNormalisableRange();
    const auto value = parser ? parser (text) : std::nullopt;
    // Both ends of the range are allowed and nothing is clamped: for a range of 0 to 10, 10
    // passes, while 12, NaN and text the parser rejects are refused.
    if (value.has_value() && std::isfinite (*value) && *value >= range.start && *value <= range.end)
    {
        const float legal = range.snapToLegalValue (*value);
        // Cleared before the field is hidden, because hiding a focused field reports a focus loss,
        // and textFieldLostFocus would then commit a second time.
        editing = false;
        refreshText();
        textEditor.setVisible (false);

        const SafeEntry safe (this);
        if (legal != lastValue)
            setValueWithGesture (legal);
        if (safe != nullptr)
            repaint();
        return true;
    }

    invalid = true;
    // Remembered so that textFieldChanged keeps the error until the text differs from the refused
    // one.
    invalidText = text;
    const auto message = "Invalid value. Enter " + formatValue (range.start) + " to " + formatValue (range.end);
    textEditor.setTooltip (message);
    setDescription (message);
    resized();
    repaint();
    return false;
}

// Editing is switched off first, so the focus loss caused by hiding the field applies nothing. It
// may be called with no field open, as a reset click does.
void ParameterValueEntry::closeEditor()
{
    editing = false;
    refreshText();
    textEditor.setVisible (false);
    repaint();
}

void ParameterValueEntry::refreshText()
{
    const bool wasShown = invalid;
    invalid = false;
    invalidText.clear();
    setDescription ({});
    textEditor.setTooltip (getTooltip());
    if (wasShown)
        resized();
}

void ParameterValueEntry::setValueWithGesture (float value)
{
    auto& p = parameter; // outlives the entry, so the gesture can be ended after a host destroyed it
    const SafeEntry safe (this);
    // Snapping comes before the conversion because legal values are defined in plain units. On a
    // linear range of 0 to 10 with an interval of 0.5, 3.3 becomes 3.5 and then 0.35.
    const float target = p.convertTo0to1 (p.getNormalisableRange().snapToLegalValue (value));
    if (juce::approximatelyEqual (target, p.getValue()))
        return;

    p.beginChangeGesture();
    // If the host destroyed the entry during the begin, the value is dropped, but the end is still
    // sent through p.
    if (safe != nullptr)
        p.setValueNotifyingHost (target);
    p.endChangeGesture();
}

void ParameterValueEntry::textFieldLostFocus()
{
    if (! editing)
        return;

    // Clicking elsewhere applies a valid value; an invalid one is dropped rather than left hanging.
    const SafeEntry safe (this);
    if (! commitText() && safe != nullptr)
        closeEditor();
}

void ParameterValueEntry::textFieldChanged()
{
    if (invalid && textEditor.getText() != invalidText)
        refreshText();
    repaint();
}

void ParameterValueEntry::mouseEnter (const juce::MouseEvent&) { repaint(); }

void ParameterValueEntry::mouseExit (const juce::MouseEvent&)
{
    // Leaving the box ends a wheel gesture at once, without waiting for the idle time. The flush
    // can call the host, so the entry is checked before the repaint.
    const SafeEntry safe (this);
    coalescer->flush();
    if (safe != nullptr)
        repaint();
}

void ParameterValueEntry::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || e.mods.isRightButtonDown())
        return;

    if (getFeelModifiers().isResetClick (e.mods))
    {
        if (! beginInteraction())
            return;
        const SafeEntry safe (this);
        // Drops any typed text before the reset, so it cannot be committed over the default
        // afterwards.
        closeEditor();
        coalescer->flush();
        if (safe != nullptr)
            setValueWithGesture (parameter.convertFrom0to1 (parameter.getDefaultValue()));
        return;
    }

    openEditor();
}

void ParameterValueEntry::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled() || editing || e.mods.isAnyMouseButtonDown())
        return;

    const int steps = wheelStepper.next (wheel, e.eventTime.toMilliseconds());
    // An event that makes no whole step skips the hook and sends no value, but still postpones the
    // end of an open gesture.
    if (steps == 0)
        coalescer->keepAlive();
    else if (beginInteraction())
        coalescer->nudge (steps, feel, e.mods.isShiftDown());
}

bool ParameterValueEntry::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey)
    {
        openEditor();
        return true;
    }
    if (code == juce::KeyPress::escapeKey && editing)
    {
        closeEditor();
        return true;
    }

    // Mouse buttons are removed so that a held button does not block the keys. Only shift alone or
    // no modifier passes; ctrl with an arrow returns false, which leaves it for other handlers.
    const auto mods = key.getModifiers().withoutMouseButtons();
    if (mods != juce::ModifierKeys() && mods != juce::ModifierKeys (juce::ModifierKeys::shiftModifier))
        return false;

    int direction = 0;
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        direction = -1;
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        direction = 1;
    if (direction == 0)
        return false;

    if (beginInteraction())
        coalescer->nudge (direction, feel, mods.isShiftDown());
    return true;
}

void ParameterValueEntry::enablementChanged()
{
    if (! isEnabled())
    {
        // Disabling drops unfinished text without applying it and ends a step gesture, which may
        // call the host.
        const SafeEntry safe (this);
        closeEditor();
        coalescer->flush();
        if (safe == nullptr)
            return;
    }
    repaint();
}

void ParameterValueEntry::focusGained (juce::Component::FocusChangeType) { repaint(); }

void ParameterValueEntry::focusLost (juce::Component::FocusChangeType)
{
    const SafeEntry safe (this);
    coalescer->flush();
    if (safe != nullptr)
        repaint();
}

void ParameterValueEntry::resized()
{
    // Below the label row, which stays readable while typing.
    textEditor.setBounds (scaled (5.0f, scale), scaled (3.0f + 15.0f, scale),
                          juce::jmax (getWidth() - scaled (10.0f, scale), 0),
                          juce::jmax (getHeight() - scaled (6.0f + 15.0f, scale), 0));
}

void ParameterValueEntry::paint (juce::Graphics& g)
{
    const float s = scale;
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const bool enabled = isEnabled();

    // Lines sit on half pixels so that one-pixel strokes stay crisp.
    const juce::Rectangle<float> box (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    const float radius = 4.0f * s;
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (box, radius);

    // The cast selects the 8-bit overload of withAlpha, where 0x47 means 71 of 255; a plain int
    // would be ambiguous with the float overload.
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x47)));
    g.drawLine (0.5f + 4.0f * s, 0.5f + s, w - 0.5f - 4.0f * s, 0.5f + s, s);
    g.setColour (textColour.withAlpha (static_cast<juce::uint8> (0x0d)));
    g.drawLine (0.5f + 4.0f * s, h - 0.5f - s, w - 0.5f - 4.0f * s, h - 0.5f - s, s);

    // Passing true counts the text field as well, so the accent outline stays while typing.
    const bool focused = hasKeyboardFocus (true);
    juce::Colour outline;
    if (invalid)
        outline = errorColour;
    else if (focused)
        outline = accentColour;
    else
        outline = textColour.withAlpha (static_cast<juce::uint8> (isMouseOver (true) ? 115 : 41));
    g.setColour (outline);
    g.drawRoundedRectangle (box, radius, (focused || invalid ? 1.4f : 1.0f) * s);

    const juce::Rectangle<int> content (scaled (9.0f, s), scaled (4.0f, s),
                                        juce::jmax (getWidth() - scaled (18.0f, s), 0),
                                        juce::jmax (getHeight() - scaled (8.0f, s), 0));
    auto valueRow = content;
    // At scale 1 and a height of 40, content is 32 high: 14 go to the label and 18 remain for the
    // value. In a very low box the label takes what there is.
    auto labelRow = valueRow.removeFromTop (juce::jmin (content.getHeight(), scaled (14.0f, s)));

    auto labelArea = labelRow;
    if (invalid)
    {
        // At scale 1 the label gives up 16 and the mark takes 14, which leaves a gap of 2 between
        // them.
        labelArea.removeFromRight (scaled (16.0f, s));
        g.setColour (textColour);
        g.setFont (glass::makeFont (12.0f * s, false));
        g.drawText ("!", labelRow.removeFromRight (juce::jmin (content.getWidth(), scaled (14.0f, s))),
                    juce::Justification::centred, false);
    }
    g.setColour (textColour.withAlpha (enabled ? 0.65f : 0.3f));
    g.setFont (glass::makeFontWithKerning (10.0f * s, 0.06f, false));
    g.drawText (label.toUpperCase(), labelArea, juce::Justification::centredLeft, true);

    // During editing the text field lies over this row, so the value is not drawn beneath it.
    if (! editing)
    {
        g.setColour (textColour.withAlpha (enabled ? 1.0f : 0.4f));
        g.setFont (glass::makeFont (14.0f * s, false));
        g.drawText (formatValue (lastValue), valueRow, juce::Justification::centredLeft, true);
    }
}
} // namespace plexa4::ui
