/*
 * Drives PresetStore against real folders: the helpers write preset files directly, or through
 * save, and the tests then list, find, load, rename or remove them and look at what is left on
 * disk. A preset has two names, the one in its header, which is shown to the user, and its file
 * name, which is derived from the first; many cases set the two at odds. Failures are checked by
 * numeric code and often by exact message, so changing either breaks tests here. The last part
 * checks how the list of preset folders is built for each platform layout, and ends by saving into
 * the folder found for the current user.
 */
#include "PresetTestSupport.h"

#include "presets/PresetFolders.h"
#include "presets/PresetNames.h"
#include "presets/PresetStore.h"
#include "presets/PresetText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>

namespace
{
using namespace tarnel::presets;
using tarnel::test::fileNamesIn;
using tarnel::test::readBytes;
using tarnel::test::writeBytes;

// The name goes into the header only; the caller picks the file name, which lets a test make the
// two disagree. EXPECT is used because ASSERT cannot be used in a function that returns a value.
std::string presetText (const std::string& name, float drive = 0.5f, const std::string& product = "Prm1")
{
    std::string text;
    EXPECT_TRUE (writePresetText ({ product, name, { { "drive", drive } }, {} }, text).isOk());
    return text;
}

std::vector<std::string> namesOf (const std::vector<Entry>& entries)
{
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back (e.name);
    return names;
}

class Store : public ::testing::Test
{
protected:
    // Must stay declared above store, whose initialiser reads it; members are built in declaration
    // order. Several tests compare the folder's whole content, so it has to start empty.
    std::filesystem::path folder = tarnel::test::freshFolder ("store");
    PresetStore store { "Prm1", { folder.string() } };

    std::string pathOf (const std::string& fileName) const { return (folder / fileName).string(); }

    Status save (const std::string& name, float drive, bool replace = false, Entry* saved = nullptr)
    {
        return store.save ({ "Prm1", name, { { "drive", drive } }, {} }, replace, saved);
    }

