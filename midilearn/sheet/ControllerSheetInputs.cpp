/*
 * Keeps the MIDI input buttons and the window size buttons in step with the engine and the editor,
 * and carries out clicks on them. An input click writes the device identifier into the engine's
 * Controller tree, and a later refresh brings the choice back into deviceId and the toggle states.
 * A size click goes through EditorSize, after which syncSizeWords marks the percentage the editor
 * really has. Both button sets are rebuilt only when their contents change. Several methods hold a
 * SafePointer and test it after calls during which the sheet may be deleted.
 */
#include "midilearn/sheet/ControllerSheet.h"

namespace tarnel::midi
{
namespace
{
// Order counts: the same devices in another order compare unequal, so the buttons follow the new
// order. The name is compared too, so a renamed device gets its button text updated.
bool sameDevices (const juce::Array<juce::MidiDeviceInfo>& a, const juce::Array<juce::MidiDeviceInfo>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].identifier != b[i].identifier)
            return false;
    return true;
}
} // namespace

void ControllerSheet::reconcileDeviceWords (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    // The flag lets the first call through even with no devices, when the empty knownDevices would
    // compare equal and "Off" would not be made. A changed choice with an unchanged list is left
    // to refreshDevicePart.
    if (deviceWordsBuilt && sameDevices (devices, knownDevices))
        return;
    const SafePointer<ControllerSheet> self (this);
    juce::String chosen;
    // If the choice can't be read now, deviceId keeps its last value and the toggles below are set
    // from that.
    if (learn.tryGetChosenDevice (chosen))
        deviceId = chosen;

    juce::Array<juce::MidiDeviceInfo> entries;
    // "Off" has an empty identifier, so it is the button lit while deviceId is empty. It also
    // guarantees that fresh.front() exists further down.
    entries.add ({ "Off", {} });
    entries.addArray (devices);

    std::vector<std::unique_ptr<ControllerWord>> fresh;
    for (const auto& device : entries)
    {
        std::unique_ptr<ControllerWord> word;
        // Reuses the button with the same identifier, which preserves its focus. Moving it out
        // leaves a null slot, so whatever is still in deviceWords after the loop is due to go:
        // from Off, A, B to Off, B, C, the buttons for Off and B move over, C is made and A stays
        // behind.
        for (auto& old : deviceWords)
            if (old != nullptr && old->getProperties()[deviceProperty].toString() == device.identifier)
            {
                word = std::move (old);
                break;
            }
        if (word == nullptr)
        {
            word = std::make_unique<ControllerWord> (
                device.name, utf8 ("DEVICE \xe2\x80\x94 use CC messages from this device; host automation remains "
                                   "available"));
            word->getProperties().set (deviceProperty, device.identifier);
            word->theme = &theme;
            const auto identifier = device.identifier;
            word->onClick = [this, identifier] { chooseDevice (identifier); };
            deviceList.addAndMakeVisible (*word);
        }
        word->setButtonText (device.name);
        word->setName (device.name);
        word->setTitle (device.name);
        word->setToggleState (device.identifier == deviceId, juce::dontSendNotification);
        fresh.push_back (std::move (word));
    }

    // Focus moves to "Off" only when the focused word is one that goes; a surviving word keeps it.
    for (auto& old : deviceWords)
        if (old != nullptr && old->hasKeyboardFocus (true))
        {
            fresh.front()->grabKeyboardFocus();
            break;
        }
    if (self == nullptr)
        return;

    // Destroys the leftover buttons, so it has to follow the focus move above.
    deviceWords = std::move (fresh);
    knownDevices = devices;
    deviceWordsBuilt = true;
    // Gives the new buttons their bounds, which revealComponent needs to scroll to the focused
    // one.
    resized();
    for (auto& word : deviceWords)
        if (word->hasKeyboardFocus (true))
            revealComponent (word.get());
}

// Stores the choice first, then opens the device that the engine reports as chosen. An empty
// identifier is the "Off" choice.
void ControllerSheet::chooseDevice (const juce::String& identifier)
{
    const SafePointer<ControllerSheet> self (this);
    {
        // Held over the whole read, change and store, so that no other holder of the lock can
        // alter the tree in between. The edit is made on a copy, and a missing or unrecognised
        // tree is replaced by one without mappings.
        const juce::ScopedLock held (learn.getLock());
        auto tree = learn.getState().state.getChildWithName ("Controller").createCopy();
        if (! tree.isValid() || ! MidiLearn::isControllerTree (tree))
            tree = MidiLearn::makeTree ({});
        tree.setProperty ("device", identifier, nullptr);
        learn.storeTree (tree, false);
        learn.syncBindings();
    }
    // Runs after the scope above has released the lock, so this method doesn't hold it while a
    // device opens.
    learn.openDevice (learn.getChosenDevice());
    if (self == nullptr)
        return;
    notice.clear();
    // The refresh runs from a later message, once the button's click handler has returned, and the
    // sheet may be gone by then.
    juce::MessageManager::callAsync (
        [self]
        {
            if (self != nullptr)
                self->refresh (false);
        });
}

