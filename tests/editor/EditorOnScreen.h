#pragma once

#include "EditorTestSupport.h"
#include "support/DesktopWindow.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pruma::test
{
/** A row of an open popup menu as the menu shows it. */
struct ShownRow
{
    juce::String title;
    bool ticked;
    juce::Component* component;
};

inline void collectMenuRows (juce::Component& parent, std::vector<ShownRow>& rows)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler();
            handler != nullptr && child->isShowing() && handler->getRole() == juce::AccessibilityRole::menuItem)
            rows.push_back ({ handler->getTitle(), handler->getCurrentState().isChecked(), child });
        collectMenuRows (*child, rows);
    }
}

/** The rows of the open popup menus as they show them, read through their accessibility. */
inline std::vector<ShownRow> shownMenuRows (juce::Component& editor)
{
    std::vector<ShownRow> rows;
    collectMenuRows (editor, rows);
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i) // when the menu has a window of its own
        if (auto* top = desktop.getComponent (i); top != nullptr && top != &editor)
            collectMenuRows (*top, rows);
    return rows;
}

/** The titles of `rows`, in order. */
inline juce::StringArray titlesOf (const std::vector<ShownRow>& rows)
{
    juce::StringArray titles;
    for (const auto& row : rows)
        titles.add (row.title);
    return titles;
}

/** A processor with its editor as a real window on the test display, driven by `xdotool` through the
    X server, so pointer and key events arrive through JUCE's own peer as a user's would.

    Coordinates are the editor's own (face units at its default size of 720 x 440). Every input runs
    xdotool as a child process while the message loop runs, so the window keeps handling its events;
    a caller then waits for the state it expects with `waitFor`. The display's pointer and keyboard are
    shared by every process on it: window tests must run alone (RUN_SERIAL). */
class EditorOnScreen
{
public:
    /** `midiBackend`: the processor's MIDI inputs; null for JUCE's own. */
    explicit EditorOnScreen (std::unique_ptr<tarnel::midi::DeviceBackend> midiBackend = nullptr)
        : processor (std::move (midiBackend)), editor (std::make_unique<PrumaAudioProcessorEditor> (processor))
    {
        window = std::make_unique<DesktopWindow> (*editor);
        windowId = windowIdOf (*editor);
        mapped = windowId.isNotEmpty() && xdotool ({ "windowmap", "--sync", windowId });
        // The window takes the display's focus before any input: when the focus arrives later, JUCE hands it
        // to the editor itself and takes it from whatever a first click focused.
        focused =
            mapped && window->grabFocus()
            && pumpUntil ([this] { return editor->getPeer() != nullptr && editor->getPeer()->isFocused(); }, 3000);
        pump (100); // the first exposure and paint, and the focus event
        // Ready once the face has been painted and the pointer's events reach the editor through the display:
        // on a loaded machine the window's first input can otherwise arrive while it is still being set up.
        painted = focused && waitFor ([this] { return editor->getFaceBuildCount() > 0; }, 5000);
        // Two moves: the display's pointer may already sit at either point, and a move to where it is sends nothing.
        pointerArrives = painted && moveTo ({ 30, 190 }) && moveTo ({ 40, 200 })
                         && waitFor ([this] { return editor->isMouseOver (true); }, 5000);
    }

    ~EditorOnScreen()
    {
        window.reset();
        editor.reset();
    }

    EditorOnScreen (const EditorOnScreen&) = delete;
    EditorOnScreen& operator= (const EditorOnScreen&) = delete;

    /** Gives the window the display's keyboard focus again and waits until the editor's peer has it. */
    [[nodiscard]] bool refocus()
    {
        return xdotool ({ "windowfocus", "--sync", windowId })
               && pumpUntil ([this] { return editor->getPeer() != nullptr && editor->getPeer()->isFocused(); }, 3000);
    }

    /** True when the window is on screen with the display's focus, painted, and xdotool's pointer reaches it. */
    [[nodiscard]] bool isReady() const noexcept { return mapped && focused && painted && pointerArrives; }

    /** Runs `xdotool` with these arguments, pumping the message loop until it ends (at most 10 s);
        true when it exited with 0. */
    [[nodiscard]] bool xdotool (juce::StringArray arguments)
    {
        arguments.insert (0, "xdotool");
        return run (arguments);
    }

    /** Runs a program with its arguments, pumping the message loop until it ends (at most 10 s); true when
        it exited with 0. */
    [[nodiscard]] static bool run (const juce::StringArray& arguments)
    {
        juce::ChildProcess child;
        if (! child.start (arguments, juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut))
        {
            ADD_FAILURE() << "cannot start " << arguments.joinIntoString (" ");
            return false;
        }
        if (! pumpUntil ([&child] { return ! child.isRunning(); }, 10000))
        {
            (void) child.kill();
            ADD_FAILURE() << arguments.joinIntoString (" ") << " did not finish in 10 s";
            return false;
        }
        const auto output = child.readAllProcessOutput();
        if (child.getExitCode() != 0)
        {
            ADD_FAILURE() << arguments.joinIntoString (" ") << " failed: " << output;
            return false;
        }
        return true;
    }