    // Reads back the first parameter, the only one these presets have. A preset without parameters
    // gives -1, a value no test stores, so the caller's comparison fails instead of indexing an
    // empty vector.
    float storedDrive (const std::string& path)
    {
        PresetData data;
        EXPECT_TRUE (store.load (path, data).isOk()) << path;
        return data.params.empty() ? -1.0f : data.params[0].value;
    }
};

TEST_F (Store, SavesListsAndLoads)
{
    Entry saved;
    ASSERT_TRUE (save ("  Warm bus ", 0.25f, false, &saved).isOk());
    EXPECT_EQ (saved.name, "Warm bus");
    EXPECT_EQ (saved.path, pathOf ("Warm bus.tnpreset"));
    ASSERT_TRUE (save ("a/b", 0.5f).isOk());
    EXPECT_TRUE (std::filesystem::exists (folder / "a_b.tnpreset"));

    const auto listed = store.list();
    // Sorted by name with case folded, which puts "a/b" first and makes "Warm bus" entry 1 below.
    // The list shows the header's "a/b", not the file's "a_b".
    EXPECT_EQ (namesOf (listed), (std::vector<std::string> { "a/b", "Warm bus" }));
    EXPECT_EQ (storedDrive (listed[1].path), 0.25f);
}

// Of all these entries three names survive. The listed name comes from the header, so "Renamed
// outside.TNPRESET" appears as "Header name". Only the header is judged here: the file with a bad
// body is listed, and the damage comes out when it is loaded.
TEST_F (Store, ListingKeepsOnlyThisProductsReadableHeaders)
{
    writeBytes (folder / "mine.tnpreset", presetText ("Mine"));
    writeBytes (folder / "Renamed outside.TNPRESET", presetText ("Header name"));
    writeBytes (folder / "foreign.tnpreset", presetText ("Foreign", 0.5f, "Oth1"));
    writeBytes (folder / "damaged-header.tnpreset", "TARNEL-PRESET 1\nproduct Prm1\nname  Bad\n");
    writeBytes (folder / "damaged-body.tnpreset", "TARNEL-PRESET 1\nproduct Prm1\nname Body\nparams x\n");
    writeBytes (folder / "no-extension", presetText ("No extension"));
    writeBytes (folder / ".tnpreset", presetText ("Only extension"));
    writeBytes (folder / "long-name.tnpreset", "TARNEL-PRESET 1\nproduct Prm1\nname " + std::string (5000, 'a') + "\n");
    writeBytes (folder / "bad\xFF.tnpreset", presetText ("Bad file name"));
    std::filesystem::create_directory (folder / "folder.tnpreset");
    // Opening a pipe that has no writer for reading normally blocks, so a listing that did not
    // pass over it could hang.
    ASSERT_EQ (::mkfifo ((folder / "fifo.tnpreset").c_str(), 0600), 0);
    // The link leads to a header name that is already there, and the expected list holds "Mine"
    // once.
    std::filesystem::create_symlink (folder / "mine.tnpreset", folder / "link.tnpreset");

    const auto listed = store.list();
    EXPECT_EQ (namesOf (listed), (std::vector<std::string> { "Body", "Header name", "Mine" }));

    PresetData out;
    const auto foreign = store.load (pathOf ("foreign.tnpreset"), out);
    EXPECT_EQ (foreign.code, 9);
    EXPECT_EQ (foreign.message, "This preset belongs to a different plugin.");
    const auto damaged = store.load (pathOf ("damaged-body.tnpreset"), out);
    EXPECT_EQ (damaged.code, 8);
    EXPECT_EQ (damaged.message, "The preset file is damaged.");
}

TEST_F (Store, NamesDifferingOnlyInCaseListOnce)
{
    writeBytes (folder / "one.tnpreset", presetText ("Warm"));
    writeBytes (folder / "two.tnpreset", presetText ("WARM"));
    // The folder holds just these two files, so the first entry of a second walk is the one that
    // should have won. This counts on an unchanged folder being walked in the same order twice.
    const auto listed = store.list();
    ASSERT_EQ (listed.size(), 1u);

    // Whichever the directory gave first wins.
    for (const auto& entry : std::filesystem::directory_iterator (folder))
    {
        EXPECT_EQ (listed[0].path, entry.path().string());
        break;
    }
}

TEST_F (Store, FirstFolderWinsAndMissingFoldersAreSkipped)
{
    const auto second = tarnel::test::freshFolder ("store-second");
    writeBytes (folder / "a.tnpreset", presetText ("Shared"));
    writeBytes (second / "a.tnpreset", presetText ("Shared"));
    writeBytes (second / "b.tnpreset", presetText ("Only second"));
    // The order of the folders is their priority, and the missing one in front must not stop the
    // search.
    const PresetStore two ("Prm1", { (folder / "missing").string(), folder.string(), second.string() });

    const auto listed = two.list();
    ASSERT_EQ (namesOf (listed), (std::vector<std::string> { "Only second", "Shared" }));
    // Both copies are called "Shared", so only the path tells which one won.
    EXPECT_EQ (listed[1].path, pathOf ("a.tnpreset"));
    PresetData out;
    EXPECT_TRUE (two.load ((second / "b.tnpreset").string(), out).isOk());
}

// Two separate limits: how many directory entries are looked at, whatever they are, and how many
// presets are kept.
TEST_F (Store, ListingLooksAtTwoThousandEntriesAndKeepsAThousand)
{
    std::vector<std::string> presetFiles;
    for (int i = 0; i < 2050; ++i)
    {
        // Every 41st file is a preset: 0, 41 and so on up to 2009, which makes 50 among 2050
        // entries.
        const bool isPreset = i % 41 == 0;
        const auto name = (isPreset ? "p" : "junk") + std::to_string (i) + (isPreset ? ".tnpreset" : ".txt");
        writeBytes (folder / name, isPreset ? presetText ("Preset " + std::to_string (i)) : "x");
    }

    // Directory order is not specified, so the expected count comes from the same walk. If two of
    // the 50 presets fall among the last 50 entries, 48 are expected. The counter is raised before
    // the extension is tested, so junk files use up the 2000 as well.
    std::size_t expected = 0, seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator (folder))
        if (++seen <= 2000 && hasPresetExtension (entry.path().filename().string()))
            ++expected;
    EXPECT_EQ (store.list().size(), expected);