void ControllerSheet::rescan()
{
    const SafePointer<ControllerSheet> self (this);
    learn.refreshDevices();
    if (self == nullptr)
        return;
    reconcileDeviceWords (learn.devices);
    if (self != nullptr)
        refresh (false);
}

// The choice can change in two ways: reconcileDeviceWords rereads it when the device list changed,
// and the check below catches a new choice with the same list. Comparing with the value from
// before covers the first.
bool ControllerSheet::refreshDevicePart()
{
    const auto before = deviceId;
    reconcileDeviceWords (learn.devices);
    auto changed = deviceId != before;
    juce::String chosen;
    if (learn.tryGetChosenDevice (chosen) && chosen != deviceId)
    {
        changed = true;
        deviceId = chosen;
        for (auto& word : deviceWords)
            word->setToggleState (word->getProperties()[deviceProperty].toString() == deviceId,
                                  juce::dontSendNotification);
    }
    return changed;
}

void ControllerSheet::updateSizeChoices()
{
    const auto fit = editorSize.getFitArea();
    const auto base = editorSize.getBaseSize();
    std::vector<int> offered;
    for (const auto p : sizePercents)
    {
        const plexa4::ui::EditorSize::Size size { juce::roundToInt (p * base.width / 100.0),
                                                  juce::roundToInt (p * base.height / 100.0) };
        // A percentage is offered only if the editor's limits leave its size untouched and it fits
        // the available area, when that is known. With a base of 800 x 500, 125 stands for 1000 x
        // 625, and it is dropped if constrain would return anything else.
        if (editorSize.constrain (size) == size && (! fit.has_value() || size.fitsWithin (*fit)))
            offered.push_back (p);
    }
    if (offered.size() == sizeChoices.size()
        && std::equal (offered.begin(), offered.end(), sizeChoices.begin(),
                       [] (int p, const SizeChoice& c) { return p == c.percent; }))
        return;

    const SafePointer<ControllerSheet> self (this);
    // 0 means that no size button has the focus; no offered percentage is 0.
    int focusedPercent = 0;
    for (const auto& c : sizeChoices)
        if (c.word->hasKeyboardFocus (true))
            focusedPercent = c.percent;
    if (focusedPercent != 0)
    {
        // The focused button is about to be destroyed, so Close holds the focus until the new
        // buttons exist.
        closeWord.grabKeyboardFocus();
        if (self == nullptr)
            return;
    }

    sizeChoices.clear();
    for (const auto p : offered)
    {
        auto word = std::make_unique<ControllerWord> (
            juce::String (p) + "%",
            utf8 ("WINDOW SIZE \xe2\x80\x94 resize the editor; this machine remembers the size"));
        word->displayText = juce::String (p);
        word->theme = &theme;
        word->onClick = [this, p] { chooseSize (p); };
        body.addAndMakeVisible (*word);
        sizeChoices.push_back ({ p, std::move (word) });
    }
    // Without a width there is nothing to lay out yet.
    if (getWidth() > 0)
        resized();
    // Focus returns to the same percentage if it is still offered, otherwise it goes to the save
    // default button.
    if (focusedPercent != 0)
    {
        for (const auto& c : sizeChoices)
            if (c.percent == focusedPercent)
            {
                c.word->grabKeyboardFocus();
                return;
            }
        saveDefaultWord.grabKeyboardFocus();
    }
}

// Does nothing off the message thread. The size is constrained first and then fitted to the
// display, so the editor may end up at another size than the percentage asked for.
void ControllerSheet::chooseSize (int percent)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;
    const SafePointer<ControllerSheet> self (this);
    const auto base = editorSize.getBaseSize();
    const auto size = editorSize.constrain (
        { juce::roundToInt (percent * base.width / 100.0), juce::roundToInt (percent * base.height / 100.0) });
    const auto [fitted, text] = editorSize.fitToDisplay (size);
    editorSize.setStatus (text);
    const auto kept = editorSize.applySize (fitted, true);
    juce::ignoreUnused (kept);
    // The toggles are set from the editor's actual size, not from the percentage clicked.
    if (self != nullptr)
        syncSizeWords();
}

void ControllerSheet::syncSizeWords()
{
    if (editorSize.status() != sizeStatus)
    {
        sizeStatus = editorSize.status();
        if (getWidth() > 0)
            resized();
    }
    const auto base = editorSize.getBaseSize();
    // Finds the nearest whole percentage from the width, then accepts it only if it gives back
    // both width and height exactly. With a base of 800 x 500, 1000 x 625 gives 125 and lights
    // that button; 1001 x 625 also rounds to 125, but 125 percent is 1000 wide, so no button is
    // lit. jmax avoids a division by zero.
    const auto c = juce::roundToInt (editor.getWidth() * 100.0 / juce::jmax (1, base.width));
    const auto exact = juce::roundToInt (base.width * c / 100.0) == editor.getWidth()
                       && juce::roundToInt (c * base.height / 100.0) == editor.getHeight();
    for (const auto& choice : sizeChoices)
        choice.word->setToggleState (choice.percent == (exact ? c : 0), juce::dontSendNotification);
}
} // namespace tarnel::midi
