/*
 * Checks the shared settings against a real file on disk, starting a second process wherever
 * locking or a stale copy matters. The tests share a fixture that empties the settings folder
 * before and after each run. They write through handles and compare up to three views: the
 * handle's memory, the XML parsed afresh from disk, and what a new handle reads. The braces around
 * handles matter, because a new handle re-reads the file only after the last earlier one is gone.
 * Child processes that hold a lock print a word first, so the parent tries its write only once the
 * lock is taken.
 */
#include "support/TestSupport.h"
#include "uikit/settings/SharedSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using plexa4::ui::SharedSettings;
using plexa4::ui::detail::SharedSettingsFile;

namespace
{
// Worked out anew on each call, so it follows the current XDG_CONFIG_HOME. A test that changes the
// variable must restore it before TearDown, which deletes the folder this path lies in.
juce::File settingsFile() { return SharedSettingsFile::makeOptions().getDefaultFile(); }

// What another reader of the file would see, independent of any in-memory copy.
std::optional<juce::String> valueOnDisk (const juce::String& key)
{
    // A missing file, an unparseable one and an absent name all end as nullopt. With a repeated
    // name the first entry wins, and an entry without a val attribute gives an empty string rather
    // than nullopt.
    if (auto xml = juce::parseXML (settingsFile()))
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            if (e->getStringAttribute ("name") == key)
                return e->getStringAttribute ("val");
    return std::nullopt;
}

// Runs a program to its end and returns what it printed. If the program cannot start, exitCode is
// left untouched, so callers set it to -1 first and then see a value that is not success.
juce::String runChild (const juce::StringArray& args, int* exitCode = nullptr)
{
    juce::ChildProcess child;
    if (! child.start (args, juce::ChildProcess::wantStdOut))
    {
        ADD_FAILURE() << "could not start " << args.joinIntoString (" ");
        return {};
    }
    // Reading comes before waiting: it drains the pipe until the child closes it, whereas a child
    // with much to print could block on a full pipe while we waited for it to end.
    const auto output = child.readAllProcessOutput();
    EXPECT_TRUE (child.waitForProcessToFinish (30000));
    if (exitCode != nullptr)
        *exitCode = static_cast<int> (child.getExitCode());
    return output;
}

// The list is taken by value, so the program's path goes in front of a private copy and the
// caller's list is unchanged.
juce::StringArray childArgs (juce::StringArray rest)
{
    rest.insert (0, PLEXA4_SETTINGS_CHILD);
    return rest;
}

class SharedSettingsTest : public ::testing::Test
{
protected:
    // The folder is removed and made again, so no key of an earlier test is left and a test can
    // plant its own file before the first handle exists.
    void SetUp() override
    {
        settingsFile().getParentDirectory().deleteRecursively();
        settingsFile().getParentDirectory().createDirectory();
    }
    void TearDown() override
    {
        const auto folder = settingsFile().getParentDirectory();
        // The failed-save test leaves a plain file where the folder belongs. That path has to be
        // free again before the next SetUp can create the folder.
        if (! folder.isDirectory())
            folder.deleteFile();
        folder.deleteRecursively();
        // JUCE leaves its lock files behind; each run's sandbox makes a new name, so clear ours.
        plexa4::ui::detail::ProcessLock (SharedSettingsFile::processLockNameFor (settingsFile()))
            .getLockFile()
            .deleteRecursively();
    }
};
} // namespace

