/*
 * Turns a product's folder name into the list of directories that may hold its presets, by joining
 * strings only; no directory is looked up or created here. presetFolderCandidates picks the layout
 * at compile time and reads the environment, then hands both to buildPresetFolders, which works
 * from its arguments alone and so gives the same result on every system. The name is checked
 * before a path is built, so a refused name and a missing root both end in an empty list.
 */
#include "presets/PresetFolders.h"

#include "presets/files/Paths.h"

namespace tarnel::presets
{
namespace
{
constexpr std::size_t maxFolderNameBytes = 120;
constexpr const char* makerFolder = "Tarnel Audio";

bool isSafeFolderName (const std::string& name)
{
    if (name.empty() || name.size() > maxFolderNameBytes || name == "." || name == "..")
        return false;
    // Windows drops trailing dots and spaces, so "Synth." would open the folder "Synth".
    if (name.back() == '.' || name.back() == ' ')
        return false;
    for (const char c : name)
    {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        const auto b = static_cast<unsigned char> (c);
        if (b <= 0x1F || b == 0x7F)
            return false;
        switch (b)
        {
            case '"':
            case '*':
            case '/':
            case ':':
            case '<':
            case '>':
            case '?':
            case '\\':
            case '|':
                return false;
            default:
                break;
        }
    }
    return true;
}

// "/data//" becomes "/data" and "/" becomes empty, so a caller that adds "/" next gets exactly one
// slash.
std::string withoutTrailingSlashes (std::string path)
{
    while (! path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

bool isAbsolutePosixPath (const std::string& path) { return ! path.empty() && path.front() == '/'; }
} // namespace

std::vector<std::string> buildPresetFolders (FolderLayout layout, const FolderRoots& roots,
                                             const std::string& folderName)
{
    if (! isSafeFolderName (folderName))
        return {};

    std::vector<std::string> folders;
    switch (layout)
    {
        case FolderLayout::windows:
            if (! roots.appData.empty())
                folders.push_back (roots.appData + "\\" + makerFolder + "\\Presets\\" + folderName);
            break;

        case FolderLayout::apple:
            // The order here is the priority order; an empty root is skipped, as it would yield a
            // path from the file system's top.
            for (const auto* root : { &roots.firstRoot, &roots.secondRoot })
                if (! root->empty())
                    folders.push_back (*root + "/Library/Application Support/" + makerFolder + "/Presets/"
                                       + folderName);
            break;

        case FolderLayout::xdg:
        {
            // The XDG rule: a relative XDG_DATA_HOME is ignored. A relative HOME would make the folder
            // depend on the working directory, so it counts as no home at all.
            std::string dataHome;
            // With XDG_DATA_HOME "data" and HOME "/home/u/", the first test fails and dataHome
            // becomes "/home/u/.local/share".
            if (isAbsolutePosixPath (roots.xdgDataHome))
                dataHome = withoutTrailingSlashes (roots.xdgDataHome);
            else if (isAbsolutePosixPath (roots.home))
                dataHome = withoutTrailingSlashes (roots.home) + "/.local/share";
            else
                break;

            folders.push_back (dataHome + "/" + makerFolder + "/Presets/" + folderName);
            break;
        }
    }
    return folders;
}

std::vector<std::string> presetFolderCandidates (const std::string& folderName)
{
    FolderRoots roots;
#if defined(_WIN32)
    roots.appData = files::getEnvUtf8 ("APPDATA");
    return buildPresetFolders (FolderLayout::windows, roots, folderName);
#else
    roots.xdgDataHome = files::getEnvUtf8 ("XDG_DATA_HOME");
    roots.home = files::getEnvUtf8 ("HOME");
    return buildPresetFolders (FolderLayout::xdg, roots, folderName);
#endif
}
} // namespace tarnel::presets