    // With 1001 entries the first limit is not reached, so only the cap of 1000 presets can
    // shorten this list.
    const auto many = tarnel::test::freshFolder ("store-many");
    for (int i = 0; i < 1001; ++i)
        writeBytes (many / ("p" + std::to_string (i) + ".tnpreset"), presetText ("Preset " + std::to_string (i)));
    EXPECT_EQ (PresetStore ("Prm1", { many.string() }).list().size(), 1000u);
}

TEST (EntryOrder, FoldsAsciiCaseThenComparesExactBytes)
{
    std::vector<Entry> entries { { "b", "" },  { "a", "" }, { "B", "" }, { "\xC3\xA9", "" },
                                 { "ab", "" }, { "A", "" }, { "z", "" } };
    // "A" and "a" are equal once folded, so their bytes decide and the capital comes first. The
    // accented letter lands after "z" because its bytes compare as unsigned; as signed values they
    // would come before every letter.
    std::sort (entries.begin(), entries.end(), entryNameLess);
    EXPECT_EQ (namesOf (entries), (std::vector<std::string> { "A", "a", "ab", "B", "b", "z", "\xC3\xA9" }));
}

TEST_F (Store, FindsByTheDerivedFileName)
{
    // The search goes by file name: " a/b " is trimmed and becomes "a_b", the same stem "a:b" has.
    // The entry found then carries the name from the header, not the one asked for. A name that
    // trims to nothing finds nothing.
    writeBytes (folder / "a_b.tnpreset", presetText ("a:b"));
    Entry found;
    ASSERT_TRUE (store.findByName (" a/b ", found));
    EXPECT_EQ (found.name, "a:b");
    EXPECT_EQ (found.path, pathOf ("a_b.tnpreset"));
    EXPECT_FALSE (store.findByName ("missing", found));
    EXPECT_FALSE (store.findByName ("   ", found));
}

struct LoadRefusal
{
    const char* label;
    std::string path; ///< relative to the preset folder, or absolute when it starts with "/"
    int code;
    std::string message;
    friend void PrintTo (const LoadRefusal& c, std::ostream* os) { *os << c.label; }
};

// Store is already a test fixture, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class StoreLoadRefusals : public Store, public ::testing::WithParamInterface<LoadRefusal>
{
};

TEST_P (StoreLoadRefusals, RefuseWithTheirMessage)
{
    // The files that are refused for their place or extension hold valid preset text, so nothing
    // but the path can cause the refusal. The subfolder has to exist for "sub/../Warm.tnpreset" to
    // lead to a real file.
    std::filesystem::create_directories (folder / "sub");
    writeBytes (folder / "Warm.tnpreset", presetText ("Warm"));
    writeBytes (folder / "sub" / "Warm.tnpreset", presetText ("Warm"));
    writeBytes (folder / "Warm.txt", presetText ("Warm"));
    // One byte more than 1048576, which is 1024 times 1024.
    writeBytes (folder / "Huge.tnpreset", std::string (1048577, 'x'));
    ASSERT_EQ (::mkfifo ((folder / "Fifo.tnpreset").c_str(), 0600), 0);
    writeBytes (folder.parent_path() / "Outside.tnpreset", presetText ("Outside"));

    const auto& c = GetParam();
    // An empty path stays empty, as joining it to the folder would test something else. "/outside"
    // is a marker, replaced below by the real path, because the table is written without knowing
    // the fixture's folder.
    const auto path = c.path.empty() || c.path[0] == '/' ? c.path : pathOf (c.path);
    // Filled beforehand so that the last check shows a refused load clears it.
    PresetData out { "x", "stale", {}, {} };
    const auto status =
        store.load (path == "/outside" ? (folder.parent_path() / "Outside.tnpreset").string() : path, out);
    EXPECT_EQ (status.code, c.code);
    EXPECT_EQ (status.message, c.message);
    EXPECT_TRUE (out.name.empty() && out.product.empty());
}