TEST_F (SharedSettingsTest, HandlesShareOneFileUntilTheLastGoesThenReRead)
{
    {
        // Equal addresses show that handles made separately and by copying refer to one object,
        // which is why b sees a's write without a reload.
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
    // A count of 1 writes the single key fromOutside0 with the value 0. The default of -7 below
    // keeps a stored 0 apart from an absent key.
    runChild (childArgs ({ "write", "fromOutside", "1" }), &exitCode);
    ASSERT_EQ (exitCode, 0);

    SharedSettings fresh;
    EXPECT_EQ (fresh.getInt ("fromOutside0", -7), 0);
    // The child's write also had to keep the key already in the file, not replace the file with
    // its own key alone.
    EXPECT_TRUE (fresh.getBool ("reduceVisualEffects", false));
}

TEST_F (SharedSettingsTest, DefaultsForAbsentKeysAndEditorSizeWrittenAsPair)
{
    SharedSettings settings;
    EXPECT_TRUE (settings.getBool ("showTooltips", true));
    EXPECT_EQ (settings.getTooltipsOffHintShown(), 0);
    EXPECT_EQ (settings.getString ("updates.Pruma.latest", "none"), "none");
    // The caller's defaults come back when nothing is stored, so -1 here means that neither width
    // nor height has been written.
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
    // One key without a thread restriction travels with an editor key, to show that the batch is
    // accepted or refused as a whole.
    mixed.set ("showTooltips", false);
    mixed.set ("editor.Pruma.width", 800);

    // Each flag starts as the opposite of the result expected from the worker, so an assignment
    // that did not happen would fail the test.
    bool mixedFromWorker = true, controllerFromWorker = true, updatesFromWorker = false, reloadFromWorker = true;
    std::thread worker (
        [&]
        {
            mixedFromWorker = settings.setValues (mixed);
            controllerFromWorker = settings.setValue ("controller.Pruma.default", "cc 7");
            updatesFromWorker = settings.setValue ("updates.Pruma.latest", "1.2.0");
            reloadFromWorker = settings.reload();
        });
    // The flags are plain bools, so they may be read only after the join, which orders the
    // worker's writes before the checks.
    worker.join();

    EXPECT_FALSE (mixedFromWorker);
    EXPECT_FALSE (controllerFromWorker);
    EXPECT_FALSE (reloadFromWorker);
    EXPECT_TRUE (updatesFromWorker);
    EXPECT_TRUE (settings.getBool ("showTooltips", true)) << "no key of a refused batch may be written";
    EXPECT_EQ (settings.getInt ("editor.Pruma.width", -1), -1);
    EXPECT_FALSE (valueOnDisk ("showTooltips").has_value());
    EXPECT_EQ (valueOnDisk ("updates.Pruma.latest"), juce::String ("1.2.0"));

    // The same batch succeeds on the test's own thread, so the refusal above came from the thread
    // and not from the contents.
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

    // Writing an unrelated key has to take in the file's current contents before saving. Saving
    // the stale copy would put checkForUpdates back to 1 and lose the child's 0.
    ASSERT_TRUE (settings.setValue ("showTooltips", false));
    EXPECT_FALSE (settings.getBool ("checkForUpdates", true));
    EXPECT_EQ (valueOnDisk ("checkForUpdates"), juce::String ("0"));
    EXPECT_EQ (valueOnDisk ("showTooltips"), juce::String ("0"));
}

TEST_F (SharedSettingsTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // The two processes use separate prefixes, child0 to child149 and parent0 to parent149, so a
    // key missing at the end is a lost write and not an overwritten one.
    constexpr int count = 150;
    juce::ChildProcess child;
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
            // Counts failed attempts only for the message below; time-outs are allowed as long as
            // one of the 50 attempts succeeds.
            timedOut += written ? 0 : 1;
            // A failed write must leave memory as it was.
            if (! written)
            {
                // This key has not been written before, so after a failed attempt the default must
                // come back. A value of i here would mean memory is ahead of the file.
                EXPECT_EQ (settings.getInt ("parent" + juce::String (i), -1), -1);
            }
        }
        failed += written ? 0 : 1;
    }

    ASSERT_TRUE (child.waitForProcessToFinish (30000));
    EXPECT_EQ (child.getExitCode(), 0u);
    EXPECT_EQ (failed, 0) << timedOut << " time-outs";

    // The child may have written after our last write, and reads do not go to the disk, so its
    // final keys reach memory only through a reload.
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
    // The missing file is the probe: a save would create it again, so its absence after the second
    // write shows that the disk was left alone.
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
    // Blocks until the child has printed its four letters, which it flushes only after entering
    // the lock. Without this the write below could run before the lock is taken.
    ASSERT_EQ (holder.readProcessOutput (buffer, 4), 4);
    ASSERT_EQ (juce::String (buffer, 4), "held");

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (settings.setValue ("showTooltips", false));
    const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_FALSE (settings.reload());

    // The lower bound shows that the write waited for the lock instead of giving up at once. The
    // upper bound lies below the 3000 ms of the holder, so the write gave up while the lock was
    // still held.
    EXPECT_GE (waited, 140.0);
    EXPECT_LT (waited, 2000.0);
    EXPECT_TRUE (settings.getBool ("showTooltips", false));
    EXPECT_EQ (valueOnDisk ("showTooltips"), juce::String ("1"));

    // Killed in its sleep, the holder does not reach its own lock.exit(); the lock has to come
    // free through the end of the process.
    holder.kill();
    EXPECT_TRUE (settings.setValue ("showTooltips", false)) << "the lock is free again once the holder is gone";
}

