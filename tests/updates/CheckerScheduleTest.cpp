/*
 * Drives a Checker through its scheduling rules: when checkIfDue starts an attempt, when it
 * declines, and what it takes from the shared settings file. Two test clocks steer this: wallMs
 * dates the last success, which counts for 24 hours, and steadyMs times the back-off after
 * failures. The work runs on a worker thread, so a test waits until the checker is idle before it
 * counts requests or moves a clock again. Tests that need answers use a local server and those
 * that need failures mostly use a port where nothing listens. Results are seeded in the settings
 * file before the checker is made, or written behind its back to prove that it reads the file
 * again.
 */
#include "CheckerFixture.h"

#include "updates/BackOff.h"

#include <future>
#include <ostream>
#include <set>

namespace
{
using namespace tarnel::test;
using tarnel::detail::backOffDelayMs;
using tarnel::detail::backOffSpreadMs;

/** A server that always answers well, and counts. */
class ScheduleTest : public CheckerTest
{
protected:
    LocalHttpServer server { [] (const HttpRequest&) { return HttpReply::withBody (200, goodBody()); } };
};

TEST_F (ScheduleTest, TheEnvironmentVariableStopsEveryCheckWhateverItsValue)
{
    makeChecker (server.url());
    for (const char* value : { "1", "0", "", "no" })
    {
        ::setenv (ScopedUpdateChecksAllowed::name, value, 1);
        EXPECT_FALSE (checker->checkIfDue()) << "value \"" << value << "\"";
    }
    ::unsetenv (ScopedUpdateChecksAllowed::name);
    EXPECT_EQ (server.requestCount(), 0u);
    // Shows that the zero count above came from the variable: the same checker and server do run a
    // check once it is unset.
    EXPECT_TRUE (checkAndWait()) << "and without it the check runs";
}

TEST_F (ScheduleTest, TheSettingOffStopsEveryCheck)
{
    makeChecker (server.url());
    // Written after makeChecker, so the checker has to look at the setting when asked, not only
    // when it is set up.
    ASSERT_TRUE (settings.setValue (plexa4::ui::SharedSettings::checkForUpdatesKey, false));
    EXPECT_FALSE (checker->checkIfDue());
    EXPECT_EQ (server.requestCount(), 0u);
}

TEST_F (ScheduleTest, NothingRunsBeforeConfigure)
{
    auto unconfigured = Checker::shared();
    EXPECT_FALSE (unconfigured->checkIfDue());
    unconfigured->configure (product, "", juce::String (server.url()));
    EXPECT_FALSE (unconfigured->checkIfDue());
    EXPECT_EQ (server.requestCount(), 0u);
}

// One stored checkedAt and the verdict expected for it. The offset stays text because the table is
// built before any fixture, and so any wallMs, exists.
struct AgeCase
{
    // Also becomes the suffix of the GoogleTest name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    juce::String storedCheckedAt; // relative to the wall clock: "now-<ms>", "now+<ms>" or literal
    bool due;
    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
    // bytes of the struct.
    friend void PrintTo (const AgeCase& c, std::ostream* os) { *os << c.name; }
};

class LastSuccessAge : public ScheduleTest, public ::testing::WithParamInterface<AgeCase>
{
};

TEST_P (LastSuccessAge, OnlyARecentPastSuccessSkipsTheCheck)
{
    const auto& text = GetParam().storedCheckedAt;
    const auto now = wallMs.load();
    // Both prefixes are four characters long, so substring (4) leaves the number. "now-86340000"
    // becomes now minus 86340000, one minute short of the 86400000 ms in a day and thus not due.
    // Literals such as "yesterday" are stored unchanged.
    const auto value = text.startsWith ("now-")   ? juce::String (now - text.substring (4).getLargeIntValue())
                       : text.startsWith ("now+") ? juce::String (now + text.substring (4).getLargeIntValue())
                                                  : text;
    ASSERT_TRUE (settings.setValue (key ("checkedAt"), value));
    makeChecker (server.url());

    EXPECT_EQ (checker->checkIfDue(), GetParam().due);
    // The request is sent by the worker, so counting before it is idle could miss it.
    EXPECT_TRUE (waitUntilIdle());
    EXPECT_EQ (server.requestCount(), GetParam().due ? 1u : 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Ages, LastSuccessAge, ::testing::Values (
    AgeCase { "a_minute_ago",              "now-60000",    false },
    AgeCase { "23h59m_ago",                "now-86340000", false },
    AgeCase { "just_now",                  "now-0",        false },
    AgeCase { "24h_ago",                   "now-86400000", true },
    AgeCase { "a_week_ago",                "now-604800000", true },
    AgeCase { "an_hour_in_the_future",     "now+3600000",  true },
    AgeCase { "a_year_in_the_future",      "now+31536000000", true },
    AgeCase { "never",                     "0",            true },
    AgeCase { "damaged",                   "yesterday",    true },
    AgeCase { "negative",                  "-5",           true }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST_F (ScheduleTest, AtMostOneRequestADayAcrossInstancesSharingTheFile)
{
    makeChecker (server.url());
    ASSERT_TRUE (checkAndWait());
    ASSERT_EQ (server.requestCount(), 1u);

    // The next run (a new Checker reading the file afresh) finds the result and does not ask again.
    checker->removeChangeListener (&changes);
    // Dropping the last reference makes the next Checker a new object. With a holder left, the old
    // one would answer from memory and the file would not be tested.
    checker.reset();
    makeChecker (server.url());
    // No second request has been made at this point, so the version can only have come from the
    // file.
    EXPECT_EQ (checker->getInfo().latest, "1.2.0");
    EXPECT_FALSE (checker->checkIfDue());
    EXPECT_EQ (server.requestCount(), 1u);
}

TEST_F (ScheduleTest, ACheckByAnotherProcessMeanwhileIsSeenBeforeAsking)
{
    makeChecker (server.url()); // loaded before the other process wrote

    // Another process writes the file behind this one's back.
    juce::PropertiesFile other (plexa4::ui::detail::SharedSettingsFile::makeOptions());
    other.setValue (key ("latest"), "1.5.0");
    other.setValue (key ("page"), "https://tarnel.example/1.5.0");
    other.setValue (key ("download"), "https://tarnel.example/1.5.0.tar.gz");
    // One second old, well within the 24 hours, so a checker that reads the file again must
    // decline.
    other.setValue (key ("checkedAt"), juce::String (wallMs.load() - 1000));
    // Until save() the values exist only in this object's memory.
    ASSERT_TRUE (other.save());

    EXPECT_FALSE (checker->checkIfDue());
    EXPECT_EQ (server.requestCount(), 0u);
    // The fresh read must reach getInfo as well, not just the decision whether to ask.
    EXPECT_EQ (checker->getInfo().latest, "1.5.0");
    EXPECT_EQ (checker->getInfo().download, "https://tarnel.example/1.5.0.tar.gz");
}

TEST_F (ScheduleTest, SwitchedOffByAnotherProcessMeanwhile)
{
    makeChecker (server.url());
    juce::PropertiesFile other (plexa4::ui::detail::SharedSettingsFile::makeOptions());
    other.setValue (plexa4::ui::SharedSettings::checkForUpdatesKey, false);
    ASSERT_TRUE (other.save());

    EXPECT_FALSE (checker->checkIfDue());
    EXPECT_EQ (server.requestCount(), 0u);
}

//==============================================================================
/** Steps the test clock from `from` until checkIfDue starts an attempt; gives the step it started at. */
juce::int64 firstDueTime (CheckerTest::Checker& checker, std::atomic<juce::int64>& clock, juce::int64 from,
                          juce::int64 to, juce::int64 step)
{
    // On success the clock stays at the step that was due, so the failure of that attempt is dated
    // there and the caller can read it back from the clock.
    for (auto t = from; t <= to; t += step)
    {
        clock = t;
        if (checker.checkIfDue())
            return t;
    }
    // Callers compare the result with the earliest allowed time, so -1 fails their ASSERT_GE.
    return -1;
}

TEST_F (CheckerTest, FailuresBackOffExponentiallyWithASpreadUpToAQuarter)
{
    makeChecker ("http://127.0.0.1:" + std::to_string (LocalHttpServer::unusedPort()) + "/api/updates");
    // This is failure 1, which the loop examines as n = 0. Each later round examines the failure
    // that the round before it provoked.
    ASSERT_TRUE (checkAndWait());

    // The n-th failure in a row (n from 0) waits delay(n) plus at most a quarter of it.
    for (int n = 0; n < 12; ++n)
    {
        // The clock moves only when the test moves it, so it still shows the moment at which the
        // last failure was recorded.
        const auto failedAt = steadyMs.load();
        const auto delay = backOffDelayMs (n);
        const auto spread = backOffSpreadMs (n);

        // One millisecond short of the bare delay, where even a spread of zero must not let a
        // check start.
        steadyMs = failedAt + delay - 1;
        EXPECT_FALSE (checker->checkIfDue()) << "too early after failure " << n + 1;

        // For a first delay of 60000 ms the spread is up to 15000 ms and the step 300 ms.
        const auto step = spread / 50;
        // The extra step is needed because the probe can notice the due time up to one step late.
        const auto dueAt = firstDueTime (*checker, steadyMs, failedAt + delay, failedAt + delay + spread + step, step);
        ASSERT_GE (dueAt, failedAt + delay) << "never due after failure " << n + 1;
        EXPECT_LE (dueAt, failedAt + delay + spread + step) << "after failure " << n + 1;
        // The worker reads the steady clock to date the failure. Moving the clock before it is
        // done would shift the start of the next wait.
        ASSERT_TRUE (waitUntilIdle());
    }
}

TEST_F (CheckerTest, TheSpreadIsRandom)
{
    const auto endpoint = "http://127.0.0.1:" + std::to_string (LocalHttpServer::unusedPort()) + "/api/updates";
    std::set<juce::int64> dueTimes;

    for (int run = 0; run < 6; ++run)
    {
        makeChecker (endpoint); // a fresh Checker starts with no failures
        ASSERT_TRUE (checkAndWait());
        const auto failedAt = steadyMs.load();
        // 60000 ms plus a quarter is 75000 ms, and one more step of 500 ms gives the upper limit.
        const auto dueAt = firstDueTime (*checker, steadyMs, failedAt + 60000, failedAt + 75500, 500);
        ASSERT_GE (dueAt, failedAt + 60000) << "not due within 1 to 1.25 minutes";
        // Kept relative to the failure, since the clock runs on from one run to the next and
        // absolute times would always differ.
        dueTimes.insert (dueAt - failedAt);
        ASSERT_TRUE (waitUntilIdle());
        checker->removeChangeListener (&changes);
        checker.reset();
    }

    // Steps of 500 ms split the spread into about 30 slots. With an even spread, six runs would
    // share one slot about once in 30^5, or 24 million, tries.
    EXPECT_GT (dueTimes.size(), 1u) << "six first retries all at the same time";
}

TEST_F (CheckerTest, ASuccessClearsTheBackOff)
{
    // Written by the test and read on the server's threads, hence atomic. It is declared before
    // the server so that it outlives them.
    std::atomic<bool> healthy { false };
    LocalHttpServer server ([&] (const HttpRequest&)
                            { return healthy ? Reply::withBody (200, goodBody()) : Reply::withBody (503, ""); });
    makeChecker (server.url());

    for (int n = 0; n < 4; ++n)
    {
        ASSERT_TRUE (checkAndWait());
        // Moves past the longest possible wait for this failure, so the next checkAndWait is due
        // whatever the random part was.
        steadyMs += backOffDelayMs (n) + backOffSpreadMs (n);
    }

    healthy = true;
    ASSERT_TRUE (checkAndWait());
    EXPECT_EQ (checker->getInfo().latest, "1.2.0");

    steadyMs += 1;
    EXPECT_FALSE (checker->checkIfDue()) << "the 24-hour rule holds after a success";

    // A day later the next failure counts as the first again.
    healthy = false;
    // Only the wall clock moves, which ends the 24-hour rule without helping any back-off along.
    wallMs += oneDayMs;
    ASSERT_TRUE (checkAndWait());
    const auto failedAt = steadyMs.load();
    // Enough for a first failure only. Had the four earlier ones still counted, this would be the
    // fifth, with the longer delay of n = 4, and the check would be declined.
    steadyMs = failedAt + backOffDelayMs (0) + backOffSpreadMs (0);
    EXPECT_TRUE (checker->checkIfDue());
    EXPECT_TRUE (waitUntilIdle());
}

//==============================================================================
TEST_F (ScheduleTest, DismissalHoldsForThatVersionOnly)
{
    ASSERT_TRUE (settings.setValue (key ("dismissed"), "1.2.0"));
    makeChecker (server.url());
    EXPECT_FALSE (checker->isDismissed()) << "nothing known yet";
    EXPECT_FALSE (checker->isUpdateAvailable());

    ASSERT_TRUE (checkAndWait());
    EXPECT_TRUE (checker->isUpdateAvailable());
    // A dismissal does not hide the update: isUpdateAvailable stays true beside it, so callers
    // have to ask both.
    EXPECT_TRUE (checker->isDismissed());

    // Takes effect without another check, because the stored version no longer equals the latest
    // one, 1.2.0.
    ASSERT_TRUE (settings.setValue (checker->settingsKey ("dismissed"), "1.1.0"));
    EXPECT_FALSE (checker->isDismissed());
}

TEST_F (ScheduleTest, NothingIsDismissedWhileNoVersionIsKnown)
{
    makeChecker (server.url());
    EXPECT_FALSE (checker->isDismissed()) << "no dismissal stored";

    ASSERT_TRUE (settings.setValue (key ("dismissed"), ""));
    EXPECT_FALSE (checker->isDismissed()) << "an empty dismissal stored";
}

TEST_F (CheckerTest, TheWorkerStaysBusyUntilItsOutcomeIsRecorded)
{
    makeChecker ("http://127.0.0.1:" + std::to_string (LocalHttpServer::unusedPort()) + "/api/updates");

    // A failure reads the steady clock inside finishAttempt, on the worker: hold it there.
    const auto testThread = std::this_thread::get_id();
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    // Lets only the first worker read block. A second set_value on the same promise would throw.
    std::atomic<bool> held { false };

    Checker::TestSwitches switches;
    // This is a new set of switches, so the loopback permission and the wall clock are given again
    // along with the steady clock.
    switches.allowPlainHttpToLoopback = true;
    switches.wallClock = [this] { return wallMs.load(); };
    switches.steadyClock = [&, released]
    {
        // The test thread must pass straight through, as it is the one that later releases the
        // worker.
        if (std::this_thread::get_id() != testThread && ! held.exchange (true))
        {
            entered.set_value();
            // Bounded, so that an assertion failing before the release cannot leave the worker
            // stuck.
            released.wait_for (std::chrono::seconds (10));
        }
        return steadyMs.load();
    };
    checker->setTestSwitches (switches);

    ASSERT_TRUE (checker->checkIfDue());
    // Once this is ready the worker is known to be inside the clock call, so the isChecking test
    // below does not depend on timing.
    ASSERT_EQ (entered.get_future().wait_for (std::chrono::seconds (10)), std::future_status::ready)
        << "no failure was recorded";
    EXPECT_TRUE (checker->isChecking()) << "busy was cleared before the outcome was recorded";
    release.set_value();

    ASSERT_TRUE (waitUntilIdle());
    EXPECT_FALSE (checker->checkIfDue()) << "the failure backs off";
}

TEST_F (CheckerTest, OneCheckerPerProcessMadeAfreshAfterTheLastHolder)
{
    auto first = Checker::shared();
    auto second = Checker::shared();
    EXPECT_EQ (first.get(), second.get());

    // Observes the object without keeping it alive. If it expires, shared() holds no owning
    // reference of its own.
    std::weak_ptr<Checker> watch = first;
    first.reset();
    second.reset();
    EXPECT_TRUE (watch.expired());

    storeResult ("2.0.1", 0);
    ASSERT_TRUE (settings.setValue (key ("page"), "https://tarnel.example/$(id)"));
    auto fresh = Checker::shared();
    fresh->configure (product, "2.0", "https://tarnel.example/api/updates");
    const auto info = fresh->getInfo();
    EXPECT_EQ (info.product, product);
    EXPECT_EQ (info.version, "2.0");
    EXPECT_EQ (info.latest, "2.0.1");
    EXPECT_EQ (info.page, "") << "an unsafe stored address is not handed out";
    EXPECT_EQ (info.download, "https://tarnel.example/old.tar.gz");
    // Ties the fixture's key() to the checker's own naming, on which the tests that seed the file
    // rely.
    EXPECT_EQ (fresh->settingsKey ("latest"), key ("latest"));
    // 2.0.1 must rank above 2.0 although the two have different numbers of parts.
    EXPECT_TRUE (fresh->isUpdateAvailable());
}
} // namespace
