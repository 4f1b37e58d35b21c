/*
 * Runs writeFileAtomically against real folders and, where a test needs a fault, through a
 * FaultyFileSystemCalls that a ScopedFileSystemCalls puts in place for one block. The fake logs
 * the calls made, so a test can compare their order or fail or end the process at a chosen one;
 * the file on disk is then read back and must hold the whole old or the whole new content. The
 * last tests fork real child processes, which share just the folder with the parent and report
 * through their exit status.
 */
#include "FaultyFileSystemCalls.h"
#include "PresetTestSupport.h"

#include "presets/PresetStore.h"
#include "presets/PresetText.h"
#include "presets/files/AtomicWrite.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using tarnel::files::writeFileAtomically;
using tarnel::test::FaultyFileSystemCalls;
using tarnel::test::fileNamesIn;
using tarnel::test::readBytes;

// Matches the marks anywhere in a name, since a temporary name goes on after ".tmp" with a process
// id and more.
bool hasStraySibling (const std::filesystem::path& folder)
{
    for (const auto& name : fileNamesIn (folder))
        if (name.find (".tmp") != std::string::npos || name.find (".bak") != std::string::npos)
            return true;
    return false;
}

// googletest builds a new fixture for each test, so the folder is set up again each time. The
// folder has to stay declared before the target, which is initialised from it.
class AtomicWrite : public ::testing::Test
{
protected:
    std::filesystem::path folder = tarnel::test::freshFolder ("atomic");
    std::filesystem::path target = folder / "Warm bus.tnpreset";
    const std::string oldContent = "old content\n";
    const std::string newContent = std::string (3000, 'n') + "\n";
};

TEST_F (AtomicWrite, CreatesFoldersReplacesAndLeavesNoSibling)
{
    const auto nested = folder / "a" / "b" / "x.tnpreset";
    ASSERT_TRUE (writeFileAtomically (nested.string(), oldContent));
    EXPECT_EQ (readBytes (nested), oldContent);

    // The first write made the file and its folders; this one takes the other path, where a file
    // already bears the name.
    ASSERT_TRUE (writeFileAtomically (nested.string(), newContent));
    EXPECT_EQ (readBytes (nested), newContent);

    // Empty content is a valid write: it leaves a file of zero bytes, not a missing file.
    ASSERT_TRUE (writeFileAtomically (nested.string(), ""));
    EXPECT_TRUE (std::filesystem::exists (nested));
    EXPECT_EQ (std::filesystem::file_size (nested), 0u);
    EXPECT_EQ (fileNamesIn (nested.parent_path()), std::vector<std::string> { "x.tnpreset" });
}

TEST_F (AtomicWrite, RefusesADirectoryAndPathsThatAreNotText)
{
    std::filesystem::create_directory (target);
    EXPECT_FALSE (writeFileAtomically (target.string(), newContent));
    EXPECT_TRUE (std::filesystem::is_directory (target));
    // The one entry is the directory itself, so the refused write left no temporary file beside
    // it.
    EXPECT_EQ (fileNamesIn (folder).size(), 1u);

    // The byte 0xFF never occurs in UTF-8, so this name is not text.
    EXPECT_FALSE (writeFileAtomically ((folder / "bad\xFF.tnpreset").string(), newContent));
    // The explicit length 3 keeps the leading null in the string. Without it the literal would end
    // at once and the path would be the valid name "x".
    EXPECT_FALSE (writeFileAtomically ((folder / "x").string() + std::string ("\0/y", 3), newContent));
    // Joining an empty name leaves a trailing separator, so the path names no file.
    EXPECT_FALSE (writeFileAtomically ((folder / "").string(), newContent));
    EXPECT_EQ (fileNamesIn (folder).size(), 1u);
}

TEST_F (AtomicWrite, NewFilesGetTheUsualModeUnderTheUmask)
{
    const auto previous = ::umask (022);
    ASSERT_TRUE (writeFileAtomically (target.string(), newContent));
    ::umask (previous);
    struct stat info
    {
    };
    ASSERT_EQ (::stat (target.c_str(), &info), 0);
    // A mode of 0666 with the 022 bits cleared gives 0644. A temporary file created as private,
    // such as 0600, would carry that mode through the rename and fail here.
    EXPECT_EQ (info.st_mode & 0777, 0644u);
}

TEST_F (AtomicWrite, FlushesTheDataBeforeTheRenameAndTheFolderAfterIt)
{
    FaultyFileSystemCalls calls;
    tarnel::files::ScopedFileSystemCalls seam (calls);
    ASSERT_TRUE (writeFileAtomically (target.string(), newContent));
    // The order matters after a power loss: a rename that reached the disk before the data could
    // leave the name on an incomplete file, and the rename itself lasts once the folder is
    // flushed.
    EXPECT_EQ (calls.log,
               (std::vector<std::string> { "createNew", "write", "flush", "close", "replace", "flushFolder" }));

    ASSERT_EQ (calls.createdPaths.size(), 1u);
    // The process id in the name keeps two processes from picking the same temporary file. What
    // follows the last dash is left open, so just the start is compared.
    const auto expectedPrefix = (folder / "Warm bus.tnpreset.tmp-").string() + std::to_string (::getpid()) + "-";
    EXPECT_EQ (calls.createdPaths[0].rfind (expectedPrefix, 0), 0u) << calls.createdPaths[0];
}

