#pragma once

#include <string>
#include <vector>

namespace tarnel::presets
{
/** Where the maker's preset folders live on each kind of system. */
enum class FolderLayout
{
    windows, ///< "<APPDATA>\Tarnel Audio\Presets\<product folder>"
    apple,   ///< "<root>/Library/Application Support/Tarnel Audio/Presets/<product folder>" for each root
    xdg      ///< "<XDG_DATA_HOME or HOME/.local/share>/Tarnel Audio/Presets/<product folder>"
};

/** What the environment says about the folders above the preset folders; each may be empty. */
struct FolderRoots
{
    std::string appData;     ///< APPDATA (windows layout)
    std::string firstRoot;   ///< apple layout
    std::string secondRoot;  ///< apple layout
    std::string xdgDataHome; ///< XDG_DATA_HOME, used only when absolute (xdg layout)
    std::string home;        ///< HOME, used only when absolute (xdg layout)
};

/** The preset folders, in priority order, for a product's folder name; empty when the name is not a
    safe single folder name or the environment gives no root. */
[[nodiscard]] std::vector<std::string> buildPresetFolders (FolderLayout layout, const FolderRoots& roots,
                                                           const std::string& folderName);

/** The folders of this system for the product's folder name, read from the environment. */
[[nodiscard]] std::vector<std::string> presetFolderCandidates (const std::string& folderName);
} // namespace tarnel::presets
