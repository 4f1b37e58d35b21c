#pragma once

#include "uikit/settings/ProcessLock.h"
#include "uikit/settings/SettingsText.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace plexa4::ui
{
namespace detail
{
/** The maker's per-user UI settings file ("Tarnel Audio/TarnelUI.settings", on Linux under
    $XDG_CONFIG_HOME, default ~/.config), one object per process, owned jointly by the SharedSettings
    handles.

    Every write is reload-modify-save under an in-process lock and an inter-process lock, so
    instances in this and in other processes can write different keys without losing each other's.
    A failed write leaves memory as it was before it.

    The file is outside input (every product of the maker reads it at start), so it is read here,
    never by juce::PropertiesFile: opened without blocking, a regular file only, checked by
    parseSettingsText before JUCE's XML parser sees it. Anything else is moved aside to one sibling
    ending ".bad" (replacing an older one) and writing goes on. It is written in juce::PropertiesFile's
    XML form through the atomic file writer. */
class SharedSettingsFile
{
public:
    /** Message thread only (no lock of its own). */
    class TooltipsListener
    {
    public:
        virtual ~TooltipsListener() = default;
        /** The shared "showTooltips" setting was changed by a tooltip host of this process. */
        virtual void tooltipsEnabledChanged (bool enabled) = 0;
    };

    /** How long a read or write waits for another process to release the file. */
    static constexpr int processLockTimeoutMs = 150;

    /** Use SharedSettings; made directly only by it (and by tests). Opens nothing yet. */
    SharedSettingsFile();
    ~SharedSettingsFile();

    /** The value held in memory (read from the file on first use), else the all-users file's, else
        nothing. Any thread; waits only for a write's in-memory part, never for the disk. */
    [[nodiscard]] std::optional<juce::String> getValue (const juce::String& key);

    /** Writes all pairs of the batch or none. Any thread, but a batch holding a key that begins
        "editor." or "controller." is refused (false, nothing locked or written) off the message thread.
        False also when the file cannot be opened, another process holds it for 150 ms, the file
        cannot be read before the write, or the save fails (then memory is put back as it was).
        A file that exists but does not parse is moved aside to a sibling ending ".bad". */
    [[nodiscard]] bool setValues (const juce::NamedValueSet& batch);

    /** A key's value as a batch maker sees it: the per-user value, else the all-users one. */
    using Lookup = std::function<std::optional<juce::String> (const juce::String& key)>;

    /** As setValues, but the batch is made by `makeBatch` under both locks from the values the write
        has just reloaded: for a value worked out from a stored one (a count), so that another
        process's change in between is built on, not overwritten. An empty batch writes nothing (true).
        `makeBatch` must not call back into this object's writes. */
    [[nodiscard]] bool updateValues (const std::function<juce::NamedValueSet (const Lookup&)>& makeBatch);

    /** Message thread only. Re-reads the file from disk under both locks. */
    [[nodiscard]] bool reload();

    /** The settings file's path, and the inter-process lock name derived from it. */
    [[nodiscard]] const juce::File& getFile() const noexcept { return file; }
    [[nodiscard]] const juce::String& getProcessLockName() const noexcept { return processLock->getName(); }

    /** "TarnelUI-" + lower-case hex of the path's 64-bit hash: every process opening the file agrees. */
    [[nodiscard]] static juce::String processLockNameFor (const juce::File& settingsFile);
    /** The options every process opens the file with; their default file is the settings file. */
    [[nodiscard]] static juce::PropertiesFile::Options makeOptions();
    /** The all-users file read as the fallback of absent keys (never written here). */
    [[nodiscard]] static juce::File allUsersFile();

    juce::ListenerList<TooltipsListener> tooltipsListeners;

    SharedSettingsFile (const SharedSettingsFile&) = delete;
    SharedSettingsFile& operator= (const SharedSettingsFile&) = delete;

private:
    /** Runs `action` under `lock`, then `processLock` (150 ms); false when the inter-process lock is
        not had. */
    template <typename Action>
    [[nodiscard]] bool withFileLocked (Action&& action)
    {
        const juce::ScopedLock sl (lock);
        openIfNeeded();

        const ProcessLock::ScopedEnter pl (*processLock, processLockTimeoutMs);
        if (! pl.isLocked())
            return false;
        return action();
    }

    // Under `lock`: reads the file the first time anything is asked of it.
    void openIfNeeded();
    // Both under `lock` and `processLock`. The reload moves a corrupt file aside.
    [[nodiscard]] bool reloadLocked();
    [[nodiscard]] bool writeLocked (const juce::NamedValueSet& batch);
    // Under both locks, after a reload: sets the batch in memory and saves, or puts memory back.
    [[nodiscard]] bool storeLocked (const juce::NamedValueSet& batch);
    [[nodiscard]] std::optional<juce::String> lookUp (const juce::String& key);
    void moveAside();

    juce::CriticalSection lock;
    juce::File file;
    std::unique_ptr<ProcessLock> processLock;
    std::atomic<bool> opened { false };

    // Held only for in-memory reads and changes, so readers never wait for the disk or the other process.
    juce::CriticalSection valuesLock;
    SettingsValues values;
    SettingsValues allUsersValues;
};
} // namespace detail

/** A cheap, copyable handle to the process's shared settings file. The file object lives as long as
    any handle; the next handle after the last one went re-reads the file. Reads are any thread and
    never touch the disk; see SharedSettingsFile for writes. */
class SharedSettings
{
public:
    // Keys shared by every product that uses the file.
    static constexpr const char* showTooltipsKey = "showTooltips";
    static constexpr const char* tooltipsOffHintShownKey = "tooltipsOffHintShown";
    static constexpr const char* reduceVisualEffectsKey = "reduceVisualEffects";
    static constexpr const char* checkForUpdatesKey = "checkForUpdates";

    /** Keys are joined with "." : makeKey ("editor", "Pruma", "width") is "editor.Pruma.width". */
    [[nodiscard]] static juce::String makeKey (const juce::String& a, const juce::String& b, const juce::String& c);

    /** Gets or makes the process's file object. */
    SharedSettings();

    /** Message thread only: re-reads the file. False off the message thread, without a message
        manager, when the file cannot be opened, after 150 ms of waiting for another process, or when
        the read fails. */
    [[nodiscard]] bool reload();

    /** The value held in memory (as of opening, the last reload or the last write), else the default.
        A key absent from the per-user file is looked up in the all-users file first. */
    [[nodiscard]] bool getBool (juce::StringRef key, bool defaultValue) const;
    [[nodiscard]] int getInt (juce::StringRef key, int defaultValue) const;
    [[nodiscard]] juce::String getString (juce::StringRef key, const juce::String& defaultValue) const;

    [[nodiscard]] int getTooltipsOffHintShown() const;
    /** Message thread or any: "tooltipsOffHintShown" + 1, counted from the value the write reloads
        (so showings other processes counted meanwhile are kept; the count never goes down). False
        as setValues; memory then keeps the old count. */
    [[nodiscard]] bool addTooltipsOffHintShown();

    /** (width, height) of "editor.<key>.width" / "editor.<key>.height", each with its default. */
    [[nodiscard]] std::pair<int, int> getEditorSize (const juce::String& key, int defaultWidth,
                                                     int defaultHeight) const;
    /** Message thread only: both keys in one batch. */
    [[nodiscard]] bool setEditorSize (const juce::String& key, int width, int height);

    /** A batch of one; see SharedSettingsFile::setValues. */
    [[nodiscard]] bool setValue (const juce::String& key, const juce::var& value);
    [[nodiscard]] bool setValues (const juce::NamedValueSet& batch) { return file().setValues (batch); }

    /** The shared file object, for its tooltips listener list. */
    [[nodiscard]] detail::SharedSettingsFile& file() const noexcept { return *shared; }

private:
    std::shared_ptr<detail::SharedSettingsFile> shared;
};
} // namespace plexa4::ui
