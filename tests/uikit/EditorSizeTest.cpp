/*
 * Drives the size keeper of a plug-in editor through fitting, restoring, saving and host
 * negotiation. A size travels from the settings file through restore() to the editor, and back to
 * the file on a timer tick, at once after applySize(), or in the destructor. Tests mostly call
 * timerCallback() themselves and move the fake clock, so they need not wait for real time. Results
 * are read from the editor, the keeper's status and poll interval, and the settings file itself.
 * The fixture gives each test a new editor and an empty settings folder, which table tests renew
 * by calling SetUp() again where cases would affect each other.
 */
#include "UikitTestSupport.h"
#include "support/DesktopWindow.h"
#include "uikit/EditorSize.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

using plexa4::test::pump;
using plexa4::ui::EditorSize;
using plexa4::ui::SharedSettings;
using plexa4::ui::detail::SharedSettingsFile;
using Size = EditorSize::Size;

namespace plexa4::ui
{
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace that
// encloses EditorSize. Failures then print sizes such as "992 x 606" instead of raw bytes.
void PrintTo (const EditorSize::Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
} // namespace plexa4::ui

namespace
{
// The keeper's pace, spelled out so that a changed interval shows: a host's answer is looked for every 100 ms,
// a resize is saved 300 ms after the last change, a failed save is tried again after 1000 ms, and the display
// is watched every 500 ms.
constexpr int hostPollMs = 100, savePauseMs = 300, saveRetryMs = 1000, displayPollMs = 500;

// The status texts, spelled out so that a changed word shows.
const char* const fitted = "Window fitted to this display";
const char* const tooSmall = "Minimum window size exceeds this display";
const char* const hostAdjusted = "Host adjusted the window size";
const char* const hostKept = "Host kept the current window size";

// Takes the path from the options of the settings class, so the tests look at the file the keeper
// writes.
juce::File settingsFile() { return SharedSettingsFile::makeOptions().getDefaultFile(); }

// The size another reader of the file would see.
std::optional<Size> sizeOnDisk()
{
    // Both sides must be present: a missing or unreadable file, or one with only a width, counts
    // as no saved size.
    std::optional<int> w, h;
    if (auto xml = juce::parseXML (settingsFile()))
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        {
            if (e->getStringAttribute ("name") == "editor.Pruma.width")
                w = e->getIntAttribute ("val");
            if (e->getStringAttribute ("name") == "editor.Pruma.height")
                h = e->getIntAttribute ("val");
        }
    if (w.has_value() && h.has_value())
        return Size { *w, *h };
    return std::nullopt;
}

void saveOnDisk (Size s)
{
    SharedSettings settings;
    // A failed ASSERT leaves only this helper; the calling test is marked failed but goes on.
    ASSERT_TRUE (settings.setEditorSize ("Pruma", s.width, s.height));
}

// The product editor's size rules, with the keeper as its member.
struct TestEditor : juce::AudioProcessorEditor
{
    explicit TestEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
    {
        setResizable (true, true);
        setResizeLimits (600, 367, 1152, 704);
        setSize (720, 440);
        getConstrainer()->setFixedAspectRatio (720.0 / 440.0);
    }

    Size size() const { return { getWidth(), getHeight() }; }

    // As a member it is built before the constructor body runs, so it already exists during the
    // setSize() there, and it is destroyed while the editor's base class is still whole.
    EditorSize editorSize { *this, "Pruma", 720, 440 };
};

// What the window system would say, under the test's control.
struct FakeScreen
{
    bool window = true, showing = true;
    std::optional<juce::Rectangle<int>> userArea = juce::Rectangle<int> (0, 0, 1920, 1080);
    // Stands still until a test adds to it, so a deadline passes only when the test says so.
    double nowMs = 10000.0;