    /** The pointer to `at` in the editor (whole pixels), nothing pressed. */
    [[nodiscard]] bool moveTo (juce::Point<int> at)
    {
        return xdotool ({ "mousemove", "--window", windowId, juce::String (at.x), juce::String (at.y) });
    }

    /** One left click at `at`; `count` 2 is a double-click. */
    [[nodiscard]] bool click (juce::Point<int> at, int count = 1)
    {
        return moveTo (at) && xdotool ({ "click", "--repeat", juce::String (count), "--delay", "60", "1" });
    }

    /** Presses the left button at `from`, moves `dy` pixels down (negative: up) in a few steps, releases. */
    [[nodiscard]] bool drag (juce::Point<int> from, int dy)
    {
        juce::StringArray args { "mousedown", "1" };
        constexpr int steps = 6;
        for (int i = 1; i <= steps; ++i)
            args.addArray ({ "mousemove", "--window", windowId, juce::String (from.x),
                             juce::String (from.y + dy * i / steps), "sleep", "0.03" });
        args.addArray ({ "mouseup", "1" });
        return moveTo (from) && xdotool (args);
    }

    /** `notches` wheel clicks over `at` (positive: up), with SHIFT held when `shift`. */
    [[nodiscard]] bool wheel (juce::Point<int> at, int notches, bool shift)
    {
        juce::StringArray args;
        if (shift)
            args.addArray ({ "keydown", "shift" });
        args.addArray (
            { "click", "--repeat", juce::String (std::abs (notches)), "--delay", "30", notches > 0 ? "4" : "5" });
        if (shift)
            args.addArray ({ "keyup", "shift" });
        return moveTo (at) && xdotool (args);
    }

    /** Types text into whatever holds the keyboard focus. */
    [[nodiscard]] bool type (const juce::String& text) { return xdotool ({ "type", "--delay", "30", "--", text }); }

    /** Presses and releases one key by its X name ("Return", "Escape"). */
    [[nodiscard]] bool key (const juce::String& name) { return xdotool ({ "key", name }); }

    /** Runs the message loop until `done` holds or `ms` pass; returns `done`'s last answer.

        JUCE reads the display's events only when its connection has data waiting, so an event that came in
        during one of its own round trips sits unread until the next one arrives. A wait that goes on
        therefore nudges the window every 250 ms with a property change, which has no other effect. */
    template <typename Predicate>
    [[nodiscard]] bool waitFor (Predicate&& done, int ms = 3000)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
        for (;;)
        {
            const auto left = static_cast<int> (end - juce::Time::getMillisecondCounterHiRes());
            if (pumpUntil (done, juce::jlimit (0, 250, left)))
                return true;
            if (left <= 250 || ! xdotool ({ "set_window", "--role", "pruma-test", windowId }))
                return done();
        }
    }

    /** When PRUMA_WINDOW_SHOTS names a folder, writes what the display shows over the editor (its menus and
        dialogs included) there as `name`.png, to be looked at; without it, nothing. True unless a shot
        was asked for and failed. */
    [[nodiscard]] bool shot (const juce::String& name)
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("PRUMA_WINDOW_SHOTS", {});
        if (folder.isEmpty())
            return true;
        pump (150); // the last change painted and on the display
        const auto area = editor->getScreenBounds();
        const auto crop = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+"
                          + juce::String (area.getX()) + "+" + juce::String (area.getY());
        const auto file = juce::File (folder).getChildFile (name + ".png");
        return run ({ "import", "-window", "root", "-crop", crop, "+repage", file.getFullPathName() });
    }

    /** The centre of a component of the editor, in the editor's coordinates. */
    [[nodiscard]] juce::Point<int> centreOf (juce::Component& c) const
    {
        return editor->getLocalArea (&c, c.getLocalBounds()).getCentre();
    }

    [[nodiscard]] float plain (const char* id) const
    {
        const auto* raw = processor.parameters.getRawParameterValue (id);
        return raw != nullptr ? raw->load() : -1.0e9f;
    }

    PrumaAudioProcessor processor;
    std::unique_ptr<PrumaAudioProcessorEditor> editor;

    [[nodiscard]] juce::String getWindowId() const { return windowId; }

private:
    static juce::String windowIdOf (juce::Component& c)
    {
        auto* peer = c.getPeer();
        if (peer == nullptr)
            return {};
        return juce::String (
            static_cast<juce::uint64> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle())));
    }

    std::unique_ptr<DesktopWindow> window;
    juce::String windowId;
    bool mapped = false, focused = false, painted = false, pointerArrives = false;
};
} // namespace pruma::test
