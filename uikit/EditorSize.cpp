/*
 * Applies, watches and saves an editor's size through a small state machine driven by component
 * events and one timer. restore sets the starting point; until then resize events are ignored and
 * nothing is saved. applySize either finishes at once or opens a host negotiation, which checkHost
 * settles on a timer tick by accepting, saving or undoing the size. savePending marks a size that
 * persist still has to judge, and expected marks one applied here that must not be saved. Each
 * path ends in updateTimer, which picks the polling interval from these flags, except where the
 * object was deleted during a resize.
 */
#include "uikit/EditorSize.h"

#include <algorithm>

namespace plexa4::ui
{
namespace
{
// Limits for checkBounds wide enough never to move the editor, so only the size is constrained.
const juce::Rectangle<int> unlimitedArea { -268435456, -268435456, 536870912, 536870912 };
} // namespace

EditorSize::EditorSize (juce::AudioProcessorEditor& e, juce::String productKey, int baseWidth, int baseHeight)
    : editor (e), key (std::move (productKey)), baseSize { baseWidth, baseHeight }
{
    editor.addComponentListener (this);
}

EditorSize::~EditorSize()
{
    // persist ends in updateTimer, which would start the timer again after the stop below without
    // this flag.
    destroying = true;
    stopTimer();
    editor.removeComponentListener (this);

    // A host answer can no longer come; a failure here starts no retry (the timer is gone).
    if (savePending && ! waitingForHost)
        persist();
}

EditorSize::Size EditorSize::constrain (Size size) const
{
    auto w = size.width, h = size.height;

    if (auto* c = editor.getConstrainer())
    {
        // std::clamp needs a minimum no larger than the maximum, so the constrainer's limits must
        // be in order.
        const auto clampWidth = [c] (int v) { return std::clamp (v, c->getMinimumWidth(), c->getMaximumWidth()); };
        const auto clampHeight = [c] (int v) { return std::clamp (v, c->getMinimumHeight(), c->getMaximumHeight()); };

        // Stretching from the bottom-right corner keeps the aspect ratio's adjustment at the top-left.
        juce::Rectangle<int> bounds (editor.getX(), editor.getY(), std::max (clampWidth (w), 0),
                                     std::max (clampHeight (h), 0));
        c->checkBounds (bounds, editor.getBounds(), unlimitedArea, false, false, true, true);
        // Clamped a second time, as the aspect ratio's adjustment may have carried a side past its
        // limit.
        w = clampWidth (bounds.getWidth());
        h = clampHeight (bounds.getHeight());
    }

    return { std::max (w, 1), std::max (h, 1) };
}

// Tries the constrained size, then that size clipped to the maximum, then a search over scales.
// Callers must test the result with fitsWithin, since it can still be too large.
EditorSize::Size EditorSize::shrinkToFit (Size size, Size maximum) const
{
    const auto c = constrain (size);
    if (c.fitsWithin (maximum))
        return c;

    const auto d = constrain ({ std::min (maximum.width, c.width), std::min (maximum.height, c.height) });
    if (d.fitsWithin (maximum))
        return d;

    // The aspect ratio can push a clipped size out again; search the largest scale of c that fits.
    auto best = constrain ({ 1, 1 });
    // v is a scale in millionths, so the search takes at most 20 rounds. Example: with a 2:1
    // ratio, c = 1000 x 500 and a maximum of 800 x 600, clipping gives 800 x 500, which the ratio
    // can widen to 1000 x 500 again; the search settles on 800 x 400. If no scale fits, best stays
    // the smallest allowed size.
    int low = 0, high = 1000000;
    while (low <= high)
    {
        const auto v = low + (high - low) / 2;
        const auto candidate =
            constrain ({ juce::roundToInt (c.width * v / 1000000.0), juce::roundToInt (c.height * v / 1000000.0) });
        if (candidate.fitsWithin (maximum))
        {
            best = candidate;
            low = v + 1;
        }
        else
        {
            high = v - 1;
        }
    }
    return best;
}

std::optional<EditorSize::Size> EditorSize::getFitArea() const
{
    if (! hasNativeWindow() || ! isShowing())
        return std::nullopt;

    const auto screenBounds = editor.getScreenBounds();
    std::optional<juce::Rectangle<int>> userArea;
    if (environment.displayUserArea)
    {
        userArea = environment.displayUserArea (screenBounds);
    }
    else if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenBounds))
    {
        userArea = display->userArea;
    }
    if (! userArea.has_value())
        return std::nullopt;

    // Half of each margin goes to either side: a user area of 1920 x 1080 at 0, 0 becomes 1888 x
    // 1016 at 16, 32. A display smaller than the margins gives 0 here, not a negative size, and at
    // least 1 below.
    const juce::Rectangle<int> usable (userArea->getX() + displayMarginWidth / 2,
                                       userArea->getY() + displayMarginHeight / 2,
                                       std::max (userArea->getWidth() - displayMarginWidth, 0),
                                       std::max (userArea->getHeight() - displayMarginHeight, 0));
    // Into the editor's own pixels, through every transform of its parents (a host's scale).
    const auto local = editor.getLocalArea (nullptr, usable);
    return Size { std::max (local.getWidth(), 1), std::max (local.getHeight(), 1) };
}

