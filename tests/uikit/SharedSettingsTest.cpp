/*
 * Checks that settings handles in one process share a single copy in memory, that writes reach the
 * XML file and merge with those of other processes, and that a failed write leaves memory as it
 * was. A separate child program plays the other process: it writes keys or holds the lock on
 * request. The fixture clears the settings folder around each test, and valueOnDisk parses the
 * file afresh, so memory and disk can be compared separately.
 */
#include "support/TestSupport.h"
#include "uikit/SharedSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

using plexa4::ui::SharedSettings;
using plexa4::ui::detail::SharedSettingsFile;

namespace
{
juce::File settingsFile() { return SharedSettingsFile::makeOptions().getDefaultFile(); }

// What another reader of the file would see, independent of any in-memory copy.
std::optional<juce::String> valueOnDisk (const juce::String& key)
{
    // A missing file, unparseable XML and an absent key all end as nullopt; callers cannot tell
    // them apart.
    if (auto xml = juce::parseXML (settingsFile()))
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            if (e->getStringAttribute ("name") == key)
                return e->getStringAttribute ("val");
    return std::nullopt;
}

// Runs the child to its end, allowing up to 30 seconds after its output closes. exitCode is left
// alone if the child cannot start, so callers set it to -1 beforehand.
juce::String runChild (const juce::StringArray& args, int* exitCode = nullptr)
{
    juce::ChildProcess child;
    if (! child.start (args, juce::ChildProcess::wantStdOut))
    {
        ADD_FAILURE() << "could not start " << args.joinIntoString (" ");
        return {};
    }
    const auto output = child.readAllProcessOutput();
    EXPECT_TRUE (child.waitForProcessToFinish (30000));
    if (exitCode != nullptr)
        *exitCode = static_cast<int> (child.getExitCode());
    return output;
}

juce::StringArray childArgs (juce::StringArray rest)
{
    rest.insert (0, PLEXA4_SETTINGS_CHILD);
    return rest;
}

class SharedSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Deletes the whole settings folder, so the tests must run with the sandbox's home and not
        // a user's own.
        settingsFile().getParentDirectory().deleteRecursively();
        settingsFile().getParentDirectory().createDirectory();
    }
    void TearDown() override
    {
        const auto folder = settingsFile().getParentDirectory();
        // One test leaves a plain file where the folder belongs.
        if (! folder.isDirectory())
            folder.deleteFile();
        folder.deleteRecursively();
        // JUCE leaves its lock files behind; each run's sandbox makes a new name, so clear ours.
        plexa4::ui::detail::ProcessLock (SharedSettingsFile::processLockNameFor (settingsFile())).getLockFile().deleteRecursively();
    }
};
} // namespace

TEST_F (SharedSettingsTest, HandlesShareOneFileUntilTheLastGoesThenReRead)
{
    {
        // The inner scope ends all three handles; only then does the shared copy go away and the
        // next handle read the file.
        SharedSettings a;
        SharedSettings b;
        SharedSettings copy = a;
        EXPECT_EQ (&a.file(), &b.file());
        EXPECT_EQ (&a.file(), &copy.file());
        ASSERT_TRUE (a.setValue ("reduceVisualEffects", true));
        EXPECT_TRUE (b.getBool ("reduceVisualEffects", false));
    }

    // Changed behind the process's back while no handle is alive: the next handle must read it.
    int exitCode = -1;
    runChild (childArgs ({ "write", "fromOutside", "1" }), &exitCode);
    ASSERT_EQ (exitCode, 0);

    SharedSettings fresh;
    // The child's write command stores index i under the prefix followed by i, so a count of 1
    // gives fromOutside0 = 0. The default of -7 would mean that the key was not found.
    EXPECT_EQ (fresh.getInt ("fromOutside0", -7), 0);
    EXPECT_TRUE (fresh.getBool ("reduceVisualEffects", false));
}

