/*
 * Runs update checks on a worker thread and keeps their results in memory and in the settings
 * file. checkIfDue() decides on the calling thread and starts a worker; threadMain() then goes
 * through run() and fetch() and ends in finishAttempt(), which clears or extends the back-off.
 * stateLock guards the configuration, the last result and the back-off; streamLock guards the swap
 * of the worker and the open stream, so that cancel() can reach a blocked attempt. Neither lock is
 * held while a thread is joined or a stream connects or reads. configure() has to come first,
 * since an empty product or version keeps checks from starting.
 */
#include "updates/Checker.h"

#include "updates/BackOff.h"
#include "updates/ThreadPriority.h"
#include "updates/UpdateReply.h"
#include "updates/Watchdog.h"
#include "updates/WebAddress.h"
#include "updates/WorkerThread.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace tarnel::updates
{
namespace
{
constexpr juce::int64 oneDayMs = 86400000;
constexpr const char* noCheckVariable = "TARNEL_NO_UPDATE_CHECK";

std::atomic<int> sharedSpinLock { 0 };
std::weak_ptr<Checker> sharedChecker;

class ScopedSpinLock
{
public:
    ScopedSpinLock()
    {
        // The first twenty failed tries repeat at once, as the lock is held only briefly; from
        // then on each failure gives up the time slice.
        for (int attempt = 0; ! tryTake(); ++attempt)
            if (attempt >= 20)
                std::this_thread::yield();
    }

    ~ScopedSpinLock() { sharedSpinLock.store (0, std::memory_order_release); }

    ScopedSpinLock (const ScopedSpinLock&) = delete;
    ScopedSpinLock& operator= (const ScopedSpinLock&) = delete;

private:
    static bool tryTake() noexcept
    {
        int expected = 0;
        // Acquire pairs with the release in the destructor, so the next holder sees the
        // sharedChecker its predecessor stored.
        return sharedSpinLock.compare_exchange_strong (expected, 1, std::memory_order_acquire);
    }
};

juce::String makeKey (const juce::String& prefix, const juce::String& product, const juce::String& name)
{
    return prefix + product + "." + name;
}

// A success this recent makes a new check pointless. A checkedAt in the future (the clock was set
// back, or the setting is damaged) must not stop checks for good, so only 0 <= age < 1 day counts.
bool isRecentSuccess (juce::int64 checkedAt, juce::int64 wallClockMs) noexcept
{
    if (checkedAt <= 0)
        return false;

    // checkedAt is positive here. A success at 1000 still counts at 86400999 (age 86399999) and no
    // longer at 86401000 (age exactly one day).
    const auto age = wallClockMs - checkedAt;
    return age >= 0 && age < oneDayMs;
}

bool isRedirectStatus (int status) noexcept
{
    // Other 3xx codes, such as 304, are not followed and fail in fetch() like any status but 200.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

juce::String safeAddressOrEmpty (const juce::String& address)
{
    return tarnel::detail::isSafeWebAddress (address) ? address : juce::String();
}
} // namespace

//==============================================================================
class Checker::ExitListener final : public juce::WebInputStream::Listener
{
public:
    explicit ExitListener (const tarnel::detail::WorkerThread& w) : worker (w) {}

    bool postDataSendProgress (juce::WebInputStream&, int, int) override { return ! worker.cancelled.load(); }

private:
    const tarnel::detail::WorkerThread& worker;
};

struct Checker::Reply
{
    // Stays false in the empty Reply that fetch() returns on every failure, so run() need not
    // guess from the body.
    bool complete = false;
    juce::String body;
};

//==============================================================================
std::shared_ptr<Checker> Checker::shared()
{
    // Held over both the lookup and the store; otherwise two threads could each find nothing and
    // make a Checker of their own.
    const ScopedSpinLock spin;

    if (auto existing = sharedChecker.lock())
        return existing;

    // std::make_shared cannot reach the private constructor. sharedChecker is weak, so it does not
    // keep the Checker alive.
    std::shared_ptr<Checker> made (new Checker());
    sharedChecker = made;
    return made;
}

Checker::Checker() = default;

Checker::~Checker()
{
    cancel();

    std::unique_ptr<tarnel::detail::WorkerThread> last;
    {
        const juce::ScopedLock sl (streamLock);
        // Only the pointer is moved under the lock. Joining with streamLock held would deadlock,
        // because the worker takes it in publishStream() and withdrawStream().
        last = std::move (worker);
    }

    if (last != nullptr)
        last->join();
}

void Checker::configure (const juce::String& newProductCode, const juce::String& newCurrentVersion,
                         const juce::String& newEndpoint)
{
    const juce::ScopedLock sl (stateLock);
    productCode = newProductCode;
    currentVersion = newCurrentVersion;
    endpoint = newEndpoint;
    // Comes after the assignments, as the settings keys contain productCode. The lock is still
    // held, so no reader sees the new product with the old result.
    loadFromSettings();
}

void Checker::setTestSwitches (TestSwitches newSwitches)
{
    const juce::ScopedLock sl (stateLock);
    switches = std::move (newSwitches);
}

void Checker::loadFromSettings()
{
    info = {};
    info.product = productCode;
    info.version = currentVersion;
    info.latest = settings.getString (settingsKey ("latest"), {});
    // Stored addresses are opened later too, so a damaged or edited file gets the same check as a reply.
    info.page = safeAddressOrEmpty (settings.getString (settingsKey ("page"), {}));
    info.download = safeAddressOrEmpty (settings.getString (settingsKey ("download"), {}));
    // Stored as text; a missing or non-numeric entry reads as 0, which means never checked.
    info.checkedAt = settings.getString (settingsKey ("checkedAt"), "0").getLargeIntValue();
}

bool Checker::checkIfDue()
{
    if (std::getenv (noCheckVariable) != nullptr || busy.load())
        return false;

    // Runs twice: first as a cheap test before the file is touched, then again because the reload
    // may have brought in a newer success.
    auto isDueByState = [this]
    {
        const juce::ScopedLock sl (stateLock);
        if (productCode.isEmpty() || currentVersion.isEmpty())
            return false;
        if (isRecentSuccess (info.checkedAt, wallClockNow()))
            return false;
        return nextAttemptMs <= 0 || now() >= nextAttemptMs;
    };

    if (! isDueByState())
        return false;

    // Another instance sharing the file may have checked, or switched checks off, since this one
    // last read it: look at the file itself before going to the network.
    if (settings.reload())
    {
        const juce::ScopedLock sl (stateLock);
        // Only a newer stamp replaces the result in memory, so a result whose write failed is not
        // lost to an older one in the file.
        if (settings.getString (settingsKey ("checkedAt"), "0").getLargeIntValue() > info.checkedAt)
            loadFromSettings();
    }

    if (! settings.getBool (plexa4::ui::SharedSettings::checkForUpdatesKey, true) || ! isDueByState())
        return false;

    // Made before the swap, so that a failed allocation leaves the old worker in place.
    auto next = std::make_unique<tarnel::detail::WorkerThread> ("Tarnel update check");
    std::unique_ptr<tarnel::detail::WorkerThread> previous;
    {
        const juce::ScopedLock sl (streamLock);
        previous = std::move (worker);
        worker = std::move (next);
    }

    // busy was false above, and clearing it is the last thing threadMain() does, so this wait is
    // short.
    if (previous != nullptr)
        previous->join();
    previous.reset();

    // Set before the start: a quick attempt could otherwise clear busy first and have it set
    // afterwards, blocking every later check.
    busy = true;
    try
    {
        if (worker->start (*this))
            return true;
    }
    catch (...)
    {
    }

    busy = false;
    // A thread that could not be started counts as a failed attempt, so frequent calls do not
    // retry at once.
    finishAttempt (false);
    return false;
}

Checker::Info Checker::getInfo() const
{
    const juce::ScopedLock sl (stateLock);
    return info;
}

bool Checker::isUpdateAvailable() const
{
    // One copy supplies both versions, so they belong to the same result even if the worker
    // replaces info meanwhile.
    const auto known = getInfo();
    return tarnel::detail::isNewerVersion (known.latest, known.version);
}

bool Checker::isDismissed() const
{
    const auto known = getInfo();
    // An undismissed product reads as empty text, which would equal an empty latest; hence the
    // first test. Dismissing 1.2 does not hide 1.3.
    return known.latest.isNotEmpty() && settings.getString (settingsKey ("dismissed"), {}) == known.latest;
}

juce::String Checker::settingsKey (const juce::String& name) const
{
    // loadFromSettings() calls this with stateLock already held, which works because
    // juce::CriticalSection is re-entrant.
    const juce::ScopedLock sl (stateLock);
    return makeKey (keyPrefix, productCode, name);
}

Checker::Info Checker::parseResponse (const juce::String& body, const juce::String& product,
                                      const juce::String& version)
{
    const auto fields = tarnel::detail::readReply (body, tarnel::detail::platformToken());

    Info parsed;
    parsed.product = product;
    parsed.version = version;
    parsed.latest = fields.latest;
    parsed.page = fields.page;
    parsed.download = fields.download;
    return parsed;
}

void Checker::cancel()
{
    const juce::ScopedLock sl (streamLock);

    if (worker == nullptr || worker->cancelled.load())
        return;

    // Flag and stream change under one lock. A stream already published is cancelled below; one
    // that is not yet published is refused by publishStream().
    worker->cancelled = true;

    if (stream != nullptr)
        stream->cancel();
}

//==============================================================================
void Checker::threadMain (const tarnel::detail::WorkerThread& self)
{
    tarnel::detail::lowerCurrentThreadPriority();

    bool ok = false;
    try
    {
        ok = run (self);
    }
    catch (...)
    {
        ok = false;
    }

    // The back-off is recorded before busy is cleared, so a checkIfDue() that finds busy false
    // also sees the new waiting time.
    finishAttempt (ok);
    busy = false;
}

bool Checker::run (const tarnel::detail::WorkerThread& self)
{
    juce::String product, version, address;
    bool allowPlainHttpToLoopback = false;
    int watchdogMs = 0;
    {
        // Copied in one go, so a configure() during the attempt cannot mix two configurations, and
        // the lock is free during the request.
        const juce::ScopedLock sl (stateLock);
        product = productCode;
        version = currentVersion;
        address = endpoint;
        allowPlainHttpToLoopback = switches.allowPlainHttpToLoopback;
        watchdogMs = switches.watchdogMs;
    }

    if (! tarnel::detail::isAllowedRequestAddress (address, allowPlainHttpToLoopback))
        return false;

    const auto request = juce::URL (address)
                             .withParameter ("product", product)
                             .withParameter ("platform", tarnel::detail::platformToken())
                             .withParameter ("version", version);

    Reply reply;
    {
        tarnel::detail::Watchdog watchdog;
        // Limits the attempt as a whole. Two redirects make three requests, whose connection
        // timeouts alone could add up to 15000 ms, beyond the default 12000.
        watchdog.start (watchdogMs, [this] { cancel(); });
        reply = fetch (self, request, allowPlainHttpToLoopback);
        watchdog.stop();
    }

    if (! reply.complete || self.cancelled.load())
        return false;

    auto result = parseResponse (reply.body, product, version);
    // readReply() leaves latest empty for a refused body as well as for a missing version; both
    // count as failures and keep the stored result.
    if (result.latest.isEmpty())
        return false;

    {
        const juce::ScopedLock sl (stateLock);
        result.checkedAt = wallClockNow();
    }

    // One batch, so another process never reads a new version beside an old address.
    juce::NamedValueSet batch;
    // Uses the copied product rather than settingsKey(), which would file this result under
    // another product if configure() had run meanwhile.
    batch.set (makeKey (keyPrefix, product, "latest"), result.latest);
    batch.set (makeKey (keyPrefix, product, "page"), result.page);
    batch.set (makeKey (keyPrefix, product, "download"), result.download);
    batch.set (makeKey (keyPrefix, product, "checkedAt"), juce::String (result.checkedAt));
    (void) settings.setValues (batch); // a failed write is not retried; memory holds the result anyway

    {
        const juce::ScopedLock sl (stateLock);
        info = result;
    }

    // Sent after info is replaced and outside the lock, so a listener that calls getInfo() finds
    // the new result.
    sendChangeMessage();
    return true;
}

Checker::Reply Checker::fetch (const tarnel::detail::WorkerThread& self, const juce::URL& firstAddress,
                               bool allowPlainHttpToLoopback)
{
    auto address = firstAddress;

    // JUCE lets libcurl follow redirects to any scheme, so they are followed here, each checked.
    for (int redirects = 0;; ++redirects)
    {
        auto webStream = std::make_unique<juce::WebInputStream> (address, false);
        webStream->withExtraHeaders ("Accept: application/json")
            .withConnectionTimeout (connectionTimeoutMs)
            .withNumRedirectsToFollow (0);

        // Published before connecting, so that cancel() can also interrupt a connection attempt
        // that blocks.
        if (! publishStream (self, webStream.get()))
            return {};

        // Declared after webStream and so destroyed before it: on every exit, and before each
        // further hop, the pointer is withdrawn while the stream still exists.
        const juce::ScopeGuard withdraw { [this] { withdrawStream(); } };

        ExitListener listener (self);
        // A refused connection "connects" with status 0, so the error flag is checked too.
        if (! webStream->connect (&listener) || streamFailed (*webStream) || self.cancelled.load())
            return {};

        const auto status = webStream->getStatusCode();

        if (isRedirectStatus (status))
        {
            // With a maximum of 2, the redirects met at counts 0 and 1 are followed and a third
            // ends the attempt.
            if (redirects >= maxRedirects)
                return {};

            // JUCE 7.0.5's curl stream drops the first header line of a reply, so a Location sent
            // first is not seen; the attempt then fails as for a redirect without a target.
            const auto next =
                tarnel::detail::resolveRedirect (address.toString (true), webStream->getResponseHeaders()["Location"]);
            if (! tarnel::detail::isAllowedRequestAddress (next, allowPlainHttpToLoopback))
                return {};

            address = juce::URL (next);
            continue;
        }

        if (status != 200)
            return {};

        juce::MemoryOutputStream body (256);
        char buffer[1024];
        bool reachedEnd = false;

        // The size is tested before each read, so the last one may pass the limit by at most 1023
        // bytes: 16383 + 1024 = 17407.
        while (! self.cancelled.load() && body.getDataSize() < static_cast<size_t> (maxBodyBytes))
        {
            const auto got = webStream->read (buffer, static_cast<int> (sizeof (buffer)));
            if (got <= 0)
            {
                reachedEnd = true;
                break;
            }
            body.write (buffer, static_cast<size_t> (got));
        }

        if (self.cancelled.load())
            return {};

        // A connection that breaks off looks like a normal end of stream to a reader; only the
        // stream's error flag and the announced length tell them apart.
        if (reachedEnd)
        {
            // Negative when the server announced no length; then only the error flag can tell.
            // With 900 announced and 512 read, the reply is discarded.
            const auto announced = webStream->getTotalLength();
            if (streamFailed (*webStream) || (announced >= 0 && static_cast<size_t> (announced) != body.getDataSize()))
                return {};
        }

        auto text = tarnel::detail::replyText (static_cast<const char*> (body.getData()), body.getDataSize());
        if (! text.has_value())
            return {};

        return { true, std::move (*text) };
    }
}

bool Checker::publishStream (const tarnel::detail::WorkerThread& self, juce::WebInputStream* newStream)
{
    const juce::ScopedLock sl (streamLock);

    // Once cancelled, no stream may appear that cancel() would no longer reach.
    if (self.cancelled.load())
        return false;

    stream = newStream;
    return true;
}

void Checker::withdrawStream()
{
    const juce::ScopedLock sl (streamLock);
    stream = nullptr;
}

bool Checker::streamFailed (const juce::WebInputStream& s)
{
    const juce::ScopedLock sl (streamLock);
    return s.isError();
}

void Checker::finishAttempt (bool ok)
{
    const juce::ScopedLock sl (stateLock);

    if (ok)
    {
        failures = 0;
        nextAttemptMs = 0;
        return;
    }

    // The delay depends on the failures before this one: the first waits 60000 ms plus up to
    // 15000, the fourth (n = 3) 480000 plus up to 120000.
    const auto n = failures;
    failures = juce::jmin (n + 1, tarnel::detail::maxCountedFailures);
    const auto delay = tarnel::detail::backOffDelayMs (n);
    // nextInt() excludes its upper bound, hence the + 1. The widest spread, a quarter of six
    // hours, is 5400000 and fits an int.
    const auto spread = juce::Random().nextInt (static_cast<int> (tarnel::detail::backOffSpreadMs (n)) + 1);
    nextAttemptMs = now() + delay + spread;
}

juce::int64 Checker::now() const
{
    // Callers hold stateLock, which guards switches. The steady clock keeps a change of the system
    // time from stretching or skipping the back-off.
    if (switches.steadyClock)
        return switches.steadyClock();

    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

juce::int64 Checker::wallClockNow() const
{
    // Wall-clock time, because checkedAt is compared across processes and later runs. Callers hold
    // stateLock here too.
    return switches.wallClock ? switches.wallClock() : juce::Time::currentTimeMillis();
}
} // namespace tarnel::updates
