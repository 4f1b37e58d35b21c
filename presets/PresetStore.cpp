#include "presets/PresetStore.h"

#include "presets/PresetNames.h"
#include "presets/PresetText.h"
#include "presets/PresetTokens.h"
#include "presets/files/AtomicWrite.h"
#include "presets/files/FileReader.h"
#include "presets/files/Paths.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace tarnel::presets
{
namespace
{
constexpr std::size_t maxHeadBytes = 4096;
constexpr std::size_t maxEntriesPerFolder = 2000;
constexpr std::size_t maxListedPresets = 1000;

bool isRegularFile (const std::filesystem::path& path)
{
    // The error_code overload keeps a failed lookup from throwing. status follows symbolic links,
    // so a link to a regular file counts as one.
    std::error_code error;
    const auto status = std::filesystem::status (path, error);
    return ! error && std::filesystem::is_regular_file (status);
}

std::string presetFileName (const std::string& trimmedName)
{
    return presetFileStem (trimmedName) + std::string (presetExtension);
}

std::string folderKey (const std::filesystem::path& folder) { return toUtf8 ((folder / "").lexically_normal()); }

bool readHeaderName (const std::filesystem::path& path, std::string& product, std::string& name)
{
    std::string head;
    if (! readFileHead (path, head))
        return false;
    std::size_t position = 0;
    return readPresetHeader (head, position, product, name).isOk();
}

// Quotes the name of the preset that was found, which may differ from the typed one: typing "warm"
// can report "Warm".
Status alreadyExists (const Entry& existing)
{
    return { StatusCode::alreadyExists, "A preset called \"" + existing.name + "\" already exists." };
}

Status notOurPreset() { return { StatusCode::notInPresetFolder, "That is not one of this plugin's presets." }; }
Status fileMissing() { return { StatusCode::fileMissing, "The preset file is missing." }; }
Status unreadable() { return { StatusCode::readFailed, "Could not read the preset." }; }
Status tooLargeToLoad() { return { StatusCode::tooLarge, "That file is too large to be a preset." }; }
Status writeFailed()
{
    return { StatusCode::writeFailed, "Could not write the preset. Check the presets folder and free space." };
}
} // namespace

bool entryNameLess (const Entry& a, const Entry& b)
{
    const auto byteLess = [] (const std::string& x, const std::string& y)
    {
        return std::lexicographical_compare (
            x.begin(), x.end(), y.begin(), y.end(),
            [] (char l, char r) { return static_cast<unsigned char> (l) < static_cast<unsigned char> (r); });
    };

    const auto lowerA = asciiLower (a.name);
    const auto lowerB = asciiLower (b.name);
    if (lowerA != lowerB)
        return byteLess (lowerA, lowerB);
    return byteLess (a.name, b.name);
}

bool readFileHead (const std::filesystem::path& path, std::string& out)
{
    out.clear();
    if (! isRegularFile (path))
        return false;

    const auto result = files::readRegularFile (path, maxHeadBytes, out);
    // A file longer than the head is no failure here: its beginning is all that is wanted, so the
    // text is kept at exactly maxHeadBytes.
    if (result == files::ReadResult::tooLarge)
        out.resize (maxHeadBytes);
    else if (result != files::ReadResult::ok)
        out.clear();
    return ! out.empty();
}

bool toPath (const std::string& utf8, std::filesystem::path& out) { return files::utf8ToPath (utf8, out); }

std::string toUtf8 (const std::filesystem::path& path) { return files::pathToUtf8 (path); }

bool appendFileName (const std::filesystem::path& folder, const std::string& fileName, std::filesystem::path& out)
{
    std::filesystem::path name;
    if (! files::utf8ToPath (fileName, name))
        return false;
    out = folder / name;
    return true;
}

PresetStore::PresetStore (std::string code, std::vector<std::string> presetFolders)
    : productCode (std::move (code)), folders (std::move (presetFolders))
{
}

std::vector<Entry> PresetStore::list() const
{
    std::vector<Entry> result;
    // Shared by all folders, so "Warm" in an earlier folder hides "warm" in a later one.
    std::unordered_set<std::string> takenKeys;

    for (const auto& folderText : folders)
    {
        std::filesystem::path folder;
        if (! toPath (folderText, folder))
            continue;

        std::error_code error;
        // A folder that is missing or cannot be opened sets the error, and the loop is skipped. An
        // error part way through ends this folder only; presets already found stay in the result.
        std::filesystem::directory_iterator it (folder, error);
        std::size_t seen = 0;
        for (; ! error && it != std::filesystem::directory_iterator(); it.increment (error))
        {
            // Foreign files count towards the folder limit too, which bounds the work in a folder
            // full of other things.
            if (++seen > maxEntriesPerFolder || result.size() >= maxListedPresets)
                break;

            const auto& path = it->path();
            const auto fileName = toUtf8 (path.filename());
            std::string product, name;
            // The name is tested before the file is opened, so that other files cost no read.
            if (fileName.empty() || ! hasPresetExtension (fileName) || ! isRegularFile (path)
                || ! readHeaderName (path, product, name) || product != productCode)
                continue;

            if (takenKeys.insert (asciiLower (name)).second)
                result.push_back ({ name, toUtf8 (path) });
        }

        if (result.size() >= maxListedPresets)
            break;
    }

    // Sorting comes after the limits, so when there are too many presets, folder and directory
    // order decide which are listed, not the alphabet.
    std::sort (result.begin(), result.end(), entryNameLess);
    return result;
}

bool PresetStore::findByName (const std::string& name, Entry& out) const
{
    std::string trimmed;
    if (! validatePresetName (name, trimmed).isOk())
        return false;

    // The search goes by derived file name, so the file found may hold another name in its header:
    // looking for "a/b" can find the preset "a?b", and `out` then says so.
    const auto fileName = presetFileName (trimmed);
    for (const auto& folderText : folders)
    {
        std::filesystem::path folder, path;
        if (! toPath (folderText, folder) || ! appendFileName (folder, fileName, path) || ! isRegularFile (path))
            continue;

        out.path = toUtf8 (path);
        out.name = trimmed;
        // The product is read but not compared, because a file of any origin at this path would be
        // overwritten by a save.
        std::string product, headerName;
        if (readHeaderName (path, product, headerName))
            out.name = headerName;
        return true;
    }
    return false;
}

bool PresetStore::findExisting (const std::string& name, Entry& out, const std::string& ignoredPath) const
{
    std::string trimmed;
    if (! validatePresetName (name, trimmed).isOk())
        return false;

    std::filesystem::path ignored;
    const bool hasIgnored = ! ignoredPath.empty() && toPath (ignoredPath, ignored);
    // Compares files on disk rather than text, so another spelling of the ignored path is
    // recognised as well.
    const auto isIgnored = [&] (const std::string& path)
    {
        std::filesystem::path candidate;
        return hasIgnored && toPath (path, candidate) && files::isSameFile (candidate, ignored);
    };

    Entry found;
    // The direct lookup comes first because it needs no listing, which would read the head of many
    // files.
    if (findByName (trimmed, found) && ! isIgnored (found.path))
    {
        out = std::move (found);
        return true;
    }

    // Catches presets whose file name does not follow from their name: "old.tnpreset" with the
    // header name "Warm" is a match for "warm".
    const auto key = asciiLower (trimmed);
    for (auto& entry : list())
    {
        if (asciiLower (entry.name) == key && ! isIgnored (entry.path))
        {
            out = std::move (entry);
            return true;
        }
    }
    return false;
}

bool PresetStore::resolvePresetPath (const std::string& pathText, std::filesystem::path& out) const
{
    std::filesystem::path path;
    if (! isPresetLocation (pathText, path) || ! isRegularFile (path))
        return false;
    out = path;
    return true;
}

bool PresetStore::isPresetLocation (const std::string& pathText, std::filesystem::path& out) const
{
    if (pathText.empty())
        return false;

    for (std::size_t start = 0; start <= pathText.size();)
    {
        const auto end = std::min (pathText.find_first_of ("/\\", start), pathText.size());
        if (pathText.compare (start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }

    std::filesystem::path path;
    if (! toPath (pathText, path))
        return false;

    const auto fileName = toUtf8 (path.filename());
    if (fileName.empty() || fileName == "." || fileName == ".." || ! hasPresetExtension (fileName))
        return false;

    const auto parentKey = folderKey (path.parent_path());
    const bool inStoreFolder =
        std::any_of (folders.begin(), folders.end(),
                     [&] (const std::string& folderText)
                     {
                         std::filesystem::path folder;
                         return toPath (folderText, folder) && ! parentKey.empty() && folderKey (folder) == parentKey;
                     });

    if (! inStoreFolder)
        return false;

    out = path;
    return true;
}

Status PresetStore::load (const std::string& pathText, PresetData& out) const
{
    out = PresetData {};

    // A file deleted since the listing is "missing", not "not one of ours": only the spelling of the
    // path decides the latter.
    std::filesystem::path path;
    if (! isPresetLocation (pathText, path))
        return notOurPreset();

    if (! isRegularFile (path))
        return fileMissing();

    // Turns away an oversized file before any of it is read. The read below applies the same limit
    // again, since the file can grow in between.
    std::error_code error;
    const auto size = std::filesystem::file_size (path, error);
    if (error)
        return unreadable();
    if (size > limits::maxFileBytes)
        return tooLargeToLoad();

    std::string bytes;
    switch (files::readRegularFile (path, limits::maxFileBytes, bytes))
    {
        case files::ReadResult::ok:
            break;
        // The path was a regular file a moment ago, so it has been replaced since the check above.
        case files::ReadResult::notRegularFile:
            return fileMissing();
        case files::ReadResult::tooLarge:
            return tooLargeToLoad();
        case files::ReadResult::openFailed:
        case files::ReadResult::readFailed:
            return unreadable();
    }

    return parsePresetText (bytes, productCode, out);
}

Status PresetStore::save (PresetData preset, bool replaceExisting, Entry* saved) const
{
    std::string trimmed;
    if (auto status = validatePresetName (preset.name, trimmed); ! status.isOk())
        return status;

    // `preset` is the method's own copy, so the trimmed name goes into the header without changing
    // the caller's record.
    preset.name = trimmed;
    std::string text;
    if (auto status = writePresetText (preset, text); ! status.isOk())
        return status;

    if (folders.empty())
        return { StatusCode::noPresetFolder, "Could not find a place to keep presets." };

    Entry existing;
    if (findExisting (trimmed, existing))
    {
        if (! replaceExisting)
            return alreadyExists (existing);

        // Replace the preset that was found, not a new file next to it that the listing would hide.
        if (! files::writeFileAtomically (existing.path, text))
            return writeFailed();
        // The path keeps its old file name: saving "WARM" over "Warm.tnpreset" changes the header
        // name but not the file's name.
        if (saved != nullptr)
            *saved = { trimmed, existing.path };
        return Status::success();
    }

    const auto fileName = presetFileName (trimmed);
    // Tries the folders in priority order and stops at the first that accepts the file. An error
    // is reported only when none does.
    for (const auto& folderText : folders)
    {
        std::filesystem::path folder, path;
        if (! toPath (folderText, folder) || ! appendFileName (folder, fileName, path))
            continue;

        const auto pathText = toUtf8 (path);
        if (files::writeFileAtomically (pathText, text))
        {
            if (saved != nullptr)
                *saved = { trimmed, pathText };
            return Status::success();
        }
    }
    return writeFailed();
}

Status PresetStore::rename (const Entry& entry, const std::string& newName, Entry* renamed) const
{
    // Loading first means that a damaged preset or one of another product is refused before
    // anything is written.
    PresetData preset;
    if (auto status = load (entry.path, preset); ! status.isOk())
        return status;

    std::string trimmed;
    if (auto status = validatePresetName (newName, trimmed); ! status.isOk())
        return status;

    std::filesystem::path oldPath;
    if (! resolvePresetPath (entry.path, oldPath))
        return notOurPreset();

    // The new file goes into the folder of the old one, even when that is not the store's first
    // folder.
    std::filesystem::path newPath;
    const bool converts = appendFileName (oldPath.parent_path(), presetFileName (trimmed), newPath);

    // Only the disk knows whether two spellings are one file: folding case ourselves would call
    // "warm" and "Warm" the same on a case-sensitive volume and overwrite an unrelated preset.
    const bool sameFile = converts && files::isSameFile (oldPath, newPath);

    // Passing entry.path keeps the preset from clashing with itself, for example when "warm" is
    // renamed to "Warm" and the listing still finds the old file.
    Entry existing;
    if (! sameFile && findExisting (trimmed, existing, entry.path))
        return alreadyExists (existing);

    preset.name = trimmed;
    std::string text;
    if (auto status = writePresetText (preset, text); ! status.isOk())
        return status;

    if (! converts)
        return { StatusCode::invalidName, "That name cannot be used as a file name." };

    // The new file is written before the old one is deleted, so a failed write leaves the preset
    // under its old name.
    const auto newPathText = toUtf8 (newPath);
    if (! files::writeFileAtomically (newPathText, text))
        return { StatusCode::writeFailed, "Could not rename the preset." };

    // When both paths are one file, deleting the old path would delete the preset just written. A
    // failed deletion does not change the result; the old file then stays beside the new one.
    if (! sameFile)
    {
        std::error_code ignored;
        std::filesystem::remove (oldPath, ignored);
    }

    if (renamed != nullptr)
        *renamed = { trimmed, newPathText };
    return Status::success();
}

// Only the path is checked and the contents are not read, so a damaged preset can be deleted as
// well.
Status PresetStore::remove (const Entry& entry) const
{
    std::filesystem::path path;
    if (! resolvePresetPath (entry.path, path))
        return notOurPreset();

    std::error_code error;
    // remove returns false without setting an error when the file has already gone, and that
    // counts as a failure too.
    if (! std::filesystem::remove (path, error) || error)
        return { StatusCode::writeFailed, "Could not delete the preset." };
    return Status::success();
}
} // namespace tarnel::presets
