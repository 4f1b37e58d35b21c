/*
 * Adds the user's presets to a popup menu and carries out the chosen action: load, save, rename,
 * delete or show the folder. addUserSection stores the listing in entries and encodes positions in
 * it as item ids; handleMenuResult decodes them, so it must follow the addUserSection call that
 * built the menu. Dialogs run asynchronously and call back later, guarded by a shared flag that
 * the destructor clears. shownName holds the displayed preset's name and is kept in step with the
 * adapter's record where there is one.
 */
#include "presets/menu/UserPresetMenu.h"

#include "presets/PresetNames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace tarnel::presets
{
namespace
{
// Applied to the text field of the name dialogs; save() and rename() do not check it themselves.
constexpr int maxNameCharacters = 64;
constexpr const char* nameField = "name";

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

// Shared by rename() and remove() for an entry whose file no longer holds the preset that was
// listed.
Status notOurPreset() { return { StatusCode::notInPresetFolder, "That is not one of this plugin's presets." }; }

juce::String inQuotes (const std::string& name) { return "\"" + fromUtf8 (name) + "\""; }
} // namespace

// An empty shown name means that no preset is shown, so it must not match even an entry with an
// empty name. The comparison is exact, including letter case.
bool matchesShownName (const std::string& name, const juce::String& shownName)
{
    return shownName.isNotEmpty() && shownName.toStdString() == name;
}

// Keeps the first entries in listing order. The cap bounds the index added to the id bases: a load
// id that reached firstRenameId would be handled as a rename.
std::vector<Entry> limitMenuEntries (std::vector<Entry> listing)
{
    if (listing.size() > UserPresetMenu::maxEntries)
        listing.resize (UserPresetMenu::maxEntries);
    return listing;
}

// A non-null result is a running launcher the caller has to keep and poll. Null means either that
// the start failed or that the platform call left no process to track.
std::unique_ptr<juce::ChildProcess> openInFileBrowser (const juce::File& folder)
{
#if JUCE_LINUX || JUCE_BSD
    // JUCE's revealToUser pastes the path into a "/bin/sh -c" command line, and the path holds folder
    // names the user chose. As its own argument to exec it is never parsed.
    auto process = std::make_unique<juce::ChildProcess>();
    // The zero asks for neither output stream, so there is nothing to read from the launcher.
    if (! process->start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0))
        return nullptr;
    return process;
#else
    folder.revealToUser();
    return nullptr;
#endif
}

//==============================================================================
UserPresetMenu::UserPresetMenu (Adapter adapterToUse, juce::Component& ownerComponent)
    : adapter (std::move (adapterToUse)), owner (&ownerComponent), alive (std::make_shared<bool> (true))
{
    // A menu made while a preset is already recorded starts with that name.
    refreshShownPreset();
}

UserPresetMenu::~UserPresetMenu()
{
    *alive = false;

    // Deleted here, not later by the modal manager: a window outliving the editor would still point at
    // the editor and its look-and-feel. Their callbacks then see the cleared flag and do nothing.
    for (auto& window : openAlerts)
    {
        // The entries are safe pointers, so a window that was dismissed and deleted earlier reads
        // as null here.
        if (window != nullptr)
        {
            // Zero is the result of the Cancel button, so leaving the modal state this way
            // confirms nothing.
            window->exitModalState (0);
            window.deleteAndZero();
        }
    }

    // A finished browser launch is reaped now; one still running is left to the system.
    for (auto& process : fileBrowsers)
        (void) process->isRunning();
}

// Without a record this empties the name, which suits the constructor; later calls go through
// followShownPreset, which keeps the local name in that case.
void UserPresetMenu::refreshShownPreset()
{
    shownName = adapter.shownPreset != nullptr ? adapter.shownPreset->read().userPreset : juce::String();
}

void UserPresetMenu::followShownPreset()
{
    // The editor clears the record, not this menu, when a knob moves away from the preset's values; the
    // record then is the truth. A stale name here would come back as shown after any later change.
    if (adapter.shownPreset != nullptr)
        refreshShownPreset();
}

// Both copies are cleared, since a name left in the record would return with the next
// followShownPreset().
void UserPresetMenu::clearShownPreset()
{
    shownName.clear();
    if (adapter.shownPreset != nullptr)
        adapter.shownPreset->clearUserPreset();
}