    // The callbacks hold a pointer to this object, so it must outlive the keeper. They read the
    // fields at each call: a test can change the display afterwards without attaching again.
    void attach (EditorSize& keeper)
    {
        keeper.setEnvironment ({ [this] { return window; }, [this] { return showing; },
                                 [this] (juce::Rectangle<int>) { return userArea; }, [this] { return nowMs; } });
    }
};

// A mouse button held on the editor's corner for as long as it lives.
struct HeldButton
{
    // The modifiers are one static for the whole process. Copying is forbidden because the copy's
    // destructor would release the button while the first object still holds it.
    HeldButton() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    ~HeldButton() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
    HeldButton (const HeldButton&) = delete;
    HeldButton& operator= (const HeldButton&) = delete;
};

class EditorSizeTest : public ::testing::Test
{
protected:
    // The old editor goes first, because its keeper may still write a pending size on destruction;
    // only then is the folder emptied. The other way round, one case's size could turn up in the
    // next. The fields of the screen keep what the test set.
    void SetUp() override
    {
        editor.reset();
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        settingsFile().getParentDirectory().deleteRecursively();
        settingsFile().getParentDirectory().createDirectory();
        editor = std::make_unique<TestEditor> (processor);
        screen.attach (keeper());
    }
    void TearDown() override
    {
        // Destroyed before the folder is removed, so that a last save cannot bring the settings
        // file back.
        editor.reset();
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        auto folder = settingsFile().getParentDirectory();
        folder.deleteRecursively();
        folder.deleteFile();
    }

    EditorSize& keeper() { return editor->editorSize; }

    // A plain file where the settings folder should be: every save fails until it is mended.
    static void breakSettingsFolder()
    {
        const auto folder = settingsFile().getParentDirectory();
        ASSERT_TRUE (folder.deleteRecursively());
        ASSERT_TRUE (folder.replaceWithText ("in the way"));
    }
    static void mendSettingsFolder()
    {
        const auto folder = settingsFile().getParentDirectory();
        ASSERT_TRUE (folder.deleteFile());
        ASSERT_TRUE (folder.createDirectory());
    }