const std::string notOurs = "That is not one of this plugin's presets.";

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, StoreLoadRefusals, ::testing::Values (
    LoadRefusal { "empty_path", "", 6, notOurs },
    LoadRefusal { "dot_dot_part", "sub/../Warm.tnpreset", 6, notOurs },
    LoadRefusal { "outside_the_folders", "/outside", 6, notOurs },
    LoadRefusal { "in_a_subfolder", "sub/Warm.tnpreset", 6, notOurs },
    LoadRefusal { "without_extension", "Warm.txt", 6, notOurs },
    LoadRefusal { "deleted_since_the_listing", "Gone.tnpreset", 5, "The preset file is missing." },
    LoadRefusal { "a_fifo", "Fifo.tnpreset", 5, "The preset file is missing." },
    LoadRefusal { "too_large", "Huge.tnpreset", 7, "That file is too large to be a preset." }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });
// clang-format on

TEST_F (Store, LoadsAFileOfExactlyTheSizeLimitAndNotOneByteMore)
{
    writeBytes (folder / "Big.tnpreset", tarnel::test::presetTextOfSize (1048576));
    PresetData out;
    const auto fits = store.load (pathOf ("Big.tnpreset"), out);
    EXPECT_EQ (fits.code, 0) << fits.message;
    EXPECT_EQ (out.name, "Big");

    // The same file, one byte longer. The output still holds "Big" from the load above, so the
    // empty name at the end shows that the refusal cleared it.
    writeBytes (folder / "Big.tnpreset", tarnel::test::presetTextOfSize (1048577));
    const auto over = store.load (pathOf ("Big.tnpreset"), out);
    EXPECT_EQ (over.code, 7);
    EXPECT_EQ (over.message, "That file is too large to be a preset.");
    EXPECT_TRUE (out.name.empty());
}

TEST_F (Store, ExistingNamesAreFoundIgnoringCaseOnACaseSensitiveDisk)
{
    ASSERT_TRUE (save ("Warm", 0.25f).isOk());

    // The message quotes the name of the preset that is in the way, not the one that was typed.
    const auto refused = save ("warm", 0.75f);
    EXPECT_EQ (refused.code, 11);
    EXPECT_EQ (refused.message, "A preset called \"Warm\" already exists.");
    const auto sameFileName = save ("Warm ", 0.75f);
    EXPECT_EQ (sameFileName.code, 11);
    EXPECT_EQ (fileNamesIn (folder), std::vector<std::string> { "Warm.tnpreset" });

    // Replacing overwrites the existing file instead of adding one that the listing would hide.
    Entry saved;
    ASSERT_TRUE (save ("warm", 0.75f, true, &saved).isOk());
    EXPECT_EQ (saved.path, pathOf ("Warm.tnpreset"));
    EXPECT_EQ (fileNamesIn (folder), std::vector<std::string> { "Warm.tnpreset" });
    const auto listed = store.list();
    // The file keeps its old spelling while the header takes the new one, so the list now shows
    // "warm" from Warm.tnpreset.
    ASSERT_EQ (namesOf (listed), std::vector<std::string> { "warm" });
    EXPECT_EQ (storedDrive (listed[0].path), 0.75f);

    // Two names with one file name are one preset.
    ASSERT_TRUE (save ("a/b", 0.1f).isOk());
    const auto sameStem = save ("a:b", 0.2f);
    EXPECT_EQ (sameStem.code, 11);
    EXPECT_EQ (sameStem.message, "A preset called \"a/b\" already exists.");
}