PresetData UserPresetMenu::makePresetData (const juce::String& name) const
{
    // The qualifier is needed: inside the class the bare name finds this member, not the free
    // function.
    return presets::makePresetData (adapter, name);
}

PresetStore UserPresetMenu::makeStore() const { return presets::makeStore (adapter); }

//==============================================================================
void UserPresetMenu::addUserSection (juce::PopupMenu& menu)
{
    // Done before the items are added, because the tick of each load item depends on shownName.
    followShownPreset();
    // Replaces the earlier listing, so ids from a menu built before this call no longer belong to
    // the same presets.
    entries = limitMenuEntries (makeStore().list());
    const bool hasEntries = ! entries.empty();

    menu.addSeparator();
    menu.addSectionHeader ("User");

    juce::PopupMenu renameMenu, deleteMenu;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        // One index serves three ids: the third entry becomes firstLoadId + 2, firstRenameId + 2
        // and firstDeleteId + 2.
        const auto index = static_cast<int> (i);
        const auto name = fromUtf8 (entries[i].name);
        menu.addItem (firstLoadId + index, name, true, matchesShownName (entries[i].name, shownName));
        renameMenu.addItem (firstRenameId + index, name);
        deleteMenu.addItem (firstDeleteId + index, name);
    }
    if (! hasEntries)
        menu.addItem (noPresetsId, "No saved presets yet", false, false);

    menu.addSeparator();
    menu.addItem (saveId, "Save preset...");
    menu.addSubMenu ("Rename preset", renameMenu, hasEntries);
    menu.addSubMenu ("Delete preset", deleteMenu, hasEntries);
    menu.addItem (showFolderId, "Show preset folder");
}

void UserPresetMenu::handleMenuResult (int id)
{
    // Returns null for an index outside the listing. With three entries, firstLoadId + 3 gives
    // index 3 and the choice is ignored.
    const auto entryAt = [this] (int index) -> const Entry*
    {
        return index >= 0 && static_cast<std::size_t> (index) < entries.size()
                   ? &entries[static_cast<std::size_t> (index)]
                   : nullptr;
    };

    // The load, rename and delete ranges adjoin, each ending where the next base begins, so the
    // bases must keep their ascending order.
    if (id == saveId)
        promptSave();
    else if (id == showFolderId)
        showPresetFolder();
    else if (id >= firstLoadId && id < firstRenameId)
    {
        if (const auto* entry = entryAt (id - firstLoadId))
            if (auto status = loadPreset (*entry); ! status.isOk())
                showMessage ("Could not load preset", status.message);
    }
    else if (id >= firstRenameId && id < firstDeleteId)
    {
        if (const auto* entry = entryAt (id - firstRenameId))
            promptRename (*entry);
    }
    else if (id >= firstDeleteId && id <= lastId)
    {
        if (const auto* entry = entryAt (id - firstDeleteId))
            confirmDelete (*entry);
    }
}

//==============================================================================
Status UserPresetMenu::loadPreset (const Entry& entry)
{
    juce::String loadedName;
    auto status = presets::loadPreset (adapter, entry, loadedName);
    if (! status.isOk())
        return status;

    // Reached only on success; a failed load leaves the previous name in place and onLoaded
    // uncalled.
    shownName = loadedName;
    if (onLoaded)
        onLoaded (shownName);
    return status;
}

Status UserPresetMenu::save (const juce::String& name, bool replaceExisting)
{
    Entry saved;
    // With replaceExisting false, a taken name comes back as alreadyExists, which promptSave turns
    // into a question.
    auto status = makeStore().save (makePresetData (name), replaceExisting, &saved);
    if (! status.isOk())
        return status;

    // Takes the name from the saved entry, not from the typed text, because ticks are decided by
    // exact comparison with the names of entries.
    shownName = fromUtf8 (saved.name);
    if (adapter.shownPreset != nullptr)
        adapter.shownPreset->setUserPreset (shownName);
    notifyChanged();
    return status;
}

