#pragma once

#include "uikit/settings/SharedSettings.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tarnel::detail
{
class WorkerThread;
}

namespace tarnel::updates
{
/** The process-wide update checker: at most once a day, and with a growing, randomly spread delay
    after failures, it asks the maker's update service whether a newer version exists, on a worker
    thread of the lowest normal priority, and keeps the answer in the shared UI settings file
    ("updates.<product>.latest", "page", "download", "checkedAt"), where every instance and every
    later run finds it.

    A caller takes it with shared(), calls configure() once, listens for its change message (sent
    on the message thread after a check stored a result), calls checkIfDue() from time to time on
    the message thread, and shows getInfo() when isUpdateAvailable() and not isDismissed(). To
    dismiss a version it writes getInfo().latest under settingsKey ("dismissed").

    Nothing is checked while the environment variable "TARNEL_NO_UPDATE_CHECK" exists (whatever its
    value) or the shared setting "checkForUpdates" is false. */
class Checker : public juce::ChangeBroadcaster
{
public:
    /** The last known result. */
    struct Info
    {
        juce::String product;      ///< the configured product code
        juce::String version;      ///< the running version
        juce::String latest;       ///< newest version offered; empty = none known
        juce::String page;         ///< an https page about it, or empty
        juce::String download;     ///< this platform's https download address, or empty
        juce::int64 checkedAt = 0; ///< wall-clock ms since 1970 of the last successful check; 0 = never
    };

    /** Switches for the tests only; a product build never changes them. */
    struct TestSwitches
    {
        /** Also allows plain "http://" to 127.0.0.1, ::1 and localhost (the tests' local server). */
        bool allowPlainHttpToLoopback = false;
        /** How long one attempt may run before it is cancelled. */
        int watchdogMs = 12000;
        /** Replace the steady clock of the back-off and the wall clock of the 24-hour rule
            (both in milliseconds) when set. */
        std::function<juce::int64()> steadyClock;
        std::function<juce::int64()> wallClock;
    };

    /** The process's Checker, made on first use; it dies with its last holder. Any thread. */
    [[nodiscard]] static std::shared_ptr<Checker> shared();

    /** Cancels a running attempt and waits for its thread to end. */
    ~Checker() override;

    /** Sets the product code, the running version (dot-separated) and the endpoint URL (https, path
        "/api/updates"), then loads the stored results. Must come before the first check. Any thread. */
    void configure (const juce::String& productCode, const juce::String& currentVersion, const juce::String& endpoint);

    /** Message thread. Starts a check when one is due: checks enabled, configured, not already
        running, no success within the last 24 hours (by this or any other instance sharing the
        settings file), and no back-off pending. True when a check was started. Cheap when nothing
        is due, so it can be called often. */
    bool checkIfDue();

    /** True while an attempt runs. Any thread. */
    [[nodiscard]] bool isChecking() const noexcept { return busy.load(); }

    /** A copy of the last known result. Any thread. */
    [[nodiscard]] Info getInfo() const;

    /** True when the known latest version is newer than the running one. Any thread. */
    [[nodiscard]] bool isUpdateAvailable() const;

    /** True when a latest version is known and the user dismissed exactly that version. Any thread. */
    [[nodiscard]] bool isDismissed() const;

    /** "updates." + product code + "." + name. */
    [[nodiscard]] juce::String settingsKey (const juce::String& name) const;

    /** Reads one reply of the update service (see detail::readReply); checkedAt stays 0. */
    [[nodiscard]] static Info parseResponse (const juce::String& body, const juce::String& product,
                                             const juce::String& version);

    /** Cancels the running attempt, for good; a later check starts afresh. Any thread. */
    void cancel();

    /** Message thread, before a check. */
    void setTestSwitches (TestSwitches switches);

    /** The request's limits. */
    static constexpr int connectionTimeoutMs = 5000;
    static constexpr int maxRedirects = 2;
    static constexpr int maxBodyBytes = 16384;

    Checker (const Checker&) = delete;
    Checker& operator= (const Checker&) = delete;

private:
    friend class tarnel::detail::WorkerThread;
    class ExitListener;
    struct Reply;

    Checker();

    // The attempt reads its own worker's cancelled flag through self, never through `worker`, which
    // the next check and the destructor replace.
    void threadMain (const tarnel::detail::WorkerThread& self);
    bool run (const tarnel::detail::WorkerThread& self);
    [[nodiscard]] Reply fetch (const tarnel::detail::WorkerThread& self, const juce::URL& firstAddress,
                               bool allowPlainHttpToLoopback);
    [[nodiscard]] bool publishStream (const tarnel::detail::WorkerThread& self, juce::WebInputStream* newStream);
    void withdrawStream();
    /** The stream's error flag, read under the lock cancel() holds: JUCE's curl stream reads its handle
        for it unlocked, while its cancel frees that handle. */
    [[nodiscard]] bool streamFailed (const juce::WebInputStream& s);
    void finishAttempt (bool ok);
    void loadFromSettings();
    [[nodiscard]] juce::int64 now() const;
    [[nodiscard]] juce::int64 wallClockNow() const;

    juce::CriticalSection stateLock;
    juce::CriticalSection streamLock;
    juce::WebInputStream* stream = nullptr;
    juce::String productCode;
    juce::String currentVersion;
    juce::String endpoint;
    const juce::String keyPrefix { "updates." };
    juce::int64 nextAttemptMs = 0;
    int failures = 0;
    Info info;
    TestSwitches switches;
    plexa4::ui::SharedSettings settings;
    std::atomic<bool> busy { false };
    std::unique_ptr<tarnel::detail::WorkerThread> worker;
};
} // namespace tarnel::updates
