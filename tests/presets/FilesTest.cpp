/*
 * Checks the path, environment and file-reading helpers against a real disk and the process's own
 * environment. Tests that touch files start from a folder of their own, while the variables set
 * here stay set for the rest of the process. Refusals are checked together with what they leave in
 * the output argument.
 */
#include "PresetTestSupport.h"

#include "presets/files/FileReader.h"
#include "presets/files/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

namespace
{
using namespace tarnel::files;

TEST (Utf8Paths, ConvertOnlyValidTextWithoutNul)
{
    std::filesystem::path path = "unchanged";
    EXPECT_TRUE (utf8ToPath ("/tmp/Caf\xC3\xA9 \xE2\x80\x94.tnpreset", path));
    EXPECT_EQ (pathToUtf8 (path), "/tmp/Caf\xC3\xA9 \xE2\x80\x94.tnpreset");

    std::filesystem::path kept = "unchanged";
    EXPECT_FALSE (utf8ToPath ("/tmp/bad\xFF", kept));
    // The explicit length keeps the NUL in the string; built from the literal alone it would end
    // at "/tmp/a", which is valid text.
    EXPECT_FALSE (utf8ToPath (std::string ("/tmp/a\0/../b", 11), kept));
    EXPECT_EQ (kept, "unchanged");

    EXPECT_EQ (pathToUtf8 (std::filesystem::path ("/tmp/bad\xC0\x80")), "");
}

TEST (EnvironmentAsUtf8, ReadsTheFirst127BytesOfTheNameAndRefusesBadText)
{
    // The 12-byte prefix and 115 filler bytes land exactly on the limit, so anything appended
    // falls outside it.
    const std::string name = "TARNEL_TEST_" + std::string (115, 'V');
    ASSERT_EQ (name.size(), 127u);
    ::setenv (name.c_str(), "Caf\xC3\xA9", 1);
    EXPECT_EQ (getEnvUtf8 (name), "Caf\xC3\xA9");
    EXPECT_EQ (getEnvUtf8 (name + "IGNORED"), "Caf\xC3\xA9");

    ::setenv ("TARNEL_TEST_BAD", "a\xFF", 1);
    EXPECT_EQ (getEnvUtf8 ("TARNEL_TEST_BAD"), "");
    ::setenv ("TARNEL_TEST_EMPTY", "", 1);
    EXPECT_EQ (getEnvUtf8 ("TARNEL_TEST_EMPTY"), "");
    EXPECT_EQ (getEnvUtf8 ("TARNEL_TEST_UNSET_VARIABLE"), "");
    EXPECT_EQ (getEnvUtf8 (""), "");
}

TEST (RegularFileReader, ReadsBoundedAndNeverBlocksOnAFifo)
{
    const auto folder = tarnel::test::freshFolder ("reader");
    std::string out;

    tarnel::test::writeBytes (folder / "small", "12345");
    EXPECT_EQ (readRegularFile (folder / "small", 5, out), ReadResult::ok);
    EXPECT_EQ (out, "12345");
    EXPECT_EQ (readRegularFile (folder / "small", 4, out), ReadResult::tooLarge);
    EXPECT_EQ (out, "12345");
    // A tooLarge read leaves limit + 1 bytes in out: 5 for a limit of 4, 3 for a limit of 2.
    EXPECT_EQ (readRegularFile (folder / "small", 2, out), ReadResult::tooLarge);
    EXPECT_EQ (out.size(), 3u);

    tarnel::test::writeBytes (folder / "empty", "");
    // out still holds three bytes from the read before, so reading an empty file has to clear it.
    EXPECT_EQ (readRegularFile (folder / "empty", 5, out), ReadResult::ok);
    EXPECT_TRUE (out.empty());

    // No writer ever opens this FIFO: a blocking open would hang here until the test's time-out.
    ASSERT_EQ (::mkfifo ((folder / "fifo").c_str(), 0600), 0);
    EXPECT_EQ (readRegularFile (folder / "fifo", 4096, out), ReadResult::notRegularFile);
    EXPECT_EQ (readRegularFile (folder, 4096, out), ReadResult::notRegularFile);
    EXPECT_EQ (readRegularFile ("/dev/zero", 4096, out), ReadResult::notRegularFile);
    EXPECT_EQ (readRegularFile (folder / "missing", 4096, out), ReadResult::openFailed);
}

TEST (SameFile, AsksTheDiskNotTheSpelling)
{
    const auto folder = tarnel::test::freshFolder ("same");
    tarnel::test::writeBytes (folder / "Warm.tnpreset", "a");
    // Needs a disk that tells letter case apart; otherwise this write would replace the first
    // file.
    tarnel::test::writeBytes (folder / "warm.tnpreset", "b");
    EXPECT_TRUE (isSameFile (folder / "Warm.tnpreset", folder / "." / "Warm.tnpreset"));
    EXPECT_FALSE (isSameFile (folder / "Warm.tnpreset", folder / "warm.tnpreset"));
    EXPECT_FALSE (isSameFile (folder / "Warm.tnpreset", folder / "missing.tnpreset"));

    // A hard link is a second name for one file, which comparing resolved paths would miss.
    std::filesystem::create_hard_link (folder / "Warm.tnpreset", folder / "link.tnpreset");
    EXPECT_TRUE (isSameFile (folder / "Warm.tnpreset", folder / "link.tnpreset"));
}
} // namespace
