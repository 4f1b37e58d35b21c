#pragma once

#include "uikit/SliderFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace plexa4::ui
{
/** An editor's keyboard shortcuts, declared once: they dispatch key presses and fill the
    ShortcutSheet, so the guide always lists what the keys do. Message thread only. */
class ShortcutTable
{
public:
    struct Row
    {
        juce::String keyText;             // what the user presses, as the sheet shows it
        juce::String description;         // what it does
        juce::String section;             // heading it is listed under
        juce::Array<juce::KeyPress> keys; // empty for mouse gestures and information rows
        std::function<void()> action;     // empty for rows that are only listed
    };

    /** Rows added afterwards are listed under `heading`. */
    void setSection (juce::String heading);

    /** A row for one key press, its key text built by keyTextFor. */
    void addKey (const juce::KeyPress& key, const juce::String& description, std::function<void()> action);
    void addRow (juce::Array<juce::KeyPress> keys, const juce::String& keyText, const juce::String& description,
                 std::function<void()> action);

    /** Section "CONTROLS" and the seven mouse-gesture rows of the kit's sliders, naming the
        modifiers the sliders use in the host this process runs in. */
    void addMouseGestures();
    /** The same rows for the given modifiers (FeelSlider's, feelModifiersFor a host). */
    void addMouseGestures (const FeelModifiers& modifiers);

    /** Runs the action of the first row with an action holding a key press equal to `key`
        (juce::KeyPress equality: same modifiers, key codes equal or equal in lower case); true when
        one ran. The action may destroy the table. */
    bool invoke (const juce::KeyPress& key) const;

    /** "CTRL", "ALT", "SHIFT" for the modifiers held, then the key's word ("ESC", "DELETE", "P"). */
    [[nodiscard]] static juce::String keyTextFor (const juce::KeyPress& key);
    /** The keys of a modifier mask as the user reads them on the key caps ("SHIFT", "CTRL", "ALT"). */
    [[nodiscard]] static juce::String modifierText (int modifierFlags);

    [[nodiscard]] const std::vector<Row>& getRows() const noexcept { return rows; }
    [[nodiscard]] const juce::String& getSection() const noexcept { return section; }

private:
    juce::String section;
    std::vector<Row> rows;
};
} // namespace plexa4::ui