std::pair<EditorSize::Size, juce::String> EditorSize::fitToDisplay (Size size) const
{
    return fitTo (size, getFitArea());
}

std::pair<EditorSize::Size, juce::String> EditorSize::fitTo (Size size, std::optional<Size> area) const
{
    if (! area.has_value())
        return { size, {} };

    const auto r = shrinkToFit (size, *area);
    // Tested before the comparison with size, because a smallest size that is still too large
    // would otherwise be announced as fitted.
    if (! r.fitsWithin (*area))
        return { r, minimumExceedsDisplayText };
    if (r == size)
        return { r, {} };
    return { r, fittedToDisplayText };
}

void EditorSize::restore (std::optional<Size> preferred)
{
    if (! isOnMessageThread())
        return;

    // Another instance may have saved a size since this process read the file.
    (void) settings.reload();
    const auto [savedWidth, savedHeight] = settings.getEditorSize (key, baseSize.width, baseSize.height);
    // Read even when a preferred size wins, since persist compares against it to skip needless
    // writes. Constrained, so that it is comparable with sizes the editor can really take.
    lastSaved = constrain ({ savedWidth, savedHeight });

    const auto target = preferred.has_value() ? constrain (*preferred) : lastSaved;

    // Both are set before the resize: updateTimer polls the display only once restored is true,
    // and a recorded fitArea keeps the first tick from seeing a change and fitting again.
    restored = true;
    fitArea = getFitArea();
    const auto [size, text] = fitTo (target, fitArea);
    statusText = text;
    (void) applySize (size, false);
}

bool EditorSize::applySize (Size size, bool persistSize)
{
    // Must be read before the resize, because a host may resize the parent from within it.
    const auto parentSize = knownParentSize();

    // A request on top of a pending one is judged against the size before the first.
    const auto before = waitingForHost ? oldSize : currentSize();
    const auto beforeParent = waitingForHost ? std::optional<Size> (oldParentSize) : parentSize;

    waitingForHost = false;
    savePending = false;
    // A size that is not to be saved is remembered with its status text, so that a later resize
    // event reporting the same size is recognised and restores that text.
    expected = persistSize ? std::nullopt : std::optional<Size> (size);
    statusForExpected = persistSize ? juce::String() : statusText;

    // Only an editor that fills its host's window can tell whether the host followed.
    if (beforeParent.has_value() && *beforeParent == before && size != before)
    {
        // Recorded before the resize, so that a persist call arriving from within it finds the
        // wait and saves nothing.
        persistAfter = persistSize;
        oldSize = before;
        oldParentSize = *beforeParent;
        requested = size;
        deadlineMs = now() + hostAnswerTimeoutMs;
        waitingForHost = true;
    }

    // After false this object no longer exists, so no member may be touched.
    if (! setEditorSizeGuarded (size))
        return false;

    if (waitingForHost)
    {
        // A host that answered during the resize is settled here, without waiting for the first
        // tick.
        if (checkHost (now()) == HostCheck::deleted)
            return false;
    }
    else
    {
        if (currentSize() != size)
            statusText = hostKeptText;
        savePending = persistSize;
        if (persistSize)
            persist();
    }

    updateTimer();
    return true;
}

EditorSize::HostCheck EditorSize::checkHost (double nowMs)
{
    if (! waitingForHost)
        return HostCheck::alive;

    const auto parentSize = knownParentSize();
    const auto cur = currentSize();

    // Settled once the editor has left the requested size or the parent matches it. Example: going
    // from 1000 x 500 to 1200 x 600, an editor found at 1100 x 550 was adjusted and may be saved;
    // one back at 1000 x 500 was kept and is not.
    if (cur != requested || (parentSize.has_value() && *parentSize == cur))
    {
        if (cur != requested)
            statusText = cur == oldSize ? hostKeptText : hostAdjustedText;
        waitingForHost = false;
        savePending = persistAfter && cur != oldSize;
        if (savePending)
            persist();
        return HostCheck::alive;
    }

    if (nowMs < deadlineMs)
        return HostCheck::alive;

    // Time is up. The unconfirmed size is not saved, even if the parent took some third size and
    // the editor stays as it is.
    waitingForHost = false;
    savePending = false;

    // The host window never followed: an editor larger or smaller than its window would be cut off.
    if (parentSize.has_value() && *parentSize == oldParentSize)
    {
        statusText = hostKeptText;
        if (! setEditorSizeGuarded (oldSize))
            return HostCheck::deleted;
    }
    return HostCheck::alive;
}

