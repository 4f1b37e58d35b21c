#pragma once

#include "uikit/TooltipCardWindow.h"
#include "uikit/settings/SharedSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plexa4::ui
{
/** Ties an editor's tooltip cards to the shared settings: switches its card window from
    "showTooltips", keeps every open editor of the process in step, counts the off-hint showings
    (three in all, across sessions), binds a tooltips switch and adds the kit's options-menu items.
    Lives as long as its editor. Message thread only. */
class TooltipHost : private detail::SharedSettingsFile::TooltipsListener
{
public:
    /** Ids of the kit's menu items: non-zero, and clear of the ids an editor's menu acts on by result. */
    static constexpr int showTooltipsItemId = 0x7a01;
    static constexpr int checkForUpdatesItemId = 0x7a02;
    static constexpr int reduceVisualEffectsItemId = 0x7a03;
    static constexpr int keyboardShortcutsItemId = 0x7a04;

    /** The card window goes on `component` (the editor), with JUCE's delay and first rest `delayMs`. */
    TooltipHost (juce::Component& component, int delayMs);
    ~TooltipHost() override;

    /** Switches this and every other editor of the process, and stores the choice (a failed write
        is not reported: the open editors keep the change). */
    void setShowTooltips (bool on);
    [[nodiscard]] bool isShowingTooltips() const noexcept { return window.isTooltipsEnabled(); }

    /** `button` becomes the tooltips switch: its click turns tooltips over, its toggle state and
        tooltip follow the setting, and its own tip shows while the others are off. `onChanged` (may
        be empty) is told the state whenever the switch is updated. Either may go first: a deleted
        button is let go of, and a host that goes first clears the button's click. */
    void bindSwitch (juce::Button& button, std::function<void (bool enabled)> onChanged);

    /** "OPTIONS" header, "Show tooltips" and "Check for updates". The flag is unused. Every item's
        action does nothing once `component` is gone. */
    void addOptionsSection (juce::PopupMenu& menu, bool);
    /** "Reduce visual effects"; its action stores the new state, then tells `onChanged` (may be empty). */
    void addReduceEffectsOption (juce::PopupMenu& menu, std::function<void (bool on)> onChanged);
    /** "Keyboard shortcuts…"; its action calls `onShow` (may be empty). */
    void addShortcutsItem (juce::PopupMenu& menu, std::function<void()> onShow);

    [[nodiscard]] TooltipCardWindow& getWindow() noexcept { return window; }

    /** The switch's tooltip for each state. */
    [[nodiscard]] static juce::String switchTooltip (bool enabled);

    TooltipHost (const TooltipHost&) = delete;
    TooltipHost& operator= (const TooltipHost&) = delete;

private:
    void tooltipsEnabledChanged (bool on) override;
    void updateSwitch();

    juce::Component& component;
    SharedSettings settings;
    TooltipCardWindow window;
    juce::Component::SafePointer<juce::Button> switchButton;
    std::function<void (bool)> onSwitchChanged;
};
} // namespace plexa4::ui