TEST_F (SharedSettingsTest, LockFileThatCannotBeOpenedIsAFailedLock)
{
    SharedSettings settings;
    plexa4::ui::detail::ProcessLock probe (settings.file().getProcessLockName());
    const auto lockFile = probe.getLockFile();
    lockFile.deleteFile();
    // A folder under the lock file's name cannot be opened for writing, even by root, which makes
    // the failure certain without touching permissions.
    ASSERT_TRUE (lockFile.createDirectory());

    // With a time-out of 0 there is no waiting: a lock whose file cannot be opened must count as
    // not held.
    EXPECT_FALSE (probe.enter (0));
    EXPECT_FALSE (settings.setValue ("showTooltips", false));
    EXPECT_FALSE (settings.reload());
    EXPECT_FALSE (valueOnDisk ("showTooltips").has_value());

    ASSERT_TRUE (lockFile.deleteRecursively());
    EXPECT_TRUE (settings.setValue ("showTooltips", false));
}

TEST_F (SharedSettingsTest, UnparseableFileIsMovedAsideAndWritesWorkAgain)
{
    // The text breaks off inside a tag. It names showTooltips with 0, so reading the default true
    // below shows that nothing was salvaged from the fragment.
    const juce::String garbage ("<PROPERTIES><VALUE name=\"showTooltips\" val=\"0\"");
    ASSERT_TRUE (settingsFile().replaceWithText (garbage));

    {
        SharedSettings settings;
        EXPECT_TRUE (settings.getBool ("showTooltips", true));
        ASSERT_TRUE (settings.setValue ("reduceVisualEffects", true));
        EXPECT_EQ (valueOnDisk ("reduceVisualEffects"), juce::String ("1"));

        // A second corruption later on replaces the evidence instead of adding to it.
        ASSERT_TRUE (settingsFile().replaceWithText ("not xml at all"));
        // Reload reports success although the file is damaged: the file is moved aside and memory
        // stays as it was.
        ASSERT_TRUE (settings.reload());
        EXPECT_TRUE (settings.getBool ("reduceVisualEffects", false)) << "what memory held is kept";
        // A save writes all that memory holds, not just the changed key, which is how
        // reduceVisualEffects gets back on disk.
        ASSERT_TRUE (settings.setValue ("showTooltips", false));
        EXPECT_EQ (valueOnDisk ("reduceVisualEffects"), juce::String ("1"));
    }

    const auto aside = settingsFile().getSiblingFile ("TarnelUI.settings.bad");
    ASSERT_TRUE (aside.existsAsFile());
    EXPECT_EQ (aside.loadFileAsString(), "not xml at all");
    const auto folder = settingsFile().getParentDirectory();
    // The trailing wildcard would also match numbered copies such as .bad2, so a count of 1 means
    // that evidence does not pile up.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles | juce::File::findDirectories, false, "*.bad*").size(), 1);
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

    // One key already has a value and the other is new, so undoing the batch takes two different
    // steps: put true back for the first and remove the second.
    juce::NamedValueSet batch;
    batch.set ("showTooltips", false);
    batch.set ("tooltipsOffHintShown", 3);
    EXPECT_FALSE (settings.setValues (batch));

    EXPECT_TRUE (settings.getBool ("showTooltips", false));
    EXPECT_EQ (settings.getInt ("tooltipsOffHintShown", -1), -1) << "a key the failed batch added must go";
    EXPECT_FALSE (settings.getBool ("checkForUpdates", true)) << "keys outside the batch stay";
}

