#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pruma::test
{
/** Shows a component as its own window on the test display, so that it can really hold keyboard
    focus and have the mouse over it. Message thread; the tests run under a virtual X server.

    Every test process shares that display and its one input focus, so `grabFocus` retries while
    another process's window holds it; once taken, JUCE keeps it until the next message is handled. */
class DesktopWindow
{
public:
    explicit DesktopWindow (juce::Component& c) : component (c)
    {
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

    /** True when the component (not a child) holds keyboard focus afterwards. */
    [[nodiscard]] bool grabFocus (juce::Component& target)
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            target.grabKeyboardFocus();
            if (target.hasKeyboardFocus (false))
                return true;
            juce::Thread::sleep (10);
        }
        return false;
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
    juce::Component& component;
};
} // namespace pruma::test