TEST_F (Store, SaveRefusals)
{
    const auto noName = save ("   ", 0.5f);
    EXPECT_EQ (noName.code, 1);
    EXPECT_EQ (noName.message, "A preset needs a name.");

    // Two parameters with one key are refused before anything is written, which the empty folder
    // below confirms.
    const auto duplicate = store.save ({ "Prm1", "Dup", { { "drive", 0.1f }, { "drive", 0.2f } }, {} }, false);
    EXPECT_EQ (duplicate.code, 8);
    EXPECT_EQ (duplicate.message, "A parameter could not be saved: drive");
    EXPECT_TRUE (fileNamesIn (folder).empty());

    const auto noFolders = PresetStore ("Prm1", {}).save ({ "Prm1", "Warm", {}, {} }, false);
    EXPECT_EQ (noFolders.code, 2);
    EXPECT_EQ (noFolders.message, "Could not find a place to keep presets.");

    // A regular file in the middle of the path stops the folder from being made even for a root
    // user, whom permission bits would not hold back.
    writeBytes (folder / "blocker", "a file where the folder should be");
    const auto unwritable =
        PresetStore ("Prm1", { (folder / "blocker" / "presets").string() }).save ({ "Prm1", "Warm", {}, {} }, false);
    EXPECT_EQ (unwritable.code, 3);
    EXPECT_EQ (unwritable.message, "Could not write the preset. Check the presets folder and free space.");
}

// The presets folder is one level below the root, so a name that climbs a single step still lands
// where the walk at the end can see it. The test does not make that folder; the first save has to.
TEST (StoreNames, HostileNamesStayInsideThePresetFolder)
{
    const auto root = tarnel::test::freshFolder ("hostile");
    const auto folder = root / "presets";
    const PresetStore store ("Prm1", { folder.string() });
    for (const std::string name :
         { "..", "../escape", "a/../../escape", "/etc/passwd", "\\..\\escape", ". .", "...x", "CON", "nul.txt" })
    {
        Entry saved;
        // Replacing is allowed so that a clash between two derived file names would not count as a
        // refusal.
        const auto status = store.save ({ "Prm1", name, {}, {} }, true, &saved);
        if (! status.isOk())
            continue;
        EXPECT_EQ (std::filesystem::path (saved.path).parent_path(), folder) << name;
    }
    // Refused names are skipped above, so this makes sure most of them were really saved; of the
    // nine, ".." is refused as full stops only.
    EXPECT_GE (store.list().size(), 7u);
    for (const auto& entry : std::filesystem::recursive_directory_iterator (root))
    {
        if (entry.is_regular_file() && hasPresetExtension (entry.path().filename().string()))
        {
            EXPECT_EQ (entry.path().parent_path(), folder) << entry.path();
        }
    }
}

// On a case-sensitive disk the two spellings are different files, so the old one has to go or the
// folder would hold both.
TEST_F (Store, RenameToOtherCaseMovesTheFile)
{
    ASSERT_TRUE (save ("Warm", 0.25f).isOk());
    Entry renamed;
    ASSERT_TRUE (store.rename ({ "Warm", pathOf ("Warm.tnpreset") }, "warm", &renamed).isOk());
    EXPECT_EQ (renamed.path, pathOf ("warm.tnpreset"));
    EXPECT_EQ (fileNamesIn (folder), std::vector<std::string> { "warm.tnpreset" });
    EXPECT_EQ (namesOf (store.list()), std::vector<std::string> { "warm" });
    EXPECT_EQ (storedDrive (renamed.path), 0.25f);
}