TEST_F (SharedSettingsTest, ReadOnlyFolderIsReportedAsFailure)
{
    // Root writes anywhere, so the writer runs as an unprivileged user in a folder it cannot write.
    if (! juce::File ("/usr/bin/setpriv").existsAsFile() || ::geteuid() != 0)
        GTEST_SKIP() << "needs root and setpriv";

    // The child gets a home of its own through --home, which also drops XDG_CONFIG_HOME, so the
    // settings file of this process is not involved.
    auto home = juce::File::createTempFile ("plexa4-ro");
    ASSERT_TRUE (home.createDirectory());
    const auto folder = home.getChildFile (".config/Tarnel Audio");
    ASSERT_TRUE (folder.createDirectory());
    ::chmod (home.getChildFile (".config").getFullPathName().toRawUTF8(), 0755);
    ASSERT_TRUE (folder.getChildFile ("TarnelUI.settings")
                     .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<PROPERTIES><VALUE name=\"showTooltips\" val=\"1\"/></PROPERTIES>\n"));
    ::chmod (home.getFullPathName().toRawUTF8(), 0755);
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    ::chmod (folder.getChildFile ("TarnelUI.settings").getFullPathName().toRawUTF8(), 0644);

    // setpriv changes the user and group ids and then runs the child. With modes 0755 and 0644,
    // that user can reach and read the root-owned file but cannot change it or add files beside
    // it.
    const auto output =
        runChild ({ "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", PLEXA4_SETTINGS_CHILD,
                    "--home", home.getFullPathName(), "set", "showTooltips", "0" });
    // before=1 shows that the file was read, since a failed read would print absent. after=1 shows
    // that the refused write left the child's memory unchanged.
    EXPECT_EQ (output.trim(), "ok=0 before=1 after=1");
    EXPECT_TRUE (folder.getChildFile ("TarnelUI.settings").loadFileAsString().contains ("val=\"1\""));
    // The lock's name depends on the file's path, so TearDown, which clears the lock of the
    // sandbox file, does not cover this one.
    plexa4::ui::detail::ProcessLock (SharedSettingsFile::processLockNameFor (folder.getChildFile ("TarnelUI.settings")))
        .getLockFile()
        .deleteFile();
    home.deleteRecursively();
}

namespace
{
// Writes the bytes exactly as given, so invalid UTF-8 reaches the disk unchanged. A failed ASSERT
// leaves only this helper; the calling test is marked as failed but carries on.
void writeFile (const std::string& bytes) { ASSERT_TRUE (settingsFile().replaceWithData (bytes.data(), bytes.size())); }

// Well-formed XML whose only oddity is its depth: a depth of 2 gives two X elements, one inside
// the other, within PROPERTIES.
std::string deeplyNested (int depth)
{
    std::string s = "<PROPERTIES>";
    for (int i = 0; i < depth; ++i)
        s += "<X>";
    for (int i = 0; i < depth; ++i)
        s += "</X>";
    return s + "</PROPERTIES>";
}

// Each entry is ordinary and each name is distinct, so the number of keys is the only thing that
// can make the file unacceptable.
std::string manyKeys (int count)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    for (int i = 0; i < count; ++i)
        s += "  <VALUE name=\"key" + std::to_string (i) + "\" val=\"" + std::to_string (i) + "\"/>\n";
    return s + "</PROPERTIES>\n";
}

struct HostileFileCase
{
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    // Called inside the test body, after SetUp has emptied the folder, and not while the table is
    // being built.
    std::function<void()> make;
    // GoogleTest finds this through the argument's type and prints the case's name instead of the
    // raw bytes of the struct.
    friend void PrintTo (const HostileFileCase& c, std::ostream* os) { *os << c.name; }
};

class HostileSettingsFile : public SharedSettingsTest, public ::testing::WithParamInterface<HostileFileCase>
{
};

