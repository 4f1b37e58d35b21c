#pragma once

#include "presets/PresetData.h"
#include "presets/PresetStatus.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tarnel::presets
{
/** One preset in a listing: the name stored in its header (not its file name) and its full path. */
struct Entry
{
    std::string name;
    std::string path;
};

/** The order of listings: names compared with A-Z folded to a-z, byte by byte as unsigned values;
    names equal under folding are ordered by their exact bytes. */
[[nodiscard]] bool entryNameLess (const Entry& a, const Entry& b);

/** The first 4096 bytes of a regular file (opened without blocking); true when at least one byte was read. */
[[nodiscard]] bool readFileHead (const std::filesystem::path& path, std::string& out);

/** UTF-8 text to a path; false for text that is not valid UTF-8. */
[[nodiscard]] bool toPath (const std::string& utf8, std::filesystem::path& out);

/** A path as UTF-8; empty when it does not convert. */
[[nodiscard]] std::string toUtf8 (const std::filesystem::path& path);

/** `folder` joined with a UTF-8 file name; false when the name does not convert. */
[[nodiscard]] bool appendFileName (const std::filesystem::path& folder, const std::string& fileName,
                                   std::filesystem::path& out);

/** The user presets of one product in its preset folders. Holds no open files and no cache: every call
    looks at the disk again, since users add, change and delete files at any time. A short-lived value
    made for each operation; message thread (no locks, but also no shared state). */
class PresetStore
{
public:
    /** `folders` in priority order: where folders disagree the first one wins. */
    PresetStore (std::string productCode, std::vector<std::string> folders);

    [[nodiscard]] const std::string& getProductCode() const noexcept { return productCode; }
    [[nodiscard]] const std::vector<std::string>& getFolders() const noexcept { return folders; }

    /** This product's presets, sorted, at most 1000. Unreadable folders, foreign files and damaged
        headers are left out silently; of two presets whose names differ only in ASCII case only the
        first one met is listed. At most 2000 entries of each folder are looked at. */
    [[nodiscard]] std::vector<Entry> list() const;

    /** Whether a folder holds the file derived from `name`; `out` then names it, with its header name
        when the header is readable (of any product). */
    [[nodiscard]] bool findByName (const std::string& name, Entry& out) const;

    /** Whether saving `name` would meet an existing preset: the derived file exists, or a listed preset
        has the same name ignoring ASCII case (on a case-sensitive volume the second would otherwise be
        hidden by the listing). A file that is `ignoredPath` itself on disk does not count. */
    [[nodiscard]] bool findExisting (const std::string& name, Entry& out, const std::string& ignoredPath = {}) const;

    /** Reads and checks the preset at `path`, which must be a preset file directly inside a folder of
        this store. `out` is the empty preset unless the whole load succeeds. */
    [[nodiscard]] Status load (const std::string& path, PresetData& out) const;

    /** Whether `path` names a regular preset file directly inside one of the folders (no "..", no
        subfolders, compared byte for byte after lexical normalisation). */
    [[nodiscard]] bool resolvePresetPath (const std::string& path, std::filesystem::path& out) const;

    /** Writes `preset` under its trimmed name, atomically. When a preset of that name exists already
        (findExisting) the result is code 11 unless `replaceExisting`, in which case that very file is
        overwritten. `saved`, when given, receives the name and path written. */
    [[nodiscard]] Status save (PresetData preset, bool replaceExisting, Entry* saved = nullptr) const;

    /** Gives the stored preset at `entry` a new name, keeping its stored values. The old file is deleted
        only when the new file is another file on disk; an unrelated file of the new name is never
        overwritten (code 11). `renamed`, when given, receives the new name and path. */
    [[nodiscard]] Status rename (const Entry& entry, const std::string& newName, Entry* renamed = nullptr) const;

    /** Deletes the preset file at `entry`, which must be one of this store's presets. */
    [[nodiscard]] Status remove (const Entry& entry) const;

private:
    /** The checks of resolvePresetPath that concern only the spelling of the path, not the file. */
    [[nodiscard]] bool isPresetLocation (const std::string& path, std::filesystem::path& out) const;

    std::string productCode;
    std::vector<std::string> folders;
};
} // namespace tarnel::presets