TEST_F (Store, RenameNeverOverwritesAnUnrelatedFile)
{
    ASSERT_TRUE (save ("Warm", 0.25f).isOk());
    // The header says "Other", so comparing header names alone would see no clash with "warm". The
    // file name has to be checked too, and the message quotes the header found there. Both files
    // must come through unchanged.
    writeBytes (folder / "warm.tnpreset", presetText ("Other", 0.9f));
    const auto before = readBytes (folder / "warm.tnpreset");

    const auto status = store.rename ({ "Warm", pathOf ("Warm.tnpreset") }, "warm");
    EXPECT_EQ (status.code, 11);
    EXPECT_EQ (status.message, "A preset called \"Other\" already exists.");
    EXPECT_EQ (readBytes (folder / "warm.tnpreset"), before);
    EXPECT_EQ (storedDrive (pathOf ("Warm.tnpreset")), 0.25f);
}

TEST_F (Store, RenameKeepsStoredValuesAndRefusesTakenNames)
{
    ASSERT_TRUE (save ("Warm", 0.25f).isOk());
    ASSERT_TRUE (save ("Cold", 0.5f).isOk());

    const auto taken = store.rename ({ "Warm", pathOf ("Warm.tnpreset") }, "COLD");
    EXPECT_EQ (taken.code, 11);
    EXPECT_EQ (taken.message, "A preset called \"Cold\" already exists.");

    Entry renamed;
    // The caller passes no parameters, so the drive value under the new name can only come from
    // the stored file.
    ASSERT_TRUE (store.rename ({ "Warm", pathOf ("Warm.tnpreset") }, "Hot", &renamed).isOk());
    EXPECT_FALSE (std::filesystem::exists (folder / "Warm.tnpreset"));
    EXPECT_EQ (storedDrive (renamed.path), 0.25f);

    // The same file name again is a rewrite of the same file, not a conflict.
    ASSERT_TRUE (store.rename (renamed, " Hot ", &renamed).isOk());
    EXPECT_EQ (namesOf (store.list()), (std::vector<std::string> { "Cold", "Hot" }));

    // A bad new name and a missing source have different codes: 1 is the name rule's, 5 is the one
    // load gives for a missing file.
    const auto badName = store.rename (renamed, "a\tb");
    EXPECT_EQ (badName.code, 1);
    const auto gone = store.rename ({ "Gone", pathOf ("Gone.tnpreset") }, "New");
    EXPECT_EQ (gone.code, 5);
}

TEST_F (Store, RemoveDeletesOnlyOurPresets)
{
    ASSERT_TRUE (save ("Warm", 0.25f).isOk());
    writeBytes (folder.parent_path() / "Outside.tnpreset", presetText ("Outside"));

    const auto outside = store.remove ({ "Outside", (folder.parent_path() / "Outside.tnpreset").string() });
    EXPECT_EQ (outside.code, 6);
    EXPECT_TRUE (std::filesystem::exists (folder.parent_path() / "Outside.tnpreset"));

    EXPECT_TRUE (store.remove ({ "Warm", pathOf ("Warm.tnpreset") }).isOk());
    // Removing a preset that is already gone answers 6, not the 5 that load and rename give for a
    // missing file.
    const auto again = store.remove ({ "Warm", pathOf ("Warm.tnpreset") });
    EXPECT_EQ (again.code, 6);
    EXPECT_EQ (again.message, "That is not one of this plugin's presets.");
}

struct FolderCase
{
    const char* label;
    FolderLayout layout;
    FolderRoots roots;
    std::string folderName;
    std::vector<std::string> expected;
    friend void PrintTo (const FolderCase& c, std::ostream* os) { *os << c.label; }
};

class PresetFolderLayouts : public ::testing::TestWithParam<FolderCase>
{
};

// The layout is a parameter, so the paths of all three platforms are checked on whichever one runs
// the tests. A root or folder name that cannot be used gives an empty list, which a store later
// reports as code 2 on saving. Names such as ".." or "a/b" are refused because they would lead out
// of the Presets folder.
TEST_P (PresetFolderLayouts, BuildTheirFolders)
{
    EXPECT_EQ (buildPresetFolders (GetParam().layout, GetParam().roots, GetParam().folderName), GetParam().expected);
}