// Every product of the maker reads the file at start: a damaged one must neither crash, hang nor
// block writing; it is moved aside, and only one piece of evidence is kept.
TEST_P (HostileSettingsFile, IsMovedAsideAndWritingGoesOn)
{
    // The damaged file must be in place before the first handle is made, because that is when it
    // is read.
    GetParam().make();
    {
        SharedSettings settings;
        EXPECT_TRUE (settings.getBool ("showTooltips", true));
        // Many of the cases carry a key k. Getting the default shows that a rejected file is
        // dropped whole, with no part of it kept.
        EXPECT_EQ (settings.getString ("k", "none"), "none");
        EXPECT_TRUE (settings.setValue ("showTooltips", false));
        EXPECT_TRUE (settings.setValue ("reduceVisualEffects", true));
        EXPECT_TRUE (settings.reload());
    }

    // The earlier handle is gone by now, so these values come from the file and show that the
    // writes produced one the reader accepts.
    SharedSettings fresh;
    EXPECT_FALSE (fresh.getBool ("showTooltips", true));
    EXPECT_TRUE (fresh.getBool ("reduceVisualEffects", false));
    EXPECT_EQ (valueOnDisk ("showTooltips"), juce::String ("0"));
    const auto folder = settingsFile().getParentDirectory();
    // Folders are counted too, since in one case the thing moved aside is itself a folder.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*.bad*").size(), 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, HostileSettingsFile, ::testing::Values (
    HostileFileCase { "value_with_children", [] { writeFile (R"(<PROPERTIES><VALUE name="k"><X>t<Y><Z/></Y></X></VALUE></PROPERTIES>)"); } },
    HostileFileCase { "invalid_utf8",        [] { writeFile ("<PROPERTIES><VALUE name=\"k\" val=\"\xff\"/></PROPERTIES>"); } },
    HostileFileCase { "pi_then_text",        [] { writeFile ("<PROPERTIES><?p?>x</PROPERTIES>"); } },
    HostileFileCase { "system_doctype",      [] { writeFile ("<!DOCTYPE PROPERTIES [<!ENTITY z SYSTEM \"/dev/zero\">]>"
                                                             "<PROPERTIES><VALUE name=\"k\" val=\"&z;\"/></PROPERTIES>"); } },
    HostileFileCase { "recursive_entity",    [] { writeFile ("<!DOCTYPE PROPERTIES [<!ENTITY a \"&a;\">]>"
                                                             "<PROPERTIES><VALUE name=\"k\" val=\"&a;\"/></PROPERTIES>"); } },
    HostileFileCase { "nested_100000",       [] { writeFile (deeplyNested (100000)); } },
    HostileFileCase { "keys_40000",          [] { writeFile (manyKeys (40000)); } },
    HostileFileCase { "huge_exponent",       [] { writeFile (R"(<PROPERTIES><VALUE name="k" val="1e9999999999"/></PROPERTIES>)"); } },
    HostileFileCase { "missing_val",         [] { writeFile (R"(<PROPERTIES><VALUE name="k"/></PROPERTIES>)"); } },
    HostileFileCase { "other_child",         [] { writeFile (R"(<PROPERTIES><OTHER name="k" val="1"/></PROPERTIES>)"); } },
    HostileFileCase { "repeated_name",       [] { writeFile (R"(<PROPERTIES><VALUE name="k" val="1"/><VALUE name="k" val="2"/></PROPERTIES>)"); } },
    HostileFileCase { "name_starts_with_digit",  [] { writeFile (R"(<PROPERTIES 1a="x"><VALUE name="k" val="1"/></PROPERTIES>)"); } },
    HostileFileCase { "name_starts_with_dot",    [] { writeFile (R"(<PROPERTIES><VALUE name="k" val="1" .b="1"/></PROPERTIES>)"); } },
    HostileFileCase { "tag_starts_with_hyphen",  [] { writeFile (R"(<PROPERTIES><VALUE name="k" val="1"/><-x/></PROPERTIES>)"); } },
    HostileFileCase { "compressed_binary",   [] {
        // JUCE's own fallback formats are never loaded: the file is XML only.
        auto options = SharedSettingsFile::makeOptions();
        // Produces a genuine JUCE binary file holding k, so loading it would return "from binary"
        // where the test expects "none".
        options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
        juce::PropertiesFile binary (settingsFile(), options);
        binary.setValue ("k", "from binary");
        ASSERT_TRUE (binary.save());
    } },
    HostileFileCase { "fifo",                [] {
        // Opening a FIFO for reading blocks until somebody opens it for writing, so a reader that
        // did not check the file's type first would hang here.
        ASSERT_EQ (::mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
    } },
    HostileFileCase { "folder",              [] { ASSERT_TRUE (settingsFile().getChildFile ("x").createDirectory()); } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on
} // namespace

TEST_F (SharedSettingsTest, ValuesThatLookLikeXmlAreKeptAsText)
{
    // JUCE's own writer parses every value as XML; a value holding "<?p?>x" used to hang each write.
    const juce::String awkward = juce::String::fromUTF8 ("<?p?>x <A>t<B/></A> &amp; \"\xE2\x80\x94\" \t\r\n\x01");
    {
        SharedSettings settings;
        ASSERT_TRUE (settings.setValue ("updates.Pruma.latest", "<A><?p?>x</A>"));
        ASSERT_TRUE (settings.setValue ("updates.Pruma.page", awkward));
        ASSERT_TRUE (settings.setValue ("showTooltips", false));
        // This compares memory only; the round trip through the file is checked by the fresh
        // handle after the scope ends.
        EXPECT_EQ (settings.getString ("updates.Pruma.page", {}), awkward);
    }
    SharedSettings fresh;
    EXPECT_EQ (fresh.getString ("updates.Pruma.latest", {}), "<A><?p?>x</A>");
    // Tab, line breaks and the 0x01 character do not survive as raw characters in an XML
    // attribute, so equality here shows that they were escaped on writing and restored on reading.
    EXPECT_EQ (fresh.getString ("updates.Pruma.page", {}), awkward);
    // A file moved aside would mean that the reader rejected what the writer had just produced.
    EXPECT_FALSE (settingsFile().getSiblingFile ("TarnelUI.settings.bad").exists());
}

TEST_F (SharedSettingsTest, AWriteTheNextStartWouldRefuseIsRefusedNow)
{
    // A value an update reply could carry, which the reader would take for a damaged file.
    SharedSettings settings;
    ASSERT_TRUE (settings.setValue ("showTooltips", false));
    const auto before = settingsFile().loadFileAsString();

    // The first value is short and refused for what it says, the second for its length of 300 *
    // 1024 = 307200 characters.
    EXPECT_FALSE (settings.setValue ("updates.Pruma.latest", "-2147483648"));
    EXPECT_FALSE (settings.setValue ("updates.Pruma.page", juce::String::repeatedString ("x", 300 * 1024)));
    EXPECT_EQ (settings.getString ("updates.Pruma.latest", "absent"), "absent");
    // Comparing the whole text shows that the refused writes did not even rewrite the file with
    // equal values.
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    // The same key takes an ordinary value, so it was the value that was refused and not the key.
    EXPECT_TRUE (settings.setValue ("updates.Pruma.latest", "1.2.0"));
}

TEST_F (SharedSettingsTest, NumbersAreReadWideAndRangeChecked)
{
    writeFile (
        R"(<PROPERTIES><VALUE name="editor.Pruma.width" val="99999999999"/>)"
        R"(<VALUE name="editor.Pruma.height" val="-12"/><VALUE name="showTooltips" val="4294967296"/></PROPERTIES>)");
    SharedSettings settings;
    // Each dimension is judged by itself: 99999999999 does not fit an int, so the width falls back
    // to 720, while -12 fits and is returned as stored.
    EXPECT_EQ (settings.getEditorSize ("Pruma", 720, 440), std::make_pair (720, -12));
    EXPECT_TRUE (settings.getBool ("showTooltips", false)) << "4294967296 is not 0, however an int would wrap it";
}

TEST_F (SharedSettingsTest, FileIsWhereALinuxUserLooks)
{
    const auto config = pruma::test::sandboxHome().getChildFile (".config");
    EXPECT_EQ (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}), config.getFullPathName());
    EXPECT_EQ (settingsFile(), config.getChildFile ("Tarnel Audio/TarnelUI.settings"));

    SharedSettings settings;
    EXPECT_EQ (settings.file().getFile(), settingsFile());
    ASSERT_TRUE (settings.setValue ("showTooltips", false));
    EXPECT_TRUE (config.getChildFile ("Tarnel Audio/TarnelUI.settings").existsAsFile());
    EXPECT_FALSE (pruma::test::sandboxHome().getChildFile ("Tarnel Audio").exists()) << "nothing visible in the home";

    // Without XDG_CONFIG_HOME, or with a relative one, the default ~/.config.
    const auto home = juce::File ("~").getFullPathName();
    ::unsetenv ("XDG_CONFIG_HOME");
    // The environment belongs to the whole process, so the original value is set again at the end
    // of the test; TearDown and later tests depend on it.
    EXPECT_EQ (SharedSettingsFile::makeOptions().getDefaultFile().getFullPathName(),
               home + "/.config/Tarnel Audio/TarnelUI.settings");
    ::setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ (SharedSettingsFile::makeOptions().getDefaultFile().getFullPathName(),
               home + "/.config/Tarnel Audio/TarnelUI.settings");
    ::setenv ("XDG_CONFIG_HOME", "/tmp/elsewhere", 1);
    EXPECT_EQ (SharedSettingsFile::makeOptions().getDefaultFile().getFullPathName(),
               "/tmp/elsewhere/Tarnel Audio/TarnelUI.settings");
    ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
}