void EditorSize::persist()
{
    if (! isOnMessageThread() || ! restored || ! savePending || waitingForHost)
        return;

    const auto cur = currentSize();
    const bool isKitsOwn = expected.has_value() && *expected == cur;

    // A size that fails this test is not written but still counts as dealt with: the flags below
    // are cleared and the fast polling ends.
    if (! isKitsOwn && constrain (cur) == cur && cur != lastSaved)
    {
        if (! settings.setEditorSize (key, cur.width, cur.height))
        {
            // Still pending; the timer tries again after saveRetryMs, not on every tick.
            saveFailed = true;
            updateTimer();
            return;
        }
        lastSaved = cur;
    }

    saveFailed = false;
    savePending = false;
    updateTimer();
}

void EditorSize::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! restored || applying)
        return;

    // During a negotiation the event is left to checkHost, which compares the sizes itself.
    if (wasResized && ! waitingForHost)
    {
        if (expected.has_value() && currentSize() == *expected)
        {
            // The echo of a size the kit applied itself.
            statusText = statusForExpected;
            savePending = false;
        }
        else
        {
            // Someone else chose this size. Forgetting the expected one means that a later return
            // to it counts as a choice too and can be saved.
            expected.reset();
            statusText = {};
            savePending = true;
        }
    }
    // Starting a running timer resets its countdown, so each further event while a save is pending
    // puts that save off again.
    updateTimer();
}

void EditorSize::timerCallback()
{
    if (checkHost (now()) == HostCheck::deleted)
        return;

    // A held button means the user is still dragging: the size is not final yet.
    const bool mouseDown = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();

    if (! mouseDown && ! waitingForHost)
    {
        persist();

        if (! waitingForHost)
        {
            const auto area = getFitArea();
            if (area != fitArea)
            {
                // Recorded even when empty, so an editor that was hidden sees a changed area when
                // it shows again and is fitted anew.
                fitArea = area;
                if (area.has_value())
                {
                    const auto cur = currentSize();
                    const auto [r, text] = fitTo (cur, area);
                    statusText = text;
                    // False means deleted, so the return must skip updateTimer.
                    if (r != cur && ! applySize (r, false))
                        return;
                }
            }
        }
    }

    updateTimer();
}

void EditorSize::updateTimer()
{
    if (destroying)
        return;

    // The order is a priority: a host wait blocks saving, and a pending save needs a shorter
    // interval than the watch on the display.
    if (waitingForHost)
        startTimer (hostPollMs);
    else if (savePending)
        startTimer (saveFailed ? saveRetryMs : savePollMs);
    else if (restored && hasNativeWindow())
        startTimer (displayPollMs);
    else
        stopTimer();
}

std::optional<EditorSize::Size> EditorSize::knownParentSize() const
{
    auto* parent = editor.getParentComponent();
    if (parent == nullptr)
        return std::nullopt;

    // The parent's area seen from the editor. An editor at 10, 0 sees it start at -10, 0, so it
    // does not fill the parent and gets no size to compare. A scale on the editor is divided out:
    // at 1.5, a parent of 1200 x 600 reads as 800 x 400.
    const auto area = editor.getLocalArea (parent, parent->getLocalBounds());
    if (area.getPosition() != juce::Point<int>() || area.isEmpty())
        return std::nullopt;
    return Size { area.getWidth(), area.getHeight() };
}

bool EditorSize::setEditorSizeGuarded (Size size)
{
    // The resize can make the host delete the editor and this object with it; the weak reference
    // tells before applying is written again.
    const juce::WeakReference<EditorSize> self (this);
    applying = true;
    editor.setBounds (editor.getX(), editor.getY(), size.width, size.height);
    if (self == nullptr)
        return false;
    applying = false;
    return true;
}

bool EditorSize::isOnMessageThread() const
{
    // Asks without creating, so a call from a wrong thread cannot bring a message manager into
    // being.
    const auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

bool EditorSize::hasNativeWindow() const
{
    return environment.hasNativeWindow ? environment.hasNativeWindow() : editor.getPeer() != nullptr;
}

bool EditorSize::isShowing() const
{
    return environment.isShowing ? environment.isShowing() : editor.isVisible() && editor.isShowing();
}

double EditorSize::now() const
{
    return environment.nowMs ? environment.nowMs() : juce::Time::getMillisecondCounterHiRes();
}
} // namespace plexa4::ui
