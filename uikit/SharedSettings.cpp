/*
 * Keeps one settings file per process, shared by the SharedSettings objects alive in it, and lets
 * several processes write it without losing each other's values. The constructor joins the living
 * file object or makes a new one under a spin lock. Getters answer from memory and fall back to
 * the caller's default. Setters gather their keys into a batch; it is written by re-reading the
 * file, applying the batch and saving, and memory is rolled back when the save fails.
 */
#include "uikit/SharedSettings.h"

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace plexa4::ui
{
namespace
{
std::atomic<int> fileSpinLock { 0 };
// Weak, so the file object dies with its last SharedSettings and the next one constructed makes a
// new one.
std::weak_ptr<detail::SharedSettingsFile> processFile;

// Getting or making the file object is rare and short; a spin lock keeps it free of static-init order.
class SpinLockGuard
{
public:
    SpinLockGuard()
    {
        for (int attempt = 0;; ++attempt)
        {
            int expected = 0;
            // Acquire pairs with the release store in the destructor, so the new holder sees the
            // processFile its predecessor wrote.
            if (fileSpinLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
                return;
            if (attempt >= 20)
                std::this_thread::yield();
        }
    }
    ~SpinLockGuard() { fileSpinLock.store (0, std::memory_order_release); }

    SpinLockGuard (const SpinLockGuard&) = delete;
    SpinLockGuard& operator= (const SpinLockGuard&) = delete;
};

bool isOnMessageThread()
{
    // Without a message manager no thread counts as the message thread, so the keys bound to it
    // are refused.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

// Editor sizes and controller defaults are written by UI code; a worker writing them would race it.
bool holdsMessageThreadKeys (const juce::NamedValueSet& batch)
{
    for (const auto& pair : batch)
    {
        const auto name = pair.name.toString();
        if (name.startsWith ("editor.") || name.startsWith ("controller."))
            return true;
    }
    return false;
}
} // namespace

namespace detail
{
juce::PropertiesFile::Options SharedSettingsFile::makeOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "TarnelUI";
    options.filenameSuffix = ".settings";
    options.folderName = "Tarnel Audio";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Negative turns off JUCE's timed saving: a changed value reaches the disk when saveIfNeeded()
    // runs in writeLocked, while the batch can still be rolled back.
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::String SharedSettingsFile::processLockNameFor (const juce::File& settingsFile)
{
    // Processes using the same path get the same name and so exclude each other; hashing keeps
    // path separators out of it.
    return "TarnelUI-" + juce::String::toHexString (settingsFile.getFullPathName().hashCode64());
}

SharedSettingsFile::SharedSettingsFile()
{
    const auto options = makeOptions();
    file = options.getDefaultFile();
    processLock = std::make_unique<ProcessLock> (processLockNameFor (file));
    properties.setStorageParameters (options);
}

SharedSettingsFile::~SharedSettingsFile() = default;

juce::PropertiesFile* SharedSettingsFile::getPropertiesFile()
{
    const juce::ScopedLock sl (lock);
    return properties.getUserSettings();
}

bool SharedSettingsFile::reloadLocked (juce::PropertiesFile& props)
{
    if (props.reload())
        return true;

    // A file that reads but does not parse would fail every later write, so no preference could
    // ever be saved again. Keep it beside for inspection and carry on from what memory holds.
    const auto current = props.getFile();
    if (! current.existsAsFile())
        return false;
    {
        // The inner scope closes the stream before the move below, since Windows can refuse to
        // rename an open file.
        juce::FileInputStream in (current);
        if (in.failedToOpen())
            return false; // unreadable is not corrupt: leave it alone
    }

    // An earlier ".bad" file is kept; the new one then gets a name not yet in use.
    auto aside = current.getSiblingFile (current.getFileName() + ".bad");
    if (aside.exists())
        aside = aside.getNonexistentSibling (false);
    if (! current.moveFileTo (aside))
        return false;

    // JUCE counts a missing file as loaded, so this succeeds now that the damaged one is out of
    // the way.
    return props.reload();
}

bool SharedSettingsFile::reload()
{
    if (! isOnMessageThread())
        return false;
    return withFileLocked ([this] (juce::PropertiesFile& props) { return reloadLocked (props); });
}

bool SharedSettingsFile::setValues (const juce::NamedValueSet& batch)
{
    // One such key refuses the whole batch, so it is never half written.
    if (holdsMessageThreadKeys (batch) && ! isOnMessageThread())
        return false;

    return withFileLocked ([this, &batch] (juce::PropertiesFile& props) { return writeLocked (props, batch); });
}

bool SharedSettingsFile::writeLocked (juce::PropertiesFile& props, const juce::NamedValueSet& batch)
{
    // Values other processes wrote since our last read must survive this write.
    if (! reloadLocked (props))
        return false;

    // Only the batch's keys can change below, so only they are remembered and put back.
    std::vector<std::pair<juce::String, std::optional<juce::String>>> before;
    // Taken after the reload, so a rollback restores what other processes saved last and not this
    // process's older values.
    before.reserve (static_cast<size_t> (batch.size()));
    auto& held = props.getAllProperties();
    for (const auto& pair : batch)
    {
        const auto name = pair.name.toString();
        if (held.containsKey (name))
            before.emplace_back (name, held.getValue (name, {}));
        else
            before.emplace_back (name, std::nullopt);
    }

    for (const auto& pair : batch)
        props.setValue (pair.name.toString(), pair.value);

    // True also when the batch changed nothing and no write was due.
    if (props.saveIfNeeded())
        return true;

    // Keys the batch added go again; keys it changed get their old text back.
    for (const auto& [name, value] : before)
    {
        // An empty optional means the key was absent, which differs from a key holding empty text.
        if (value.has_value())
            held.set (name, *value);
        else
            held.remove (juce::StringRef (name));
    }
    // Memory is back to its state before the batch; a flag left set would make a later
    // saveIfNeeded() write again.
    props.setNeedsToBeSaved (false);
    return false;
}
} // namespace detail

juce::String SharedSettings::makeKey (const juce::String& a, const juce::String& b, const juce::String& c)
{
    // ("editor", "main", "width") gives "editor.main.width", a key that holdsMessageThreadKeys
    // recognises by its prefix.
    return a + "." + b + "." + c;
}

SharedSettings::SharedSettings()
{
    const SpinLockGuard guard;
    // The guard covers both lookup and creation, so two threads cannot each make a file object.
    shared = processFile.lock();
    if (shared == nullptr)
    {
        shared = std::make_shared<detail::SharedSettingsFile>();
        processFile = shared;
    }
}

bool SharedSettings::reload()
{
    return shared->reload();
}

bool SharedSettings::getBool (juce::StringRef key, bool defaultValue) const
{
    // Values saved by another process show up after reload() or after this process's next write,
    // which re-reads the file first.
    auto* props = shared->getPropertiesFile();
    return props != nullptr ? props->getBoolValue (key, defaultValue) : defaultValue;
}

int SharedSettings::getInt (juce::StringRef key, int defaultValue) const
{
    auto* props = shared->getPropertiesFile();
    return props != nullptr ? props->getIntValue (key, defaultValue) : defaultValue;
}

juce::String SharedSettings::getString (juce::StringRef key, const juce::String& defaultValue) const
{
    auto* props = shared->getPropertiesFile();
    return props != nullptr ? props->getValue (key, defaultValue) : defaultValue;
}

int SharedSettings::getTooltipsOffHintShown() const
{
    return getInt (tooltipsOffHintShownKey, 0);
}

std::pair<int, int> SharedSettings::getEditorSize (const juce::String& key, int defaultWidth, int defaultHeight) const
{
    // Each side falls back on its own: a stored width with no stored height gives that width and
    // defaultHeight.
    return { getInt (makeKey ("editor", key, "width"), defaultWidth),
             getInt (makeKey ("editor", key, "height"), defaultHeight) };
}

bool SharedSettings::setEditorSize (const juce::String& key, int width, int height)
{
    // One batch for both sides, so a failed save cannot leave a new width beside an old height.
    juce::NamedValueSet batch;
    batch.set (makeKey ("editor", key, "width"), width);
    batch.set (makeKey ("editor", key, "height"), height);
    return shared->setValues (batch);
}

bool SharedSettings::setValue (const juce::String& key, const juce::var& value)
{
    juce::NamedValueSet batch;
    batch.set (key, value);
    return shared->setValues (batch);
}
} // namespace plexa4::ui