TEST_F (SharedSettingsTest, LockNameIsTheHashOfThePath)
{
    // The name every process of every product must agree on: "TarnelUI-" and the lower-case hex of
    // the 64-bit hash of the file's full path, without leading zeros.
    const auto path = settingsFile().getFullPathName();
    // A 64-bit value needs at most 16 hex digits, so these 32 bytes also have room for the
    // terminating zero.
    char hex[32] = {};
    // The hash is signed, hence the cast: -1 prints as sixteen f digits, and a hash of 171 would
    // give the name TarnelUI-ab.
    std::snprintf (hex, sizeof hex, "%llx", static_cast<unsigned long long> (path.hashCode64()));
    const auto expected = "TarnelUI-" + juce::String (hex);

    SharedSettings settings;
    EXPECT_EQ (settings.file().getProcessLockName(), expected);
    ASSERT_TRUE (settings.setValue ("showTooltips", true));

    // A process holding the lock by that name, however it made it, keeps our writes out.
    juce::ChildProcess holder;
    // This child takes a plain juce::InterProcessLock by name instead of the settings code's
    // ProcessLock, so the test shows that the two exclude each other.
    ASSERT_TRUE (holder.start (childArgs (juce::StringArray { "hold-named-lock", expected, "3000" }),
                               juce::ChildProcess::wantStdOut));
    char buffer[8] = {};
    ASSERT_EQ (holder.readProcessOutput (buffer, 4), 4);
    EXPECT_FALSE (settings.setValue ("showTooltips", false));
    holder.kill();
    EXPECT_TRUE (settings.setValue ("showTooltips", false));
}

