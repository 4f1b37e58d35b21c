/*
 * Keeps one editor's tooltip window in step with the stored settings and with the other open
 * editors. A change enters through the bound button or the options menu, goes to this window, then
 * to the settings, then to the registered listeners, each of which updates its own window and
 * button. The switch and the menu tick are both drawn from the window's enabled flag, so that flag
 * has to be set before either is refreshed.
 */
#include "uikit/TooltipHost.h"

namespace plexa4::ui
{
namespace
{
constexpr int hintShowings = 3;
} // namespace

TooltipHost::TooltipHost (juce::Component& c, int delayMs) : component (c), window (&c, delayMs)
{
    (void) settings.reload(); // another process may have changed the file since this one read it
    window.setTooltipsEnabled (settings.getBool (SharedSettings::showTooltipsKey, true));

    // Clamped for a stored count above the limit: 1 stored leaves 2 showings, 4 stored leaves 0
    // rather than -1.
    window.setHintsLeft (juce::jmax (hintShowings - settings.getTooltipsOffHintShown(), 0));
    // Counted inside the write, from the stored value, so other editors' and processes' showings add up.
    window.onHintShown = [this] { (void) settings.addTooltipsOffHintShown(); };

    settings.file().tooltipsListeners.add (this);
}

TooltipHost::~TooltipHost()
{
    settings.file().tooltipsListeners.remove (this);

    // The click captures this host; a switch that outlives it must not call into it.
    if (auto* button = switchButton.getComponent())
        button->onClick = nullptr;
    window.setSwitchComponent (nullptr);
}

// The broadcast reaches this host too, as the constructor registered it, so the switch callback
// can run twice with the same state for one change and has to tolerate that.
void TooltipHost::setShowTooltips (bool on)
{
    window.setTooltipsEnabled (on);
    updateSwitch();
    (void) settings.setValue (SharedSettings::showTooltipsKey, on);
    settings.file().tooltipsListeners.call ([on] (auto& listener) { listener.tooltipsEnabledChanged (on); });
}

// Only applies the state. Storing or broadcasting from here would set off another round of calls
// for each listener told.
void TooltipHost::tooltipsEnabledChanged (bool on)
{
    window.setTooltipsEnabled (on);
    updateSwitch();
}

void TooltipHost::bindSwitch (juce::Button& button, std::function<void (bool)> onChanged)
{
    switchButton = &button;
    onSwitchChanged = std::move (onChanged);
    // JUCE would otherwise flip the toggle state itself on a click; here it follows the window
    // alone, through updateSwitch.
    button.setClickingTogglesState (false);
    button.onClick = [this] { setShowTooltips (! window.isTooltipsEnabled()); };
    window.setSwitchComponent (&button);
    button.setTitle ("Tooltips");
    // Brings the button to the current state at once, and so already calls onChanged once during
    // binding.
    updateSwitch();
}

juce::String TooltipHost::switchTooltip (bool enabled)
{
    return enabled ? juce::String (juce::CharPointer_UTF8 ("Tooltips on \xe2\x80\x94 click to turn them off"))
                   : juce::String (juce::CharPointer_UTF8 ("Tooltips off \xe2\x80\x94 click to turn them on"));
}

void TooltipHost::updateSwitch()
{
    const auto enabled = window.isTooltipsEnabled();
    if (auto* button = switchButton.getComponent())
    {
        button->setToggleState (enabled, juce::dontSendNotification);
        button->setTooltip (switchTooltip (enabled));
        button->repaint();
    }
    // Outside the button check: the callback still hears of changes after the button has been
    // deleted.
    if (onSwitchChanged)
        onSwitchChanged (enabled);
}

void TooltipHost::addOptionsSection (juce::PopupMenu& menu, bool)
{
    // The menu can outlive the editor, so the actions test this pointer before they touch `this`.
    const juce::Component::SafePointer<juce::Component> editor (&component);

    menu.addSectionHeader ("OPTIONS");

    juce::PopupMenu::Item tips ("Show tooltips");
    tips.setID (showTooltipsItemId)
        .setEnabled (true)
        .setTicked (window.isTooltipsEnabled())
        .setAction (
            [this, editor]
            {
                if (editor != nullptr)
                    setShowTooltips (! window.isTooltipsEnabled());
            });
    menu.addItem (std::move (tips));

    // Read once, as the menu is built: the action stores the opposite of the tick the user saw,
    // while the tooltips item reads the live state when chosen.
    const auto checking = settings.getBool (SharedSettings::checkForUpdatesKey, true);
    juce::PopupMenu::Item updates ("Check for updates");
    updates.setID (checkForUpdatesItemId)
        .setEnabled (true)
        .setTicked (checking)
        .setAction (
            [this, editor, checking]
            {
                if (editor != nullptr)
                    (void) settings.setValue (SharedSettings::checkForUpdatesKey, ! checking);
            });
    menu.addItem (std::move (updates));
}

void TooltipHost::addReduceEffectsOption (juce::PopupMenu& menu, std::function<void (bool)> onChanged)
{
    const juce::Component::SafePointer<juce::Component> editor (&component);
    const auto reduced = settings.getBool (SharedSettings::reduceVisualEffectsKey, false);

    juce::PopupMenu::Item item ("Reduce visual effects");
    item.setID (reduceVisualEffectsItemId)
        .setEnabled (true)
        .setTicked (reduced)
        .setAction (
            [this, editor, reduced, onChanged = std::move (onChanged)]
            {
                if (editor == nullptr)
                    return;
                (void) settings.setValue (SharedSettings::reduceVisualEffectsKey, ! reduced);
                // Told even if the write fails, since the result of setValue is discarded.
                if (onChanged)
                    onChanged (! reduced);
            });
    menu.addItem (std::move (item));
}

void TooltipHost::addShortcutsItem (juce::PopupMenu& menu, std::function<void()> onShow)
{
    const juce::Component::SafePointer<juce::Component> editor (&component);

    juce::PopupMenu::Item item (juce::String (juce::CharPointer_UTF8 ("Keyboard shortcuts\xe2\x80\xa6")));
    item.setID (keyboardShortcutsItemId)
        .setEnabled (true)
        .setTicked (false)
        .setAction (
            [editor, onShow = std::move (onShow)]
            {
                if (editor != nullptr && onShow)
                    onShow();
            });
    menu.addItem (std::move (item));
}
} // namespace plexa4::ui
