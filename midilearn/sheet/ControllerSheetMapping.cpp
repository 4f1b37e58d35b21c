/*
 * Edits the selected control's mapping in the controller sheet, and saves or clears the default
 * for new instances. The click handlers keep the paired words consistent and end in updateButtons,
 * which enables the range fields and the 14-bit word only where they count. applyEdits checks the
 * fields as text, hands a Mapping to learn and reports the outcome through mappingNote. Focus
 * moves and setMapping are followed by a SafePointer test before members are touched again,
 * because the sheet may be gone by then.
 */
#include "midilearn/sheet/ControllerSheet.h"

namespace tarnel::midi
{
// Gives false without a processor, for an unknown id and for a parameter that is not a
// RangedAudioParameter; setEditingEnabled then keeps the toggle word disabled.
bool ControllerSheet::selectedIsBoolean() const
{
    if (auto* processor = editor.getAudioProcessor())
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                ranged != nullptr && ranged->getParameterID() == selectedId)
                return ranged->isBoolean();
    return false;
}

void ControllerSheet::setEditingEnabled (bool on)
{
    for (juce::Component* c : { static_cast<juce::Component*> (&ccField), static_cast<juce::Component*> (&channelField),
                                static_cast<juce::Component*> (&fromField), static_cast<juce::Component*> (&toField),
                                static_cast<juce::Component*> (&highResWord) })
        c->setEnabled (on);
    toggleWord.setEnabled (on && selectedIsBoolean());
    applyWord.setEnabled (on);
    // 7 and Follow follow their partners even while nothing is laid out, so Tab does not stop on them unseen.
    syncWordPairs();
    if (getWidth() > 0)
        resized();
}

// Returns false once the sheet is destroyed, and the caller must then touch no member. A toggle
// mapping uses neither range nor 14-bit, so both are enabled only while Apply is enabled and
// toggle is off.
bool ControllerSheet::updateButtons()
{
    const SafePointer<ControllerSheet> self (this);
    const auto enabled = applyWord.isEnabled() && ! toggleWord.getToggleState();
    for (juce::Component* c : { static_cast<juce::Component*> (&fromField), static_cast<juce::Component*> (&toField),
                                static_cast<juce::Component*> (&highResWord) })
    {
        // Focus has to leave a component before it is disabled. Moving it runs focus callbacks,
        // which may delete the sheet.
        if (! enabled && c->hasKeyboardFocus (true))
        {
            closeWord.grabKeyboardFocus();
            if (self == nullptr)
                return false;
        }
        c->setEnabled (enabled);
    }
    if (getWidth() > 0)
        resized();
    return true;
}

void ControllerSheet::onHighResClicked()
{
    const SafePointer<ControllerSheet> self (this);
    if (! updateButtons() || self == nullptr)
        return;
    if (getWidth() > 0)
        body.repaint();
}

void ControllerSheet::onLowResClicked()
{
    if (highResWord.getToggleState())
    {
        // Set silently, so the handler is called by hand. Clicking while 7-bit is already chosen
        // changes nothing.
        highResWord.setToggleState (false, juce::dontSendNotification);
        onHighResClicked();
    }
}

void ControllerSheet::onFollowClicked()
{
    if (toggleWord.getToggleState())
    {
        toggleWord.setToggleState (false, juce::dontSendNotification);
        onToggleClicked();
    }
}

void ControllerSheet::onToggleClicked()
{
    // Toggle works in 7-bit only, so switching it on drops 14-bit. With the note cleared,
    // getMappingNote can show its toggle hint.
    if (toggleWord.getToggleState())
        highResWord.setToggleState (false, juce::dontSendNotification);
    mappingNote.clear();
    const auto alive = updateButtons();
    juce::ignoreUnused (alive);
}

// Accepts digits with at most one point: "12", "12.5" and "5." pass, while an empty text, ".",
// "1.2.3" and "-5" fail. Without a point both searches give -1 and so agree.
bool ControllerSheet::isNumberText (const juce::String& t)
{
    return t.isNotEmpty() && t.containsAnyOf ("0123456789") && t.containsOnly ("0123456789.")
           && t.indexOfChar ('.') == t.lastIndexOfChar ('.');
}

void ControllerSheet::applyEdits()
{
    const SafePointer<ControllerSheet> self (this);
    const auto* e = findMapping (selectedId);
    if (e == nullptr)
        return;
    const auto toggle = toggleWord.getToggleState();
    const auto cc = ccField.getText(), channel = channelField.getText();
    const auto from = fromField.getText(), to = toField.getText();
    if (! isNumberText (cc) || ! isNumberText (channel) || (! toggle && (! isNumberText (from) || ! isNumberText (to))))
    {
        mappingNote = "Enter a number in each field.";
        resized();
        return;
    }
    if (! cc.containsOnly ("0123456789") || ! channel.containsOnly ("0123456789"))
    {
        mappingNote = "CC and channel must be whole numbers.";
        resized();
        return;
    }

    Mapping m;
    m.parameter = selectedId;
    m.cc = cc.getIntValue();
    m.channel = channel.getIntValue();
    if (toggle)
    {
        // A toggle ignores the range fields, so the stored range is carried over and is still
        // there on a return to Follow.
        m.min = e->min;
        m.max = e->max;
    }
    else
    {
        // The fields hold percent, the mapping holds fractions: "25" becomes 0.25.
        m.min = static_cast<float> (from.getDoubleValue()) / 100.0f;
        m.max = static_cast<float> (to.getDoubleValue()) / 100.0f;
    }
    m.highResolution = highResWord.getToggleState();
    m.toggle = toggle;

    const auto ok = learn.setMapping (m);
    if (self == nullptr)
        return;
    if (ok)
    {
        mappingNote = "Mapping updated.";
        notice.clear();
        refresh (false);
        if (self == nullptr)
            return;
        selectControl (m.parameter);
        if (self == nullptr)
            return;
        // Set again so that the message stands whatever refresh and selectControl did to the note.
        mappingNote = "Mapping updated.";
    }
    else
    {
        // The literal is split after each \x93 because a hex escape would swallow the digits that
        // follow.
        mappingNote = utf8 ("Not a usable CC. 14-bit needs 0\xe2\x80\x93"
                            "31;\n6, 38, 96\xe2\x80\x93"
                            "101 and 120\xe2\x80\x93"
                            "127 are reserved.");
    }
    if (getWidth() > 0)
        resized();
}

void ControllerSheet::saveDefault()
{
    const auto ok = learn.saveDefault();
    learn.status = ok ? "Default saved for new instances" : "Could not save default - please try again";
    notice = ok ? juce::String ("Saved as the default for new instances.") : learn.status;
    hasDefault = learn.hasSavedDefault();
    resized();
}

void ControllerSheet::clearDefault()
{
    const SafePointer<ControllerSheet> self (this);
    const auto ok = learn.clearDefault();
    learn.status = ok ? "Default cleared" : "Could not clear default - please try again";
    notice = ok ? juce::String ("New instances start with nothing mapped.") : learn.status;
    // The layout hides this word once there is no default, so focus moves to closeWord first.
    if (clearDefaultWord.hasKeyboardFocus (true))
        closeWord.grabKeyboardFocus();
    if (self == nullptr)
        return;
    hasDefault = learn.hasSavedDefault();
    resized();
}
} // namespace tarnel::midi
