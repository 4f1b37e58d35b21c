/*
 * Holds one ordered list of rows that serves both as the text of the shortcut guide and as the
 * dispatcher of key presses. The adding methods end in addRow, which stamps each row with the
 * heading set last, so setSection has to come before the rows it covers. invoke then walks the
 * same list in insertion order, which makes that order a priority when two rows share a key.
 */
#include "uikit/ShortcutTable.h"

namespace plexa4::ui
{
void ShortcutTable::setSection (juce::String heading) { section = std::move (heading); }

void ShortcutTable::addKey (const juce::KeyPress& key, const juce::String& description, std::function<void()> action)
{
    addRow ({ key }, keyTextFor (key), description, std::move (action));
}

void ShortcutTable::addRow (juce::Array<juce::KeyPress> keys, const juce::String& keyText,
                            const juce::String& description, std::function<void()> action)
{
    // The heading is copied into the row, so a later setSection leaves earlier rows where they
    // were.
    rows.push_back ({ keyText, description, section, std::move (keys), std::move (action) });
}

void ShortcutTable::addMouseGestures() { addMouseGestures (getFeelModifiers()); }

void ShortcutTable::addMouseGestures (const FeelModifiers& modifiers)
{
    // Worded from the masks the sliders test, so the guide names the key the user really presses.
    const auto fineDrag = modifierText (modifiers.fine) + " + drag";
    const auto resetClick = modifierText (modifiers.resetClick) + " + click";

    setSection ("CONTROLS");
    addRow ({}, "Drag", "Adjust", {});
    addRow ({}, fineDrag, "Fine adjust, 10x finer", {});
    addRow ({}, "Wheel", "Step on the parameter grid", {});
    addRow ({}, "SHIFT + wheel", "Fine steps", {});
    addRow ({}, "Double-click", "Reset to default; value box: type an exact value", {});
    addRow ({}, resetClick, "Reset to default", {});
    addRow ({}, "ARROWS", "Nudge one grid step; SHIFT = fine", {});
}

bool ShortcutTable::invoke (const juce::KeyPress& key) const
{
    for (const auto& row : rows)
    {
        // Rows without an action are passed over even when they hold keys, so a listed-only row
        // cannot swallow a key that a later row handles.
        if (! row.action)
            continue;
        for (const auto& k : row.keys)
        {
            if (k == key)
            {
                // The local copy keeps the callable and its captures alive if the row is destroyed
                // while it runs; nothing of the table is touched afterwards.
                const auto action = row.action; // the action may end this table
                action();
                return true;
            }
        }
    }
    return false;
}

juce::String ShortcutTable::modifierText (int flags)
{
    juce::StringArray words;
#if JUCE_MAC
    // JUCE gives command its own bit only on the Mac; elsewhere it is the ctrl bit, and testing
    // both would name one key twice.
    if ((flags & juce::ModifierKeys::commandModifier) != 0)
        words.add ("CMD");
#endif
    if ((flags & juce::ModifierKeys::ctrlModifier) != 0)
        words.add ("CTRL");
    if ((flags & juce::ModifierKeys::altModifier) != 0)
        words.add ("ALT");
    if ((flags & juce::ModifierKeys::shiftModifier) != 0)
        words.add ("SHIFT");
    return words.joinIntoString (" ");
}

juce::String ShortcutTable::keyTextFor (const juce::KeyPress& key)
{
    juce::StringArray words;
    const auto mods = key.getModifiers();
    if (mods.isCommandDown() || mods.isCtrlDown())
        words.add ("CTRL");
    if (mods.isAltDown())
        words.add ("ALT");
    if (mods.isShiftDown())
        words.add ("SHIFT");

    // Named keys are tested before the text character, since some of them carry one too. A key
    // made from code 'p' alone has no text character and reaches the last branch as "P"; a
    // function key has a code above 126 and takes JUCE's own description.
    const auto code = key.getKeyCode();
    juce::String word;
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
        word = "DELETE";
    else if (code == juce::KeyPress::tabKey)
        word = "TAB";
    else if (code == juce::KeyPress::returnKey)
        word = "ENTER";
    else if (code == juce::KeyPress::escapeKey)
        word = "ESC";
    else if (code == juce::KeyPress::spaceKey)
        word = "SPACE";
    else if (code == juce::KeyPress::leftKey)
        word = "LEFT";
    else if (code == juce::KeyPress::upKey)
        word = "UP";
    else if (code == juce::KeyPress::rightKey)
        word = "RIGHT";
    else if (code == juce::KeyPress::downKey)
        word = "DOWN";
    else if (key.getTextCharacter() >= 33)
        word = juce::String::charToString (key.getTextCharacter()).toUpperCase();
    else if (code <= 32 || code > 126)
        word = juce::KeyPress (code).getTextDescription().toUpperCase(); // the modifiers are words already
    else
        word = juce::String::charToString (static_cast<juce::juce_wchar> (code)).toUpperCase();

    words.add (word);
    return words.joinIntoString (" ");
}
} // namespace plexa4::ui