TEST_F (SharedSettingsTest, DefaultsForAbsentKeysAndEditorSizeWrittenAsPair)
{
    SharedSettings settings;
    EXPECT_TRUE (settings.getBool ("showTooltips", true));
    EXPECT_EQ (settings.getTooltipsOffHintShown(), 0);
    EXPECT_EQ (settings.getString ("updates.Pruma.latest", "none"), "none");
    EXPECT_EQ (settings.getEditorSize ("Pruma", -1, -1), std::make_pair (-1, -1));

    ASSERT_TRUE (settings.setEditorSize ("Pruma", 900, 550));
    EXPECT_EQ (settings.getEditorSize ("Pruma", -1, -1), std::make_pair (900, 550));
    EXPECT_EQ (valueOnDisk ("editor.Pruma.width"), juce::String ("900"));
    EXPECT_EQ (valueOnDisk ("editor.Pruma.height"), juce::String ("550"));

    // Keys are case-sensitive.
    EXPECT_EQ (settings.getEditorSize ("pruma", 720, 440), std::make_pair (720, 440));
    EXPECT_TRUE (SharedSettingsFile::processLockNameFor (settingsFile()).startsWith ("TarnelUI-"));
}

TEST_F (SharedSettingsTest, EditorAndControllerKeysAreRefusedOffTheMessageThread)
{
    SharedSettings settings;
    juce::NamedValueSet mixed;
    mixed.set ("showTooltips", false);
    mixed.set ("editor.Pruma.width", 800);

    // Each result starts as the opposite of what is expected, so a call that left it unassigned
    // would fail the test.
    bool mixedFromWorker = true, controllerFromWorker = true, updatesFromWorker = false, reloadFromWorker = true;
    std::thread worker ([&] {
        mixedFromWorker = settings.setValues (mixed);
        controllerFromWorker = settings.setValue ("controller.Pruma.default", "cc 7");
        updatesFromWorker = settings.setValue ("updates.Pruma.latest", "1.2.0");
        reloadFromWorker = settings.reload();
    });
    worker.join();

    EXPECT_FALSE (mixedFromWorker);
    EXPECT_FALSE (controllerFromWorker);
    EXPECT_FALSE (reloadFromWorker);
    EXPECT_TRUE (updatesFromWorker);
    EXPECT_TRUE (settings.getBool ("showTooltips", true)) << "no key of a refused batch may be written";
    EXPECT_EQ (settings.getInt ("editor.Pruma.width", -1), -1);
    EXPECT_FALSE (valueOnDisk ("showTooltips").has_value());
    EXPECT_EQ (valueOnDisk ("updates.Pruma.latest"), juce::String ("1.2.0"));

    // The same batch succeeds from this thread, so it was the calling thread that made it fail
    // before.
    EXPECT_TRUE (settings.setValues (mixed));
    EXPECT_FALSE (settings.getBool ("showTooltips", true));
    EXPECT_EQ (settings.getInt ("editor.Pruma.width", -1), 800);
    EXPECT_TRUE (settings.reload());
}

TEST_F (SharedSettingsTest, AnotherProcessesWriteSurvivesOurStaleCopy)
{
    SharedSettings settings;
    ASSERT_TRUE (settings.setValue ("checkForUpdates", true));

    int exitCode = -1;
    runChild (childArgs ({ "set", "checkForUpdates", "0" }), &exitCode);
    ASSERT_EQ (exitCode, 0);
    EXPECT_TRUE (settings.getBool ("checkForUpdates", true)) << "reads never touch the disk";

    // Writing one key first picks up what is on disk, so checkForUpdates turns to 0 in memory and
    // the stale 1 is not written back.
    ASSERT_TRUE (settings.setValue ("showTooltips", false));
    EXPECT_FALSE (settings.getBool ("checkForUpdates", true));
    EXPECT_EQ (valueOnDisk ("checkForUpdates"), juce::String ("0"));
    EXPECT_EQ (valueOnDisk ("showTooltips"), juce::String ("0"));
}