TEST_F (AtomicWrite, WriteLoopSurvivesPartialAndInterruptedWrites)
{
    FaultyFileSystemCalls calls;
    // At 7 bytes a call the 3001 bytes need at least 429 writes, with interruptions in between, so
    // lost or repeated bytes would show in the comparison.
    calls.maxWriteBytes = 7;
    calls.interruptEveryOtherWrite = true;
    tarnel::files::ScopedFileSystemCalls seam (calls);
    ASSERT_TRUE (writeFileAtomically (target.string(), newContent));
    EXPECT_EQ (readBytes (target), newContent);
}

TEST_F (AtomicWrite, SkipsTakenNamesButGivesUpAfterSixtyFour)
{
    tarnel::test::writeBytes (target, oldContent);
    {
        FaultyFileSystemCalls calls;
        // All 64 tries meet a taken name and the write gives up with the target untouched. With 63
        // taken, below, the last try succeeds.
        calls.namesTaken = 64;
        tarnel::files::ScopedFileSystemCalls seam (calls);
        EXPECT_FALSE (writeFileAtomically (target.string(), newContent));
        EXPECT_EQ (calls.createdPaths.size(), 64u);
    }
    EXPECT_EQ (readBytes (target), oldContent);
    {
        FaultyFileSystemCalls calls;
        calls.namesTaken = 63;
        tarnel::files::ScopedFileSystemCalls seam (calls);
        EXPECT_TRUE (writeFileAtomically (target.string(), newContent));
    }
    EXPECT_EQ (readBytes (target), newContent);
    EXPECT_FALSE (hasStraySibling (folder));
}

TEST_F (AtomicWrite, RetriesTheRenameWithBackOffAndNeverMovesTheTargetAside)
{
    tarnel::test::writeBytes (target, oldContent);
    {
        FaultyFileSystemCalls calls;
        calls.replaceFailures = 5;
        tarnel::files::ScopedFileSystemCalls seam (calls);
        EXPECT_TRUE (writeFileAtomically (target.string(), newContent));
        // Five failures mean five waits, each double the one before, and the sixth try succeeds.
        EXPECT_EQ (calls.sleeps, (std::vector<int> { 15, 30, 60, 120, 240 }));
    }
    EXPECT_EQ (readBytes (target), newContent);
    {
        FaultyFileSystemCalls calls;
        calls.replaceFailures = 6;
        tarnel::files::ScopedFileSystemCalls seam (calls);
        EXPECT_FALSE (writeFileAtomically (target.string(), oldContent));
        // A sixth failure ends the retries, and the target must still hold the content from the
        // block above.
        EXPECT_EQ (std::count (calls.log.begin(), calls.log.end(), "replace"), 6);
    }
    EXPECT_EQ (readBytes (target), newContent);
    EXPECT_EQ (fileNamesIn (folder), std::vector<std::string> { "Warm bus.tnpreset" });
}

// The calls one successful replacement makes, so the cases below can fail or crash at each of them.
int callsOfOneWrite (const std::filesystem::path& target, const std::string& content)
{
    FaultyFileSystemCalls calls;
    tarnel::files::ScopedFileSystemCalls seam (calls);
    EXPECT_TRUE (writeFileAtomically (target.string(), content));
    return static_cast<int> (calls.log.size());
}

TEST_F (AtomicWrite, AFailureAtAnyCallKeepsTheOldContentAndCleansUp)
{
    tarnel::test::writeBytes (target, oldContent);
    // Measured on another name, so the target keeps its old content.
    const int total = callsOfOneWrite (folder / "probe", newContent);
    ASSERT_GE (total, 6);

    for (int k = 1; k <= total; ++k)
    {
        // Rounds that end in success leave the new content behind, so each round has to start from
        // the old one again.
        tarnel::test::writeBytes (target, oldContent);
        FaultyFileSystemCalls calls;
        calls.failAt = k;
        bool written = false;
        {
            tarnel::files::ScopedFileSystemCalls seam (calls);
            written = writeFileAtomically (target.string(), newContent);
        }
        // One failed rename is retried; a failed folder flush comes after the content is replaced, so the
        // write has happened and says so.
        const auto failedCall = calls.log[static_cast<std::size_t> (k - 1)];
        // In the six-call order, k from 1 to 4 fails before the rename and must report false; k =
        // 5 and k = 6 must report true.
        EXPECT_EQ (written, failedCall == "replace" || failedCall == "flushFolder") << "failed " << failedCall;
        const auto content = readBytes (target);
        EXPECT_EQ (content, failedCall == "flushFolder" || failedCall == "replace" ? newContent : oldContent)
            << "failed " << failedCall;
        EXPECT_FALSE (hasStraySibling (folder)) << "failed " << failedCall;
    }
    std::filesystem::remove (folder / "probe");
}