    // The order matters: members are destroyed in reverse, so the editor goes before the screen
    // its keeper calls and the processor it refers to.
    plexa4::test::TestProcessor processor;
    FakeScreen screen;
    std::unique_ptr<TestEditor> editor;
};

struct ShrinkCase
{
    const char* name;
    Size size, maximum, expected;
};

TEST_F (EditorSizeTest, ShrinkToFitGivesTheLargestAllowedSizeWithin)
{
    // The aspect ratio decides the second side: 1000 wide gives 1000 * 440 / 720 = 611.1, so 611
    // high, and 900 wide gives exactly 550. Where the room is below the minimum, the minimum is
    // returned although it does not fit.
    const ShrinkCase cases[] = {
        { "fits already", { 720, 440 }, { 2000, 2000 }, { 720, 440 } },
        { "over the limits, large room", { 2000, 1000 }, { 2000, 2000 }, { 1152, 704 } },
        // Clipping both sides gives 1145 x 700 by the aspect ratio, still too wide.
        { "too wide for the room", { 2000, 1000 }, { 1000, 700 }, { 1000, 611 } },
        // Clipping the height alone gives 1152 x 704 again by the aspect ratio; 819 / (720 / 440) rounds to 500.
        { "too tall for the room", { 1152, 704 }, { 1152, 500 }, { 819, 500 } },
        { "clips to the room's width", { 1152, 704 }, { 900, 1000 }, { 900, 550 } },
        // The smallest allowed size at 720 : 440 is 367 high, 600.5 wide.
        { "room below the minimum", { 1152, 704 }, { 500, 300 }, { 601, 367 } },
        { "no room at all", { 720, 440 }, { 1, 1 }, { 601, 367 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = keeper().shrinkToFit (c.size, c.maximum);
        EXPECT_EQ (r, c.expected);
        // The result must be stable under the constrainer, since a size it would change is not
        // saved, as a later test shows.
        EXPECT_EQ (keeper().constrain (r), r) << "the result must be a size the constrainer keeps";
    }
    EXPECT_EQ (keeper().constrain ({ 0, 0 }), (Size { 601, 367 }));
    // The height governs here: it is cut to 704, and 704 * 720 / 440 = 1152 gives the width
    // whatever was asked for.
    EXPECT_EQ (keeper().constrain ({ -5, 100000 }), (Size { 1152, 704 }));
}

struct FitCase
{
    const char* name;
    std::optional<juce::Rectangle<int>> userArea;
    bool showing;
    // Empty means that there is nothing to fit to, which differs from a very small area: that one
    // still gives 1 x 1.
    std::optional<Size> fitArea;
    Size expected;
    const char* status;
};

TEST_F (EditorSizeTest, FitToDisplayShrinksToTheUsableArea)
{
    // The margins take 32 off the width and 64 off the height: 1920 x 1080 leaves 1888 x 1016, and
    // 500 x 300 leaves 468 x 236. A display of 20 x 40 would go negative and is held at 1 x 1. The
    // status depends on the outcome: 992 x 606 fits its area, while 601 x 367 is larger than 468 x
    // 236 and so reports the display as too small.
    const FitCase cases[] = {
        { "large display", juce::Rectangle<int> (0, 0, 1920, 1080), true, Size { 1888, 1016 }, { 1152, 704 }, "" },
        // 1024 x 768 less the margins leaves 992 x 704.
        { "smaller display", juce::Rectangle<int> (1920, 0, 1024, 768), true, Size { 992, 704 }, { 992, 606 }, fitted },
        { "below the minimum", juce::Rectangle<int> (0, 0, 500, 300), true, Size { 468, 236 }, { 601, 367 }, tooSmall },
        { "tiny display", juce::Rectangle<int> (0, 0, 20, 40), true, Size { 1, 1 }, { 601, 367 }, tooSmall },
        { "no display known", std::nullopt, true, std::nullopt, { 1152, 704 }, "" },
        { "minimised window", juce::Rectangle<int> (0, 0, 1024, 768), false, std::nullopt, { 1152, 704 }, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        screen.userArea = c.userArea;
        screen.showing = c.showing;
        EXPECT_EQ (keeper().getFitArea(), c.fitArea);
        const auto [r, text] = keeper().fitToDisplay ({ 1152, 704 });
        EXPECT_EQ (r, c.expected);
        EXPECT_EQ (text, c.status);
    }
}

TEST_F (EditorSizeTest, FitAreaIsInTheEditorsOwnPixelsUnderAHostScale)
{
    juce::Component host;
    host.setTransform (juce::AffineTransform::scale (2.0f));
    host.addAndMakeVisible (*editor);

    // The usable 1888 x 1016 is halved by the host's scale of 2. Without that step the editor
    // would be fitted to twice the room it has.
    EXPECT_EQ (keeper().getFitArea(), (Size { 944, 508 }));
    const auto [r, text] = keeper().fitToDisplay ({ 1152, 704 });
    // 832 is the greatest width whose height still rounds to 508: 832 * 440 / 720 = 508.4, while
    // 833 gives 509.1.
    EXPECT_EQ (r, (Size { 832, 508 }));
    EXPECT_EQ (text, "Window fitted to this display");
    host.removeChildComponent (editor.get());
}

struct RestoreCase
{
    const char* name;
    // Saved is what the settings file holds beforehand, preferred is what the plug-in state asks
    // for; preferred wins when both are present.
    std::optional<Size> saved, preferred;
    juce::Rectangle<int> display;
    Size expected;
    const char* status;
};

// Restoring may change the size twice: 2000 x 1000 is first cut to the limits, 1152 x 704, and
// then to the display, 992 x 606. The file must keep 2000 x 1000 all the same, so that a visit to
// a small display does not lose the user's choice.
TEST_F (EditorSizeTest, RestoreFitsTheSavedOrPreferredSizeWithoutSavingIt)
{
    const auto large = juce::Rectangle<int> (0, 0, 1920, 1080);
    const RestoreCase cases[] = {
        { "nothing saved", std::nullopt, std::nullopt, large, { 720, 440 }, "" },
        { "saved size", Size { 900, 550 }, std::nullopt, large, { 900, 550 }, "" },
        { "saved beyond the limits", Size { 2000, 1000 }, std::nullopt, large, { 1152, 704 }, "" },
        { "saved, smaller display", Size { 2000, 1000 }, std::nullopt, { 0, 0, 1024, 768 }, { 992, 606 }, fitted },
        { "display too small", Size { 900, 550 }, std::nullopt, { 0, 0, 500, 300 }, { 601, 367 }, tooSmall },
        { "the plug-in state wins", Size { 1000, 611 }, Size { 800, 489 }, large, { 800, 489 }, "" },
        { "the plug-in state, fitted", std::nullopt, Size { 1152, 704 }, { 0, 0, 1024, 768 }, { 992, 606 }, fitted },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starts each case with an empty folder and a new editor; otherwise the size saved by the
        // case before would be restored in this one.
        SetUp();
        if (c.saved.has_value())
            saveOnDisk (*c.saved);
        screen.userArea = c.display;

        keeper().restore (c.preferred);
        EXPECT_EQ (editor->size(), c.expected);
        EXPECT_EQ (keeper().status(), c.status);

        // Gives a save that was wrongly left pending its chance to happen before the file is
        // checked.
        for (int tick = 0; tick < 3; ++tick)
            keeper().timerCallback();
        EXPECT_EQ (sizeOnDisk(), c.saved) << "the kit's own size is never written back";
        EXPECT_EQ (keeper().getPollIntervalMs(), displayPollMs);
    }
}

TEST_F (EditorSizeTest, RestoreBeforeTheWindowExistsFitsOnTheFirstTickWithADisplay)
{
    saveOnDisk ({ 1152, 704 });
    screen.window = false;
    screen.userArea = juce::Rectangle<int> (0, 0, 1024, 768);

    // With no window there is no display to ask, so the size is only held to the limits for now
    // and the fit is left for a later tick.
    keeper().restore (std::nullopt);
    EXPECT_EQ (editor->size(), (Size { 1152, 704 }));
    EXPECT_EQ (keeper().getPollIntervalMs(), 0) << "no window: nothing to poll";

    screen.window = true;
    // JUCE reports visibility only when it changes, so the editor is hidden first to make the next
    // call a real change.
    editor->setVisible (false); // the wrapper shows the editor: the keeper starts polling
    editor->setVisible (true);
    EXPECT_EQ (keeper().getPollIntervalMs(), displayPollMs);

    keeper().timerCallback();
    EXPECT_EQ (editor->size(), (Size { 992, 606 }));
    EXPECT_EQ (keeper().status(), "Window fitted to this display");
    EXPECT_EQ (sizeOnDisk(), (Size { 1152, 704 })) << "the refit is the kit's own, not the user's";

    // Moved to a larger display: the size is kept, and nothing is left to report.
    screen.userArea = juce::Rectangle<int> (0, 0, 2560, 1440);
    // The earlier fit is not undone: growing back to 1152 x 704 would resize the window without
    // the user asking.
    keeper().timerCallback();
    EXPECT_EQ (editor->size(), (Size { 992, 606 }));
    EXPECT_EQ (keeper().status(), "");
}

TEST_F (EditorSizeTest, UserResizeIsSavedOnceAfterTheButtonIsReleased)
{
    keeper().restore (std::nullopt);
    {
        const HeldButton held;
        // A size the keeper did not set itself counts as the user's. The second change replaces
        // the first, so 850 x 519 must never reach the file.
        editor->setSize (850, 519);
        editor->setSize (900, 550);
        EXPECT_EQ (keeper().getPollIntervalMs(), savePauseMs);
        // Each call stands for one elapsed interval; while the button is down the save is put off,
        // not dropped.
        for (int tick = 0; tick < 5; ++tick)
            keeper().timerCallback();
        EXPECT_EQ (sizeOnDisk(), std::nullopt) << "nothing is saved while the corner is held";
    }

    keeper().timerCallback();
    EXPECT_EQ (sizeOnDisk(), (Size { 900, 550 }));
    EXPECT_EQ (keeper().getPollIntervalMs(), displayPollMs);

    // Once saved, later ticks write nothing more (the file would come back).
    ASSERT_TRUE (settingsFile().deleteFile());
    for (int tick = 0; tick < 5; ++tick)
        keeper().timerCallback();
    EXPECT_FALSE (settingsFile().exists());
}

// A size is worth saving only if restoring it would give the same size again. At 1000 wide the
// aspect ratio asks for a height of 611, so 1000 x 400 is dropped. The display pace afterwards
// tells a dropped save from a failed one, which would leave the retry pace.
TEST_F (EditorSizeTest, SizesTheConstrainerWouldChangeAreNotSaved)
{
    keeper().restore (std::nullopt);

    // A host that forces a size off the aspect ratio.
    editor->setSize (1000, 400);
    keeper().timerCallback();
    EXPECT_EQ (sizeOnDisk(), std::nullopt);
    EXPECT_EQ (keeper().getPollIntervalMs(), displayPollMs) << "the save is done with, not retried";

    // Back to the size already saved (the base size): nothing new to write.
    editor->setSize (720, 440);
    keeper().timerCallback();
    EXPECT_EQ (sizeOnDisk(), std::nullopt);
}

// The one case that leaves the ticks to the real timer. The fake clock does not move here, so the
// pause before the save comes from the timer's interval alone. The message loop has to be pumped
// because JUCE delivers timer callbacks through it.
TEST_F (EditorSizeTest, RunningTimerSavesAUserResize)
{
    keeper().restore (std::nullopt);
    editor->setSize (900, 550);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (! sizeOnDisk().has_value() && juce::Time::getMillisecondCounterHiRes() - start < 5000)
        pump (20);
    EXPECT_EQ (sizeOnDisk(), (Size { 900, 550 }));
}

TEST_F (EditorSizeTest, SizeChosenInTheUiIsSavedAtOnce)
{
    keeper().restore (std::nullopt);
    // No tick follows: the size must be in the file when the call returns, without the pause a
    // dragged corner gets.
    ASSERT_TRUE (keeper().applySize ({ 1000, 611 }, true));
    EXPECT_EQ (editor->size(), (Size { 1000, 611 }));
    EXPECT_EQ (sizeOnDisk(), (Size { 1000, 611 }));
}

// The pending size survives each failure, and only the pace changes: 300 ms for the first try,
// 1000 ms while saving fails, and 500 ms once the file is written. Retrying at the quick pace
// would hit a broken disk several times a second.
TEST_F (EditorSizeTest, FailedSaveIsRetriedEverySecondNotEveryTick)
{
    keeper().restore (std::nullopt);
    breakSettingsFolder();

    editor->setSize (900, 550);
    EXPECT_EQ (keeper().getPollIntervalMs(), savePauseMs);
    keeper().timerCallback();
    EXPECT_EQ (keeper().getPollIntervalMs(), saveRetryMs) << "a failed save waits before the next try";
    keeper().timerCallback();
    EXPECT_EQ (keeper().getPollIntervalMs(), saveRetryMs) << "and keeps waiting while it fails";

    mendSettingsFolder();
    keeper().timerCallback();
    EXPECT_EQ (sizeOnDisk(), (Size { 900, 550 }));
    EXPECT_EQ (keeper().getPollIntervalMs(), displayPollMs);

    // After a success a new change is saved at the quick pace again.
    editor->setSize (1000, 611);
    EXPECT_EQ (keeper().getPollIntervalMs(), savePauseMs);
}

TEST_F (EditorSizeTest, DestructorSavesAPendingSize)
{
    keeper().restore (std::nullopt);
    {
        // The button is up again before the editor goes, and no tick runs in between, so only the
        // destructor can write the size.
        const HeldButton held;
        editor->setSize (900, 550);
    }
    editor.reset();
    EXPECT_EQ (sizeOnDisk(), (Size { 900, 550 }));
}

// The editor shows 992 x 606 while the file holds 1152 x 704. A destructor that compared only
// these two would overwrite the user's size with the fitted one.
TEST_F (EditorSizeTest, DestructorWritesNothingForTheKitsOwnSize)
{
    saveOnDisk ({ 1152, 704 });
    screen.userArea = juce::Rectangle<int> (0, 0, 1024, 768);
    keeper().restore (std::nullopt);
    ASSERT_EQ (editor->size(), (Size { 992, 606 }));

    editor.reset();
    EXPECT_EQ (sizeOnDisk(), (Size { 1152, 704 }));
}

// The folder breaks after the resize, so the save is already pending when the destructor tries it.
// It is mended only once the editor is gone, which shows that nothing tries again later.
TEST_F (EditorSizeTest, DestructorDropsASaveThatFails)
{
    keeper().restore (std::nullopt);
    editor->setSize (900, 550);
    breakSettingsFolder();
    editor.reset();
    mendSettingsFolder();
    EXPECT_EQ (sizeOnDisk(), std::nullopt);
}

// A host window holding the editor at its origin, answering the editor's size changes its own way.
struct FakeHost : juce::Component
{
    enum class Answer
    {
        follows,
        adjusts,
        refuses,
        ignores,
        deletesEditor
    };

    explicit FakeHost (Answer a) : answer (a) { setSize (720, 440); }

    // JUCE calls this from within the editor's own resize, so the host's answer is already in
    // place when the resize returns to the keeper. That is how a real host answers synchronously.
    void childBoundsChanged (juce::Component* child) override
    {
        // The answer itself may resize the child and come back here; such a nested call is the
        // host's own doing and gets no answer.
        if (answering)
            return;
        const juce::ScopedValueSetter<bool> inAnswer (answering, true);
        switch (answer)
        {
            case Answer::follows:
                setSize (child->getWidth(), child->getHeight());
                break;
            case Answer::adjusts:
                setSize (800, 489);
                child->setBounds (0, 0, 800, 489);
                break;
            case Answer::refuses:
                child->setBounds (getLocalBounds());
                break;
            // Leaves the editor larger than the host window, which is how the keeper can tell that
            // no answer has come.
            case Answer::ignores:
                break;
            case Answer::deletesEditor:
                // The child may be destroyed by this call, so nothing after it may use the
                // pointer.
                if (onDelete)
                    onDelete();
                break;
        }
    }

    Answer answer;
    bool answering = false;
    std::function<void()> onDelete;
};

struct HostCase
{
    const char* name;
    FakeHost::Answer answer;
    Size editorAfter, hostAfter;
    // Empty means that the request must leave no size in the file.
    std::optional<Size> saved;
    const char* status;
};

TEST_F (EditorSizeTest, HostNegotiationOfAChosenSize)
{
    using Answer = FakeHost::Answer;
    const HostCase cases[] = {
        { "host follows", Answer::follows, { 900, 550 }, { 900, 550 }, Size { 900, 550 }, "" },
        { "host adjusts", Answer::adjusts, { 800, 489 }, { 800, 489 }, Size { 800, 489 }, hostAdjusted },
        { "host refuses", Answer::refuses, { 720, 440 }, { 720, 440 }, std::nullopt, hostKept },
        { "host ignores", Answer::ignores, { 720, 440 }, { 720, 440 }, std::nullopt, hostKept },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        FakeHost host (c.answer);
        // The editor joins the host before restore(), and both are 720 x 440, so the request below
        // is the first change the host has to answer.
        host.addAndMakeVisible (*editor);
        keeper().restore (std::nullopt);
        ASSERT_EQ (editor->size(), (Size { 720, 440 }));

        // True even when the host refuses: the outcome is told by the status, and false is what
        // the deleted editor below gets.
        ASSERT_TRUE (keeper().applySize ({ 900, 550 }, true));

        // Only silence needs the clock; the other answers arrive inside applySize(). After 900 ms
        // the request still stands, and at 1050 ms it has expired, so the editor returns to 720 x
        // 440.
        if (c.answer == Answer::ignores)
        {
            EXPECT_EQ (keeper().getPollIntervalMs(), hostPollMs);
            screen.nowMs += 900.0;
            keeper().timerCallback();
            EXPECT_EQ (editor->size(), (Size { 900, 550 })) << "the host still has time to answer";
            EXPECT_EQ (sizeOnDisk(), std::nullopt) << "nothing is saved before the host answered";
            screen.nowMs += 150.0;
            keeper().timerCallback();
        }

        EXPECT_EQ (editor->size(), c.editorAfter);
        EXPECT_EQ ((Size { host.getWidth(), host.getHeight() }), c.hostAfter);
        EXPECT_EQ (sizeOnDisk(), c.saved);
        EXPECT_EQ (keeper().status(), c.status);
        EXPECT_EQ (keeper().getPollIntervalMs(), displayPollMs);

        host.removeChildComponent (editor.get());
    }
}

// The size to fall back on is the 720 x 440 from before the first request. Taking the editor's
// size at the second request would fall back to 900 x 550, which the host never accepted.
TEST_F (EditorSizeTest, SecondRequestWhileTheHostIsSilentIsJudgedAgainstTheFirstsStart)
{
    FakeHost host (FakeHost::Answer::ignores);
    host.addAndMakeVisible (*editor);
    keeper().restore (std::nullopt);

    ASSERT_TRUE (keeper().applySize ({ 900, 550 }, true));
    screen.nowMs += 500.0;
    ASSERT_TRUE (keeper().applySize ({ 1000, 611 }, true));
    EXPECT_EQ (keeper().getPollIntervalMs(), hostPollMs) << "the editor no longer fills the host window";

    // The deadline is the second request's.
    screen.nowMs += 900.0;
    // By now 1400 ms have passed since the first request but only 900 since the second; a deadline
    // kept from the first would already have undone the size.
    keeper().timerCallback();
    EXPECT_EQ (editor->size(), (Size { 1000, 611 }));
    screen.nowMs += 150.0;
    keeper().timerCallback();
    EXPECT_EQ (editor->size(), (Size { 720, 440 }));
    EXPECT_EQ (keeper().status(), "Host kept the current window size");
    EXPECT_EQ (sizeOnDisk(), std::nullopt);
    host.removeChildComponent (editor.get());
}

TEST_F (EditorSizeTest, HostThatDeletesTheEditorDuringTheResize)
{
    FakeHost host (FakeHost::Answer::deletesEditor);
    host.addAndMakeVisible (*editor);
    keeper().restore (std::nullopt);

    // Destroys the keeper while its applySize() is still running, so that call must notice and
    // touch no member afterwards. False tells the caller that the editor is gone; keeper() may not
    // be used from here on.
    host.onDelete = [this] { editor.reset(); };
    EXPECT_FALSE (keeper().applySize ({ 900, 550 }, true));
    EXPECT_EQ (editor, nullptr);
}

TEST_F (EditorSizeTest, RealWindowWithTheSystemsDisplays)
{
    // The real window system: JUCE may know no display on a bare virtual server, which must mean
    // "no fit" rather than a crash.
    keeper().setEnvironment ({});
    saveOnDisk ({ 2000, 1000 });
    // Made before restore(), so that the keeper has a window to ask about its display, and
    // destroyed before the editor it refers to, which belongs to the fixture.
    const pruma::test::DesktopWindow window (*editor);
    keeper().restore (std::nullopt);

    // The display decides which branch runs. With an area the size must fit or be reported as too
    // large; without one, 2000 x 1000 is only cut to the limits.
    const auto area = keeper().getFitArea();
    if (area.has_value())
        EXPECT_TRUE (editor->size().fitsWithin (*area)
                     || keeper().status() == "Minimum window size exceeds this display");
    else
        EXPECT_EQ (editor->size(), (Size { 1152, 704 }));
    EXPECT_EQ (keeper().getPollIntervalMs(), displayPollMs);
}

TEST_F (EditorSizeTest, NoWindowMeansNoFitArea)
{
    keeper().setEnvironment ({});
    EXPECT_EQ (keeper().getFitArea(), std::nullopt);
    const auto [r, text] = keeper().fitToDisplay ({ 2000, 1000 });
    // Comes back untouched, not even cut to 1152 x 704: without an area the fit leaves the limits
    // to its caller, and restore() applies them itself.
    EXPECT_EQ (r, (Size { 2000, 1000 }));
    EXPECT_EQ (text, "");
}
} // namespace