TEST_F (SharedSettingsTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int count = 150;
    juce::ChildProcess child;
    // Started before the parent's loop so that the two can overlap. They use different key
    // prefixes, so a missing key means that one process overwrote the other's work.
    ASSERT_TRUE (child.start (childArgs ({ "write", "child", juce::String (count) })));

    SharedSettings settings;
    int failed = 0;
    int timedOut = 0;
    for (int i = 0; i < count; ++i)
    {
        // A write may time out while the other process holds the file; a caller retries.
        bool written = false;
        for (int attempt = 0; attempt < 50 && ! written; ++attempt)
        {
            written = settings.setValue ("parent" + juce::String (i), i);
            timedOut += written ? 0 : 1;
            // A failed write must leave memory as it was.
            if (! written)
            {
                EXPECT_EQ (settings.getInt ("parent" + juce::String (i), -1), -1);
            }
        }
        failed += written ? 0 : 1;
    }

    ASSERT_TRUE (child.waitForProcessToFinish (30000));
    EXPECT_EQ (child.getExitCode(), 0u);
    EXPECT_EQ (failed, 0) << timedOut << " time-outs";

    // The child may write after the parent's last write, so memory must be refreshed before it can
    // hold all 300 keys.
    ASSERT_TRUE (settings.reload());
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ (settings.getInt ("parent" + juce::String (i), -1), i);
        EXPECT_EQ (settings.getInt ("child" + juce::String (i), -1), i);
        EXPECT_TRUE (valueOnDisk ("child" + juce::String (i)).has_value());
        EXPECT_TRUE (valueOnDisk ("parent" + juce::String (i)).has_value());
    }
}

