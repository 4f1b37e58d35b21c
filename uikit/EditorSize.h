#pragma once

#include "uikit/settings/SharedSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <utility>

namespace plexa4::ui
{
/** Keeps a plug-in editor's window size across sessions and displays.

    The size is saved per product key in the shared settings ("editor.<key>.width" / ".height").
    `restore` brings back the last size the user chose and fits it to the display that holds the
    window. Later resizes by the user or the host are saved once they are stable: about 300 ms after
    the last change, never while a mouse button is held. A failed save is tried again every 1000 ms.
    Sizes the kit applies itself (restore, refits to a display) are not saved. `applySize` resizes
    the editor and, inside a host window, watches for up to about 1000 ms whether the host followed;
    a host that did not is undone.

    Message thread only. Sizes are in the editor's own (logical) pixels. The editor's constrainer
    (limits and aspect ratio) decides which sizes are allowed. Make it as a member of the editor and
    call `restore` at the end of the editor's constructor. */
class EditorSize : private juce::ComponentListener, private juce::Timer
{
public:
    struct Size
    {
        int width = 0, height = 0;

        [[nodiscard]] bool operator== (const Size& other) const noexcept
        {
            return width == other.width && height == other.height;
        }
        [[nodiscard]] bool operator!= (const Size& other) const noexcept { return ! operator== (other); }
        /** Both sides at most the maximum's. */
        [[nodiscard]] bool fitsWithin (const Size& maximum) const noexcept
        {
            return width <= maximum.width && height <= maximum.height;
        }
    };

    /** Where the window stands, for the fit to a display. Each empty function uses the real window
        system, so tests (and a headless run, where JUCE may know no display) can give their own. */
    struct Environment
    {
        /** The editor has a native window (a peer), on its own or through a parent. */
        std::function<bool()> hasNativeWindow;
        /** The editor is visible and showing (its window not minimised). */
        std::function<bool()> isShowing;
        /** The user area (logical screen pixels) of the display that overlaps the editor's screen
            bounds most; none when no display is known. */
        std::function<std::optional<juce::Rectangle<int>> (juce::Rectangle<int> editorScreenBounds)> displayUserArea;
        /** Milliseconds of a monotonic clock (juce::Time::getMillisecondCounterHiRes). */
        std::function<double()> nowMs;
    };

    /** Status texts, shown next to the window-size choices. */
    static constexpr const char* minimumExceedsDisplayText = "Minimum window size exceeds this display";
    static constexpr const char* fittedToDisplayText = "Window fitted to this display";
    static constexpr const char* hostAdjustedText = "Host adjusted the window size";
    static constexpr const char* hostKeptText = "Host kept the current window size";

    /** Margins kept free of the display's user area: left and right, top and bottom (in total). */
    static constexpr int displayMarginWidth = 32, displayMarginHeight = 64;
    static constexpr double hostAnswerTimeoutMs = 1000.0;
    static constexpr int hostPollMs = 100, savePollMs = 300, saveRetryMs = 1000, displayPollMs = 500;

    /** Nothing is restored and the timer is off until `restore`. */
    EditorSize (juce::AudioProcessorEditor& editor, juce::String key, int baseWidth, int baseHeight);
    /** Saves a size that is still pending, once; a failure then is dropped. */
    ~EditorSize() override;

    /** Reads the saved size (base size when none), or takes `preferred` instead (the plug-in state's
        size), fits it to the display and applies it without saving it. Does nothing off the message
        thread. */
    void restore (std::optional<Size> preferred);

    /** The size the editor's constrainer allows nearest to `size` (its limits, its aspect ratio
        applied from the top-left corner); each side at least 1. */
    [[nodiscard]] Size constrain (Size size) const;

    /** The usable size of the display that holds the editor (its user area less the margins), in the
        editor's coordinates; none while the editor is not on screen or no display is known. */
    [[nodiscard]] std::optional<Size> getFitArea() const;

    /** The largest allowed size not larger than `size` that fits within `maximum`. When even the
        smallest allowed size is larger than `maximum`, that smallest size (it does not fit). */
    [[nodiscard]] Size shrinkToFit (Size size, Size maximum) const;

    /** `size` shrunk to the display's usable area, with the status text of that fit (empty when the
        size was kept or no display is known). */
    [[nodiscard]] std::pair<Size, juce::String> fitToDisplay (Size size) const;

    /** Resizes the editor to `size` (expected to be constrained already). With `persist` the new size
        is saved; without, it counts as the kit's own and is not. Inside a host window that the editor
        fills, the host has about 1000 ms to follow. False only when this object was deleted during
        the resize (a host may delete the editor in reaction). */
    [[nodiscard]] bool applySize (Size size, bool persist);

    /** Saves the editor's current size when a save is pending and no host answer is awaited, unless
        it is the kit's own size, one the constrainer would change, or the size already saved. */
    void persist();

    /** Empty, or one of the status texts above: the last fit or host decision. */
    [[nodiscard]] const juce::String& status() const noexcept { return statusText; }
    /** Replaces the status text, as a caller that fitted a size itself (the window-size choices) does. */
    void setStatus (const juce::String& text) { statusText = text; }
    /** The size the editor is designed at (100 %). */
    [[nodiscard]] Size getBaseSize() const noexcept { return baseSize; }

    /** Replaces the window-system queries; see Environment. */
    void setEnvironment (Environment newEnvironment) { environment = std::move (newEnvironment); }

    /** One step of the polling timer; public so that tests can drive it without waiting. */
    void timerCallback() override;
    /** The polling interval now in force, 0 when the timer is off. */
    [[nodiscard]] int getPollIntervalMs() const noexcept { return getTimerInterval(); }

    EditorSize (const EditorSize&) = delete;
    EditorSize& operator= (const EditorSize&) = delete;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override { updateTimer(); }
    void componentParentHierarchyChanged (juce::Component&) override { updateTimer(); }

    enum class HostCheck
    {
        alive,
        deleted
    };
    [[nodiscard]] HostCheck checkHost (double nowMs);
    [[nodiscard]] std::optional<Size> knownParentSize() const;
    [[nodiscard]] Size currentSize() const { return { editor.getWidth(), editor.getHeight() }; }
    [[nodiscard]] bool isOnMessageThread() const;
    [[nodiscard]] bool hasNativeWindow() const;
    [[nodiscard]] bool isShowing() const;
    [[nodiscard]] std::pair<Size, juce::String> fitTo (Size size, std::optional<Size> area) const;
    [[nodiscard]] double now() const;
    // Sets the editor's size as the kit's own; false when this object was deleted meanwhile.
    [[nodiscard]] bool setEditorSizeGuarded (Size size);
    void updateTimer();

    juce::AudioProcessorEditor& editor;
    const juce::String key;
    const Size baseSize;
    SharedSettings settings;
    Environment environment;

    Size lastSaved;
    std::optional<Size> fitArea;
    std::optional<Size> expected;

    // The pending host negotiation.
    Size requested, oldSize, oldParentSize;
    double deadlineMs = 0.0;
    bool persistAfter = false;

    bool waitingForHost = false, restored = false, applying = false, savePending = false, destroying = false;
    // The last save failed: the next is tried after saveRetryMs, not on every tick.
    bool saveFailed = false;

    juce::String statusText, statusForExpected;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorSize)
};
} // namespace plexa4::ui