TEST_F (SharedSettingsTest, WorkerWritesWhileTheMessageThreadReadsAndReloads)
{
    // The update checker writes its keys from its worker while the editor reads and reloads.
    SharedSettings settings;
    ASSERT_TRUE (settings.setValue ("showTooltips", false));

    std::atomic<bool> failed { false };
    std::thread worker (
        [&]
        {
            // A handle of its own, made while the outer one is alive, so both use the same file
            // object and the reading thread sees these writes without a reload.
            SharedSettings mine;
            for (int i = 0; i < 100; ++i)
                if (! mine.setValue ("updates.Pruma.checkedAt", i) || mine.getInt ("updates.Pruma.checkedAt", -1) != i)
                    failed = true;
        });

    // Matches the default used for the absent key, so reads made before the worker's first write
    // also pass the check.
    int last = -1;
    for (int i = 0; i < 200; ++i)
    {
        const auto seen = settings.getInt ("updates.Pruma.checkedAt", -1);
        EXPECT_GE (seen, last) << "values only move forward";
        last = juce::jmax (last, seen);
        EXPECT_FALSE (settings.getBool ("showTooltips", true));
        // Twenty reloads are spread over the 200 reads. None may put memory back to an older value
        // than one already seen.
        if (i % 10 == 0)
        {
            EXPECT_TRUE (settings.reload());
        }
    }
    worker.join();
    EXPECT_FALSE (failed.load());
    // After the join the worker's last value, 99, must be visible without another reload.
    EXPECT_EQ (settings.getInt ("updates.Pruma.checkedAt", -1), 99);
}