TEST_F (AtomicWrite, EndingTheProcessAtAnyCallLeavesOldOrNewContentAndNoListedStray)
{
    const auto textOf = [] (tarnel::presets::PresetData data)
    {
        std::string text;
        EXPECT_TRUE (tarnel::presets::writePresetText (data, text).isOk());
        return text;
    };
    // Both texts are valid presets, because the store has to load whichever one survives.
    const auto oldPreset = textOf ({ "Prm1", "Warm bus", { { "drive", 0.25f } }, {} });
    const auto newText =
        textOf ({ "Prm1", "Warm bus", { { "drive", 0.75f } }, { { "k", std::string (200000, 'v') } } });

    const int total = callsOfOneWrite (folder / "probe", newText);
    std::filesystem::remove (folder / "probe");
    const tarnel::presets::PresetStore store ("Prm1", { folder.string() });

    // The extra round asks for an end after the last call, so the child finishes its write and
    // exits with 0.
    for (int k = 1; k <= total + 1; ++k)
    {
        tarnel::test::writeBytes (target, oldPreset);
        const auto child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            // The child leaves through _exit, so it never returns into googletest or runs the
            // parent's cleanup a second time.
            FaultyFileSystemCalls calls;
            calls.endProcessAt = k;
            tarnel::files::ScopedFileSystemCalls seam (calls);
            ::_exit (writeFileAtomically (target.string(), newText) ? 0 : 1);
        }

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status));
        EXPECT_EQ (WEXITSTATUS (status), k <= total ? FaultyFileSystemCalls::endedExitCode : 0) << "k=" << k;

        const auto content = readBytes (target);
        EXPECT_TRUE (content == oldPreset || content == newText)
            << "ended before call " << k << ": " << content.size() << " bytes";

        // Listed before the cleanup below, while a temporary file may still lie in the folder.
        const auto listed = store.list();
        ASSERT_EQ (listed.size(), 1u) << "k=" << k;
        EXPECT_EQ (listed[0].path, target.string());
        tarnel::presets::PresetData loaded;
        EXPECT_TRUE (store.load (listed[0].path, loaded).isOk()) << "k=" << k;

        // A crash leaves the temporary file; it is never mistaken for a preset.
        for (const auto& name : fileNamesIn (folder))
            if (name != "Warm bus.tnpreset")
                std::filesystem::remove (folder / name);
    }
}

TEST_F (AtomicWrite, TwoProcessesSavingDifferentPresetsLoseNeither)
{
    const tarnel::presets::PresetStore store ("Prm1", { folder.string() });
    constexpr int presetsEach = 25;

    std::vector<pid_t> children;
    for (const char* prefix : { "Left", "Right" })
    {
        const auto child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            int failures = 0;
            for (int i = 0; i < presetsEach; ++i)
            {
                tarnel::presets::PresetData data {
                    "Prm1", std::string (prefix) + " " + std::to_string (i), { { "drive", float (i) / 100.0f } }, {}
                };
                // The failure count becomes the exit status, which holds 8 bits; 25 saves fit.
                failures += store.save (std::move (data), false).isOk() ? 0 : 1;
            }
            ::_exit (failures);
        }
        children.push_back (child);
    }

    // Waiting starts after both forks, so the two children can save at the same time.
    for (const auto child : children)
    {
        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    }

    const auto listed = store.list();
    EXPECT_EQ (listed.size(), 2u * presetsEach);
    for (const auto& entry : listed)
    {
        tarnel::presets::PresetData loaded;
        EXPECT_TRUE (store.load (entry.path, loaded).isOk()) << entry.name;
    }
    EXPECT_FALSE (hasStraySibling (folder));
}

TEST_F (AtomicWrite, ConcurrentWritersOfOneFileNeverShowAMix)
{
    // Different letters and lengths make a mixed or shortened file equal to neither string.
    const std::string a (100000, 'a');
    const std::string b (150000, 'b');
    ASSERT_TRUE (writeFileAtomically (target.string(), a));

    std::vector<pid_t> children;
    for (const auto* content : { &a, &b })
    {
        const auto child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            int failures = 0;
            for (int i = 0; i < 40; ++i)
                failures += writeFileAtomically (target.string(), *content) ? 0 : 1;
            ::_exit (failures);
        }
        children.push_back (child);
    }

    int reads = 0;
    // Reads at least once, then goes on until both children have ended. With WNOHANG, waitpid
    // gives 0 for a running child, its id once when it has ended, and -1 after that, so a child
    // already collected counts as finished.
    for (bool running = true; running;)
    {
        const auto content = readBytes (target);
        ASSERT_TRUE (content == a || content == b) << content.size() << " bytes";
        ++reads;
        running = false;
        for (const auto child : children)
            running = running || ::waitpid (child, nullptr, WNOHANG) == 0;
    }
    EXPECT_GT (reads, 0);
    EXPECT_FALSE (hasStraySibling (folder));
}
} // namespace