// Sets the two roots by member name and leaves the rest at their defaults. A relative data home
// such as "data" is passed over in favour of the home folder, and a trailing slash does not
// double: "/" gives "/.local/share".
FolderRoots xdgRoots (std::string dataHome, std::string home)
{
    FolderRoots r;
    r.xdgDataHome = std::move (dataHome);
    r.home = std::move (home);
    return r;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, PresetFolderLayouts, ::testing::Values (
    FolderCase { "windows", FolderLayout::windows, { "C:\\Users\\u\\AppData\\Roaming", "", "", "", "" }, "Pruma Saturator",
                 { "C:\\Users\\u\\AppData\\Roaming\\Tarnel Audio\\Presets\\Pruma Saturator" } },
    FolderCase { "windows_without_appdata", FolderLayout::windows, {}, "Pruma Saturator", {} },
    FolderCase { "apple_two_roots", FolderLayout::apple, { "", "/Users/u", "", "", "" }, "Pruma Saturator",
                 { "/Users/u/Library/Application Support/Tarnel Audio/Presets/Pruma Saturator" } },
    FolderCase { "xdg_data_home", FolderLayout::xdg, xdgRoots ("/data/", "/home/u"), "Pruma Saturator",
                 { "/data/Tarnel Audio/Presets/Pruma Saturator" } },
    FolderCase { "xdg_relative_data_home_falls_back", FolderLayout::xdg, xdgRoots ("data", "/home/u"), "Pruma Saturator",
                 { "/home/u/.local/share/Tarnel Audio/Presets/Pruma Saturator" } },
    FolderCase { "xdg_empty_data_home_falls_back", FolderLayout::xdg, xdgRoots ("", "/home/u/"), "Pruma Saturator",
                 { "/home/u/.local/share/Tarnel Audio/Presets/Pruma Saturator" } },
    FolderCase { "xdg_root_home", FolderLayout::xdg, xdgRoots ("", "/"), "P", { "/.local/share/Tarnel Audio/Presets/P" } },
    FolderCase { "xdg_no_home", FolderLayout::xdg, xdgRoots ("", ""), "Pruma Saturator", {} },
    FolderCase { "xdg_relative_home", FolderLayout::xdg, xdgRoots ("", "home"), "Pruma Saturator", {} },
    FolderCase { "folder_name_dot_dot", FolderLayout::xdg, xdgRoots ("/d", ""), "..", {} },
    FolderCase { "folder_name_with_slash", FolderLayout::xdg, xdgRoots ("/d", ""), "a/b", {} },
    FolderCase { "folder_name_trailing_space", FolderLayout::xdg, xdgRoots ("/d", ""), "Pruma ", {} },
    FolderCase { "folder_name_control", FolderLayout::xdg, xdgRoots ("/d", ""), "a\tb", {} },
    FolderCase { "folder_name_too_long", FolderLayout::xdg, xdgRoots ("/d", ""), std::string (121, 'a'), {} },
    FolderCase { "folder_name_empty", FolderLayout::windows, { "C:\\x", "", "", "", "" }, "", {} }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });
// clang-format on

TEST (PresetFolderCandidates, UseTheUsersDataFolderSoPresetsCanBeSaved)
{
    const std::string dataHome = std::getenv ("XDG_DATA_HOME");
    const auto folders = presetFolderCandidates ("Pruma Saturator");
    // The run has to set XDG_DATA_HOME to an absolute path with no trailing slash, as the expected
    // folder is joined from it.
    ASSERT_EQ (folders, std::vector<std::string> { dataHome + "/Tarnel Audio/Presets/Pruma Saturator" });

    const PresetStore store ("Prm1", folders);
    // Saved without replacing, and the list must hold this one name, so the data folder may not
    // keep presets from an earlier run; a second save of the name would be refused with code 11.
    ASSERT_TRUE (store.save ({ "Prm1", "First preset", { { "drive", 0.5f } }, {} }, false).isOk());
    EXPECT_EQ (namesOf (store.list()), std::vector<std::string> { "First preset" });
}
} // namespace