Status UserPresetMenu::rename (const Entry& entry, const juce::String& newName)
{
    const auto store = makeStore();

    // The entry was listed when the menu opened; its file may since hold another preset, which must
    // not be renamed under this one's name.
    std::filesystem::path path;
    // A path that does not resolve skips this block, and store.rename reports on it instead.
    if (store.resolvePresetPath (entry.path, path) && ! stillHoldsListedPreset (store, entry))
    {
        PresetData stored;
        // Loading again finds the more precise reason: an unreadable file returns its own error,
        // while a readable one holding something else gets the general message.
        if (auto status = store.load (entry.path, stored); ! status.isOk())
            return status;
        return notOurPreset();
    }

    Entry renamed;
    auto status = store.rename (entry, newName.toStdString(), &renamed);
    if (! status.isOk())
        return status;

    // Catches up with the record before comparing, as the shown preset may have changed while the
    // dialog was open.
    followShownPreset();
    const auto newShownName = fromUtf8 (renamed.name);
    // Only the renamed preset's name moves along. With "Pad" shown, renaming "Pad" to "Soft Pad"
    // updates it, and renaming "Bass" does not.
    if (matchesShownName (entry.name, shownName))
        shownName = newShownName;
    // The record is updated as well, otherwise the next followShownPreset() would bring the old
    // name back.
    if (adapter.shownPreset != nullptr && matchesShownName (entry.name, adapter.shownPreset->read().userPreset))
        adapter.shownPreset->setUserPreset (newShownName);
    notifyChanged();
    return status;
}

Status UserPresetMenu::remove (const Entry& entry)
{
    const auto store = makeStore();
    // Checked right before deleting because the entry dates from when the menu was built; its file
    // may hold a different preset by now.
    if (! stillHoldsListedPreset (store, entry))
        return notOurPreset();

    if (auto status = store.remove (entry); ! status.isOk())
        return status;

    followShownPreset();
    // Covers a menu without a record; the test below does the same for the record itself. Deleting
    // a preset that is not shown leaves both alone.
    if (matchesShownName (entry.name, shownName))
        shownName.clear();
    if (adapter.shownPreset != nullptr && matchesShownName (entry.name, adapter.shownPreset->read().userPreset))
        adapter.shownPreset->clearUserPreset();
    notifyChanged();
    return Status::success();
}

// Called after a successful save, rename or delete. Loading leaves the list as it was and reports
// through onLoaded.
void UserPresetMenu::notifyChanged()
{
    if (onChanged)
        onChanged();
}

//==============================================================================
void UserPresetMenu::promptSave()
{
    followShownPreset();
    showTextDialog ("Save preset", "Name this preset:", shownName, "Save",
                    [this] (const juce::String& text)
                    {
                        // The first attempt does not replace, so overwriting takes a second,
                        // explicit confirmation.
                        auto status = save (text, false);
                        if (status.getCode() == StatusCode::alreadyExists)
                        {
                            showConfirm ("Replace preset?",
                                         fromUtf8 (status.message) + " Replace it with the current settings?",
                                         "Replace",
                                         [this, text]
                                         {
                                             // The text is captured by value because the first
                                             // dialog may be gone by the time the second is
                                             // answered. This attempt may still fail, and then
                                             // reports like the first.
                                             if (auto replaced = save (text, true); ! replaced.isOk())
                                                 showMessage ("Could not save preset", replaced.message);
                                         });
                        }
                        else if (! status.isOk())
                        {
                            showMessage ("Could not save preset", status.message);
                        }
                    });
}

// Takes its own copy of the entry: the dialog is answered later, when entries may hold a new
// listing.
void UserPresetMenu::promptRename (Entry entry)
{
    // Read before the entry is moved into the callback below.
    const auto name = fromUtf8 (entry.name);
    showTextDialog ("Rename preset", "New name:", name, "Rename",
                    [this, entry = std::move (entry)] (const juce::String& text)
                    {
                        if (auto status = rename (entry, text); ! status.isOk())
                            showMessage ("Could not rename preset", status.message);
                    });
}

void UserPresetMenu::confirmDelete (Entry entry)
{
    // Built first for the same reason: the callback takes the entry over.
    const auto message = "Delete " + inQuotes (entry.name) + "? This cannot be undone.";
    showConfirm ("Delete preset?", message, "Delete",
                 [this, entry = std::move (entry)]
                 {
                     if (auto status = remove (entry); ! status.isOk())
                         showMessage ("Could not delete preset", status.message);
                 });
}