TEST_F (SharedSettingsTest, WritingTheHeldValueDoesNotTouchTheFile)
{
    SharedSettings settings;
    ASSERT_TRUE (settings.setValue ("showTooltips", false));
    // With the file gone, any save would create it again, which makes even an identical rewrite
    // visible.
    ASSERT_TRUE (settingsFile().deleteFile());

    EXPECT_TRUE (settings.setValue ("showTooltips", false));
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (SharedSettingsTest, BusyLockTimesOutAndChangesNothing)
{
    SharedSettings settings;
    ASSERT_TRUE (settings.setValue ("showTooltips", true));

    juce::ChildProcess holder;
    ASSERT_TRUE (holder.start (childArgs ({ "hold-lock", "3000" }), juce::ChildProcess::wantStdOut));
    char buffer[8] = {};
    // Blocks until the child has written "held", so the lock is taken before the timing starts.
    ASSERT_EQ (holder.readProcessOutput (buffer, 4), 4);
    ASSERT_EQ (juce::String (buffer, 4), "held");

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (settings.setValue ("showTooltips", false));
    const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_FALSE (settings.reload());

    // The call must wait for a while but give up by itself, as the holder is killed only further
    // down.
    EXPECT_GE (waited, 140.0);
    EXPECT_LT (waited, 2000.0);
    EXPECT_TRUE (settings.getBool ("showTooltips", false));
    EXPECT_EQ (valueOnDisk ("showTooltips"), juce::String ("1"));

    holder.kill();
    EXPECT_TRUE (settings.setValue ("showTooltips", false)) << "the lock is free again once the holder is gone";
}

TEST_F (SharedSettingsTest, LockFileThatCannotBeOpenedIsAFailedLock)
{
    SharedSettings settings;
    plexa4::ui::detail::ProcessLock probe (settings.file().getProcessLockName());
    const auto lockFile = probe.getLockFile();
    // A directory in place of the lock file makes opening it for writing fail, even for root.
    // probe uses the same lock name as the settings, so both meet the same obstacle.
    lockFile.deleteFile();
    ASSERT_TRUE (lockFile.createDirectory());

    EXPECT_FALSE (probe.enter (0));
    EXPECT_FALSE (settings.setValue ("showTooltips", false));
    EXPECT_FALSE (settings.reload());
    EXPECT_FALSE (valueOnDisk ("showTooltips").has_value());

    ASSERT_TRUE (lockFile.deleteRecursively());
    EXPECT_TRUE (settings.setValue ("showTooltips", false));
}

TEST_F (SharedSettingsTest, UnparseableFileIsMovedAsideAndWritesWorkAgain)
{
    // Cut off inside the VALUE tag. It holds showTooltips as 0, so getting the default of true
    // shows that nothing was taken from it.
    const juce::String garbage ("<PROPERTIES><VALUE name=\"showTooltips\" val=\"0\"");
    ASSERT_TRUE (settingsFile().replaceWithText (garbage));

    {
        SharedSettings settings;
        EXPECT_TRUE (settings.getBool ("showTooltips", true));
        ASSERT_TRUE (settings.setValue ("reduceVisualEffects", true));
        EXPECT_EQ (valueOnDisk ("reduceVisualEffects"), juce::String ("1"));

        // A second corruption later on keeps the first evidence too.
        ASSERT_TRUE (settingsFile().replaceWithText ("not xml at all"));
        ASSERT_TRUE (settings.reload());
        EXPECT_TRUE (settings.getBool ("reduceVisualEffects", false)) << "what memory held is kept";
        // This save writes what memory holds, so the key lost from disk returns together with the
        // new one.
        ASSERT_TRUE (settings.setValue ("showTooltips", false));
        EXPECT_EQ (valueOnDisk ("reduceVisualEffects"), juce::String ("1"));
    }

    const auto aside = settingsFile().getSiblingFile ("TarnelUI.settings.bad");
    ASSERT_TRUE (aside.existsAsFile());
    // The first bad file keeps its name and content; the second goes to another name that also
    // ends in .bad, hence the two files.
    EXPECT_EQ (aside.loadFileAsString(), garbage);
    const auto folder = settingsFile().getParentDirectory();
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.bad").size(), 2);
}

TEST_F (SharedSettingsTest, FailedSaveRestoresOnlyWhatTheBatchTouched)
{
    SharedSettings settings;
    ASSERT_TRUE (settings.setValue ("showTooltips", true));
    ASSERT_TRUE (settings.setValue ("checkForUpdates", false));

    // A plain file where the folder should be: the reload finds nothing, the save cannot write.
    const auto folder = settingsFile().getParentDirectory();
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    juce::NamedValueSet batch;
    batch.set ("showTooltips", false);
    batch.set ("tooltipsOffHintShown", 3);
    EXPECT_FALSE (settings.setValues (batch));

    // The defaults passed here differ from the values set earlier, so a key that was lost rather
    // than restored would show: showTooltips must return to true, not vanish.
    EXPECT_TRUE (settings.getBool ("showTooltips", false));
    EXPECT_EQ (settings.getInt ("tooltipsOffHintShown", -1), -1) << "a key the failed batch added must go";
    EXPECT_FALSE (settings.getBool ("checkForUpdates", true)) << "keys outside the batch stay";
}

TEST_F (SharedSettingsTest, ReadOnlyFolderIsReportedAsFailure)
{
    // Root writes anywhere, so the writer runs as an unprivileged user in a folder it cannot write.
    if (! juce::File ("/usr/bin/setpriv").existsAsFile() || ::geteuid() != 0)
        GTEST_SKIP() << "needs root and setpriv";

    // createTempFile only picks an unused name, so the directory is made next. The child gets this
    // folder as its home, apart from the fixture's.
    auto home = juce::File::createTempFile ("plexa4-ro");
    ASSERT_TRUE (home.createDirectory());
    const auto folder = home.getChildFile ("Tarnel Audio");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("TarnelUI.settings")
                     .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<PROPERTIES><VALUE name=\"showTooltips\" val=\"1\"/></PROPERTIES>\n"));
    ::chmod (home.getFullPathName().toRawUTF8(), 0755);
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    ::chmod (folder.getChildFile ("TarnelUI.settings").getFullPathName().toRawUTF8(), 0644);

    // The ids and groups are dropped before the child starts, so the folder's 0755 mode denies it
    // writing while it can still read the file.
    const auto output = runChild ({ "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                    PLEXA4_SETTINGS_CHILD, "--home", home.getFullPathName(),
                                    "set", "showTooltips", "0" });
    // The write reports failure, and the value the child reads is 1 both before and after it.
    EXPECT_EQ (output.trim(), "ok=0 before=1 after=1");
    EXPECT_TRUE (folder.getChildFile ("TarnelUI.settings").loadFileAsString().contains ("val=\"1\""));
    // The lock name is derived from the settings path, so this folder has its own lock file, which
    // TearDown would not remove.
    plexa4::ui::detail::ProcessLock (SharedSettingsFile::processLockNameFor (folder.getChildFile ("TarnelUI.settings")))
        .getLockFile()
        .deleteFile();
    home.deleteRecursively();
}
