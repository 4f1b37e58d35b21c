#pragma once

#include "presets/PresetAdapter.h"
#include "presets/PresetStatus.h"
#include "presets/PresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnel::presets
{
/** The "User" section of an editor's preset menu and the save, load, rename, delete and show-folder
    operations behind it, with their dialogs.

    Message thread only. Dialogs are non-blocking alert windows attached to the owner; each answer
    arrives later on the message thread, and none reaches a menu that has been destroyed (the destructor
    dismisses every dialog it opened). */
class UserPresetMenu
{
public:
    /** Item ids of the section; the editor hands every id from firstId to lastId to handleMenuResult. */
    enum ItemId
    {
        firstId = 10000,
        noPresetsId = 10000,
        saveId = 10001,
        showFolderId = 10002,
        firstLoadId = 10100,
        firstRenameId = 10500,
        firstDeleteId = 10900,
        lastId = 11299
    };

    /** At most this many presets are listed; the others stay on disk. */
    static constexpr std::size_t maxEntries = 400;

    /** `owner` (the editor) must outlive the menu; dialogs centre on it and take its look-and-feel. */
    UserPresetMenu (Adapter adapter, juce::Component& owner);
    ~UserPresetMenu();

    UserPresetMenu (const UserPresetMenu&) = delete;
    UserPresetMenu& operator= (const UserPresetMenu&) = delete;

    /** Called with the shown name after a preset was loaded. */
    std::function<void (const juce::String&)> onLoaded;

    /** Called after a successful save, rename or delete. */
    std::function<void()> onChanged;

    /** The shown name becomes the processor's record of the shown user preset (empty without a record). */
    void refreshShownPreset();

    /** Empties the shown name and the processor's record. */
    void clearShownPreset();

    /** Name of the user preset shown as current; empty for none. With a shown-preset record it follows
        the record whenever the section is built, a save dialog opens, or a rename or delete is done. */
    [[nodiscard]] const juce::String& getShownName() const noexcept { return shownName; }

    /** Appends a separator, the header "User", the presets (ticked: the shown one) or "No saved presets
        yet", "Save preset...", the "Rename preset" and "Delete preset" submenus and "Show preset folder".
        The presets are listed afresh each time; ids index the entries of the section last built. */
    void addUserSection (juce::PopupMenu& menu);

    /** Acts on an id of the section; ids of no item, or of entries that no longer exist, do nothing. */
    void handleMenuResult (int id);

    /** Saves the current settings under `name` (trimmed); on success it becomes the shown name (and the
        record's) and onChanged is called. Refused with 11 when that preset exists (also in other letter case, or under
        a name that maps to the same file) and `replaceExisting` is false; with true, that very file is
        overwritten. */
    [[nodiscard]] Status save (const juce::String& name, bool replaceExisting);

    /** Loads a listed preset (see tarnel::presets::loadPreset); on success the shown name follows and
        onLoaded is called. The caller shows a refusal. */
    [[nodiscard]] Status loadPreset (const Entry& entry);

    /** Open their dialog and return at once; the operation runs when the user confirms. */
    void promptSave();
    void promptRename (Entry entry);
    void confirmDelete (Entry entry);

    /** Shows the first preset folder that exists (creating it when none does) in the file browser.
        Fails silently: without a file browser nothing happens. */
    void showPresetFolder();

    /** The presets of the section last built, at most maxEntries; the item ids index into them. */
    [[nodiscard]] const std::vector<Entry>& getEntries() const noexcept { return entries; }

private:
    [[nodiscard]] PresetData makePresetData (const juce::String& name) const;
    [[nodiscard]] PresetStore makeStore() const;

    [[nodiscard]] Status rename (const Entry& entry, const juce::String& newName);
    [[nodiscard]] Status remove (const Entry& entry);

    [[nodiscard]] juce::AlertWindow* createAlert (const juce::String& title, const juce::String& message);
    void showTextDialog (const juce::String& title, const juce::String& message, const juce::String& initialText,
                         const juce::String& confirmText, std::function<void (const juce::String&)> onConfirm);
    void showConfirm (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                      std::function<void()> onConfirm);
    void showMessage (const juce::String& title, const std::string& message);

    void followShownPreset();
    void notifyChanged();

    Adapter adapter;
    juce::Component* owner = nullptr;
    std::vector<Entry> entries;
    juce::String shownName;
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> openAlerts;
    std::vector<std::unique_ptr<juce::ChildProcess>> fileBrowsers;
    std::shared_ptr<bool> alive;
};

/** True when `shownName` is not empty and equals `name`. */
[[nodiscard]] bool matchesShownName (const std::string& name, const juce::String& shownName);

/** The listing cut to its first UserPresetMenu::maxEntries entries. */
[[nodiscard]] std::vector<Entry> limitMenuEntries (std::vector<Entry> listing);

/** Opens `folder` in the desktop's file browser without a shell: the path is its own argument, so no
    character of it is ever interpreted. Returns the started process, or null when none could start.
    Linux and BSD; elsewhere the system's own call is used and null returned. */
[[nodiscard]] std::unique_ptr<juce::ChildProcess> openInFileBrowser (const juce::File& folder);
} // namespace tarnel::presets