void UserPresetMenu::showPresetFolder()
{
    const auto store = makeStore();
    const auto& folders = store.getFolders();
    // Also guards folders.front() below, which needs at least one element.
    if (folders.empty())
        return;

    const auto isDirectory = [] (const std::string& text)
    {
        std::filesystem::path path;
        std::error_code error;
        // The error_code overload reports an unreadable path as a plain no instead of throwing.
        return toPath (text, path) && std::filesystem::is_directory (path, error) && ! error;
    };
    // Prefers the first folder that exists; if none does, the first in the list is created further
    // down.
    const auto chosen = std::find_if (folders.begin(), folders.end(), isDirectory);
    const auto folderText = fromUtf8 (chosen != folders.end() ? *chosen : folders.front());
    // juce::File expects an absolute path, so a relative one is dropped before it is constructed.
    if (! juce::File::isAbsolutePath (folderText))
        return;

    const juce::File folder (folderText);

    if (! folder.isDirectory())
        (void) folder.createDirectory();
    // Tested again because creating the folder can fail, for example under a read-only parent.
    if (! folder.isDirectory())
        return;

    // Drops launches that have ended, so repeated use does not pile up process objects. The
    // isRunning() call also collects their exit state.
    fileBrowsers.erase (std::remove_if (fileBrowsers.begin(), fileBrowsers.end(),
                                        [] (const auto& process) { return ! process->isRunning(); }),
                        fileBrowsers.end());
    if (auto process = openInFileBrowser (folder))
        fileBrowsers.push_back (std::move (process));
}

//==============================================================================
juce::AlertWindow* UserPresetMenu::createAlert (const juce::String& title, const juce::String& message)
{
    // The callers pass the window to enterModalState with deletion on dismissal, so it deletes
    // itself. openAlerts only watches it, for the case where the menu goes first.
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, owner);
    // A top-level window has no parent component to inherit a look from, so the owner's is set
    // directly.
    window->setLookAndFeel (&owner->getLookAndFeel());

    openAlerts.erase (
        std::remove_if (openAlerts.begin(), openAlerts.end(), [] (const auto& w) { return w == nullptr; }),
        openAlerts.end());
    openAlerts.emplace_back (window);
    return window;
}

void UserPresetMenu::showTextDialog (const juce::String& title, const juce::String& message,
                                     const juce::String& initialText, const juce::String& confirmText,
                                     std::function<void (const juce::String&)> onConfirm)
{
    auto* window = createAlert (title, message);
    window->addTextEditor (nameField, initialText);
    if (auto* editor = window->getTextEditor (nameField))
        editor->setInputRestrictions (maxNameCharacters);
    // The button values arrive as the result in the callback: 1 confirms, and anything else is
    // treated as a cancel.
    window->addButton (confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The callback has to read the text field after the dialog ends, and this pointer turns null
    // if the window has been deleted by then.
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    // Returns at once; the callback runs when the dialog is dismissed. It holds its own share of
    // the flag, so the flag can still be read after the menu is destroyed.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [flag = alive, safeWindow, confirm = std::move (onConfirm)] (int result)
                                 {
                                     // The flag is tested before confirm is called, because the
                                     // callbacks passed in capture this.
                                     if (result == 1 && *flag && safeWindow != nullptr)
                                         confirm (safeWindow->getTextEditorContents (nameField));
                                 }),
                             true);
    // The alert's buttons come first in its focus order, so left alone the first typed letters would go to
    // the confirm button and Return would confirm an empty name.
    if (auto* editor = window->getTextEditor (nameField))
        editor->grabKeyboardFocus();
}

void UserPresetMenu::showConfirm (const juce::String& title, const juce::String& message,
                                  const juce::String& confirmText, std::function<void()> onConfirm)
{
    auto* window = createAlert (title, message);
    window->addButton (confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The callback needs nothing from the window, so only the flag is carried along.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [flag = alive, confirm = std::move (onConfirm)] (int result)
                                 {
                                     if (result == 1 && *flag)
                                         confirm();
                                 }),
                             true);
}

void UserPresetMenu::showMessage (const juce::String& title, const std::string& message)
{
    auto* window = createAlert (title, fromUtf8 (message));
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    // There is no callback since nothing depends on the answer; the window still deletes itself
    // when dismissed.
    window->enterModalState (true, nullptr, true);
}
} // namespace tarnel::presets
