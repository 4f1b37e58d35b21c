#include "uikit/settings/SharedSettings.h"

#include "presets/files/AtomicWrite.h"

#include <atomic>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace plexa4::ui
{
namespace
{
std::atomic<int> fileSpinLock { 0 };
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
namespace
{
#if JUCE_LINUX || JUCE_BSD
// Where a Linux user looks for settings: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
juce::File linuxConfigFolder()
{
    const auto configured = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    if (juce::File::isAbsolutePath (configured))
        return juce::File (configured);
    return juce::File ("~/.config");
}
#endif

constexpr const char* folderName = "Tarnel Audio";
} // namespace

juce::PropertiesFile::Options SharedSettingsFile::makeOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "TarnelUI";
    options.filenameSuffix = ".settings";
#if JUCE_LINUX || JUCE_BSD
    // JUCE puts a relative folder name in the home folder itself; an absolute one is taken as it is.
    options.folderName = linuxConfigFolder().getChildFile (folderName).getFullPathName();
#else
    options.folderName = folderName;
#endif
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File SharedSettingsFile::allUsersFile()
{
    auto options = makeOptions();
    options.folderName = folderName;
    options.commonToAllUsers = true;
    return options.getDefaultFile();
}

juce::String SharedSettingsFile::processLockNameFor (const juce::File& settingsFile)
{
    return "TarnelUI-" + juce::String::toHexString (settingsFile.getFullPathName().hashCode64());
}

SharedSettingsFile::SharedSettingsFile()
{
    file = makeOptions().getDefaultFile();
    processLock = std::make_unique<ProcessLock> (processLockNameFor (file));
}

SharedSettingsFile::~SharedSettingsFile() = default;

void SharedSettingsFile::openIfNeeded()
{
    if (opened.load (std::memory_order_acquire))
        return;

    SettingsValues common;
    if (readSettingsFile (allUsersFile(), common) != SettingsFileRead::ok)
        common.clear(); // not ours to move aside

    // Moving a damaged file aside needs the file to ourselves; without the lock the next write does it.
    const ProcessLock::ScopedEnter pl (*processLock, processLockTimeoutMs);
    SettingsValues own;
    if (readSettingsFile (file, own) == SettingsFileRead::corrupt && pl.isLocked())
        moveAside();

    {
        const juce::ScopedLock vl (valuesLock);
        values = std::move (own);
        allUsersValues = std::move (common);
    }
    opened.store (true, std::memory_order_release);
}

void SharedSettingsFile::moveAside()
{
    // One piece of evidence is enough; a file damaged again and again must not fill the folder.
    const auto aside = file.getSiblingFile (file.getFileName() + ".bad");
    aside.deleteRecursively();
    file.moveFileTo (aside);
}

std::optional<juce::String> SharedSettingsFile::getValue (const juce::String& key)
{
    if (! opened.load (std::memory_order_acquire))
    {
        const juce::ScopedLock sl (lock);
        openIfNeeded();
    }

    return lookUp (key);
}

bool SharedSettingsFile::reloadLocked()
{
    SettingsValues onDisk;
    switch (readSettingsFile (file, onDisk))
    {
        case SettingsFileRead::ok:
            break;
        case SettingsFileRead::absent:
            return true;
        case SettingsFileRead::corrupt:
            // A damaged file would fail every later write, so no preference could ever be saved
            // again. Keep it beside for inspection and carry on from what memory holds.
            moveAside();
            return ! file.exists();
        case SettingsFileRead::unreadable:
            return false; // unreadable is not corrupt: leave it alone
    }

    // Keys only memory holds stay, as they always did with juce::PropertiesFile::reload.
    const juce::ScopedLock vl (valuesLock);
    for (auto& [key, value] : onDisk)
        values[key] = std::move (value);
    return true;
}

bool SharedSettingsFile::reload()
{
    if (! isOnMessageThread())
        return false;
    return withFileLocked ([this] { return reloadLocked(); });
}

bool SharedSettingsFile::setValues (const juce::NamedValueSet& batch)
{
    if (holdsMessageThreadKeys (batch) && ! isOnMessageThread())
        return false;

    return withFileLocked ([this, &batch] { return writeLocked (batch); });
}

bool SharedSettingsFile::updateValues (const std::function<juce::NamedValueSet (const Lookup&)>& makeBatch)
{
    return withFileLocked (
        [this, &makeBatch]
        {
            if (! reloadLocked())
                return false;

            const auto batch = makeBatch ([this] (const juce::String& key) { return lookUp (key); });
            if (holdsMessageThreadKeys (batch) && ! isOnMessageThread())
                return false;
            return storeLocked (batch);
        });
}

std::optional<juce::String> SharedSettingsFile::lookUp (const juce::String& key)
{
    const juce::ScopedLock vl (valuesLock);
    if (const auto found = values.find (key); found != values.end())
        return found->second;
    if (const auto found = allUsersValues.find (key); found != allUsersValues.end())
        return found->second;
    return std::nullopt;
}

bool SharedSettingsFile::writeLocked (const juce::NamedValueSet& batch)
{
    // Values other processes wrote since our last read must survive this write.
    return reloadLocked() && storeLocked (batch);
}

bool SharedSettingsFile::storeLocked (const juce::NamedValueSet& batch)
{
    std::string text;
    std::vector<std::pair<juce::String, std::optional<juce::String>>> before;
    {
        const juce::ScopedLock vl (valuesLock);
        bool changed = false;
        before.reserve (static_cast<size_t> (batch.size()));
        for (const auto& pair : batch)
        {
            const auto name = pair.name.toString();
            const auto value = pair.value.toString();
            const auto held = values.find (name);
            before.emplace_back (name,
                                 held != values.end() ? std::optional<juce::String> (held->second) : std::nullopt);
            if (held == values.end() || held->second != value)
            {
                values[name] = value;
                changed = true;
            }
        }
        if (! changed)
            return true;
        text = writeSettingsText (values);
    }

    // Never write what the next start would treat as damaged (too large, an unreadable number).
    SettingsValues check;
    if (parseSettingsText (text, check)
        && tarnel::files::writeFileAtomically (file.getFullPathName().toStdString(), text))
        return true;

    // Keys the batch added go again; keys it changed get their old text back.
    const juce::ScopedLock vl (valuesLock);
    for (auto it = before.rbegin(); it != before.rend(); ++it)
    {
        if (it->second.has_value())
            values[it->first] = *it->second;
        else
            values.erase (it->first);
    }
    return false;
}
} // namespace detail

juce::String SharedSettings::makeKey (const juce::String& a, const juce::String& b, const juce::String& c)
{
    return a + "." + b + "." + c;
}

SharedSettings::SharedSettings()
{
    const SpinLockGuard guard;
    shared = processFile.lock();
    if (shared == nullptr)
    {
        shared = std::make_shared<detail::SharedSettingsFile>();
        processFile = shared;
    }
}

bool SharedSettings::reload() { return shared->reload(); }

bool SharedSettings::getBool (juce::StringRef key, bool defaultValue) const
{
    // As juce::PropertySet reads a bool: any number but 0 is true.
    const auto value = shared->getValue (key);
    return value.has_value() ? value->getLargeIntValue() != 0 : defaultValue;
}

namespace
{
// Read wide: a number beyond int gives the default instead of wrapping into range.
int toInt (const std::optional<juce::String>& value, int defaultValue)
{
    if (! value.has_value())
        return defaultValue;
    const auto wide = value->getLargeIntValue();
    return wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max() ? static_cast<int> (wide)
                                                                                              : defaultValue;
}
} // namespace

int SharedSettings::getInt (juce::StringRef key, int defaultValue) const
{
    return toInt (shared->getValue (key), defaultValue);
}

juce::String SharedSettings::getString (juce::StringRef key, const juce::String& defaultValue) const
{
    return shared->getValue (key).value_or (defaultValue);
}

int SharedSettings::getTooltipsOffHintShown() const { return getInt (tooltipsOffHintShownKey, 0); }

bool SharedSettings::addTooltipsOffHintShown()
{
    return shared->updateValues (
        [] (const detail::SharedSettingsFile::Lookup& lookUp)
        {
            const auto stored = toInt (lookUp (tooltipsOffHintShownKey), 0);
            juce::NamedValueSet batch;
            batch.set (tooltipsOffHintShownKey, stored < std::numeric_limits<int>::max() ? stored + 1 : stored);
            return batch;
        });
}

std::pair<int, int> SharedSettings::getEditorSize (const juce::String& key, int defaultWidth, int defaultHeight) const
{
    return { getInt (makeKey ("editor", key, "width"), defaultWidth),
             getInt (makeKey ("editor", key, "height"), defaultHeight) };
}

bool SharedSettings::setEditorSize (const juce::String& key, int width, int height)
{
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
