#pragma once

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace pruma::test
{
/** Shows a component as its own window on the test display, so that it can really hold keyboard
    focus and have the mouse over it. Message thread; the tests run under a virtual X server.

    Every test process shares that display and its one input focus: a case that makes one of these
    holds the display's focus lock (its target's FOCUS filter in cmake/PrumaTesting.cmake), and one
    made in a case that shares the display fails at once. */
class DesktopWindow
{
public:
    explicit DesktopWindow (juce::Component& c) : component (c)
    {
        if (juce::SystemStats::getEnvironmentVariable ("PRUMA_SHARED_DISPLAY", {}).isNotEmpty())
            ADD_FAILURE() << "a window on the display other test processes use meanwhile: add this case to its "
                             "target's FOCUS filter, so that it holds the display's focus alone";
        component.setWantsKeyboardFocus (true);
        component.setTopLeftPosition (8, 8);
        component.addToDesktop (0);
        component.setVisible (true);
    }

    ~DesktopWindow()
    {
        component.giveAwayKeyboardFocus();
        component.removeFromDesktop();
    }

    DesktopWindow (const DesktopWindow&) = delete;
    DesktopWindow& operator= (const DesktopWindow&) = delete;

    /** Gives `target` the keyboard focus; true when it (not a child) holds it afterwards.

        The window first takes the display's focus, and the display's focus-in event is handled
        before `target` is focused: handled any later, JUCE would hand the focus to the window's
        own component and take it from the target. */
    [[nodiscard]] bool grabFocus (juce::Component& target)
    {
        auto* peer = component.getPeer();
        if (peer == nullptr)
            return false;
        if (! peer->isFocused())
        {
            // With nothing of the window focused, the focus-in event focuses it: that shows it was handled.
            component.giveAwayKeyboardFocus();
            peer->grabFocus();
            if (! waitForFocusIn())
                return false;
        }
        target.grabKeyboardFocus();
        return target.hasKeyboardFocus (false);
    }
    [[nodiscard]] bool grabFocus() { return grabFocus (component); }

    /** Moves the main mouse over a point of the component (its own coordinates), as the window
        system would report it; the component then counts as under the mouse. */
    void hover (juce::Point<float> at)
    {
        if (auto* peer = component.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
    }

    /** Moves the main mouse off the component. */
    void leave() { hover ({ -50.0f, -50.0f }); }

private:
    /** JUCE reads the display's events only when its connection has data waiting, and its own round
        trips to the display take the focus-in off the connection unread. A property change made by
        another client (xdotool) on this window sends an event that has JUCE read what is waiting. */
    [[nodiscard]] bool waitForFocusIn()
    {
        const auto windowId = juce::String (static_cast<juce::uint64> (
            reinterpret_cast<juce::pointer_sized_uint> (component.getPeer()->getNativeHandle())));
        const auto handled = [this] { return component.hasKeyboardFocus (true); };
        for (int nudge = 0; nudge < 12; ++nudge)
        {
            juce::ChildProcess xdotool;
            if (! xdotool.start (juce::StringArray { "xdotool", "set_window", "--role", "pruma-test", windowId }, 0))
            {
                ADD_FAILURE() << "cannot start xdotool";
                return false;
            }
            if (pumpUntil ([&] { return ! xdotool.isRunning() && handled(); }, 250))
                return true;
            (void) xdotool.waitForProcessToFinish (5000);
        }
        ADD_FAILURE() << "the display's focus-in never reached the window";
        return false;
    }

    juce::Component& component;
};
} // namespace pruma::test
