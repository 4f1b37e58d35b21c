#include "PresetTestSupport.h"

#include "presets/files/AtomicWrite.h"
#include "presets/files/FileSystemCalls.h"
#include "presets/files/SiblingFile.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

// The platform's own create call, not a stand-in: it must refuse every name that is already there,
// a dangling symbolic link included, or a writer could truncate a stranger's file or write through
// a planted link.

namespace
{
using tarnel::files::CreateResult;
using tarnel::files::FileHandle;
using tarnel::test::readBytes;
using tarnel::test::writeBytes;

std::string writeAndClose (FileHandle handle, const std::string& bytes)
{
    auto& calls = tarnel::files::platformFileSystemCalls();
    const auto result = calls.write (handle, bytes.data(), bytes.size());
    EXPECT_TRUE (calls.close (handle));
    return std::string (bytes, 0, result.bytesWritten);
}

TEST (PosixCreate, MakesOnlyNamesThatNothingHasYet)
{
    auto& calls = tarnel::files::platformFileSystemCalls();
    const auto folder = tarnel::test::freshFolder ("posix-create");

    FileHandle handle = tarnel::files::invalidFileHandle;
    ASSERT_EQ (calls.createNew (folder / "fresh", handle), CreateResult::created);
    EXPECT_EQ (writeAndClose (handle, "abc"), "abc");
    EXPECT_EQ (readBytes (folder / "fresh"), "abc");

    struct Case
    {
        const char* name;
        std::filesystem::path path;
    };
    writeBytes (folder / "taken", "keep");
    ASSERT_EQ (::symlink ((folder / "nowhere").c_str(), (folder / "dangling").c_str()), 0);
    ASSERT_EQ (::symlink ((folder / "taken").c_str(), (folder / "link-to-taken").c_str()), 0);
    std::filesystem::create_directory (folder / "a-folder");

    for (const auto& c :
         { Case { "a file", folder / "taken" }, Case { "a dangling link", folder / "dangling" },
           Case { "a link to a file", folder / "link-to-taken" }, Case { "a folder", folder / "a-folder" } })
    {
        SCOPED_TRACE (c.name);
        handle = tarnel::files::invalidFileHandle;
        EXPECT_EQ (calls.createNew (c.path, handle), CreateResult::alreadyExists);
        EXPECT_EQ (handle, tarnel::files::invalidFileHandle);
    }
    EXPECT_EQ (readBytes (folder / "taken"), "keep");
    EXPECT_FALSE (std::filesystem::exists (folder / "nowhere")) << "nothing was created through the link";

    // Not "taken": a missing folder is a failure, so the sibling loop gives up instead of trying 64 names.
    EXPECT_EQ (calls.createNew (folder / "missing" / "x", handle), CreateResult::failed);
}

TEST (PosixCreate, SiblingsStepOverLeftoversWithoutTouchingThem)
{
    const auto folder = tarnel::test::freshFolder ("posix-sibling");
    const auto target = folder / "Warm bus.tnpreset";
    const auto prefix = std::string ("Warm bus.tnpreset.tmp-") + std::to_string (::getpid()) + "-";

    auto first = tarnel::files::createUniqueSibling (target, ".tmp");
    ASSERT_FALSE (first.isEmpty());
    const auto firstName = first.getPath().filename().string();
    ASSERT_EQ (firstName.rfind (prefix, 0), 0u) << firstName;
    const auto n = std::stoull (firstName.substr (prefix.size()));

    // The next two names the process-wide counter gives: a file left behind and a planted link.
    const auto leftover = folder / (prefix + std::to_string (n + 1));
    const auto planted = folder / (prefix + std::to_string (n + 2));
    writeBytes (leftover, "left over");
    ASSERT_EQ (::symlink ((folder / "victim").c_str(), planted.c_str()), 0);

    auto second = tarnel::files::createUniqueSibling (target, ".tmp");
    ASSERT_FALSE (second.isEmpty());
    EXPECT_EQ (second.getPath().filename().string(), prefix + std::to_string (n + 3));
    EXPECT_EQ (readBytes (leftover), "left over");
    EXPECT_FALSE (std::filesystem::exists (folder / "victim"));

    // The whole writer over the real calls, with the next names taken the same way.
    writeBytes (folder / (prefix + std::to_string (n + 4)), "left over");
    ASSERT_EQ (::symlink ((folder / "victim").c_str(), (folder / (prefix + std::to_string (n + 5))).c_str()), 0);
    EXPECT_TRUE (tarnel::files::writeFileAtomically (target.string(), "new content"));
    EXPECT_EQ (readBytes (target), "new content");
    EXPECT_EQ (readBytes (folder / (prefix + std::to_string (n + 4))), "left over");
    EXPECT_FALSE (std::filesystem::exists (folder / "victim"));
}
} // namespace
