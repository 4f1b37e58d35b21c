#pragma once

#include "LocalHttpServer.h"
#include "updates/Checker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace tarnel::test
{
/** Unsets "TARNEL_NO_UPDATE_CHECK" (which the test main sets for every test) and puts it back. */
class ScopedUpdateChecksAllowed
{
public:
    ScopedUpdateChecksAllowed()
    {
        if (const auto* value = std::getenv (name))
            saved = value;
        ::unsetenv (name);
    }

    ~ScopedUpdateChecksAllowed()
    {
        if (saved.has_value())
            ::setenv (name, saved->c_str(), 1);
        else
            ::unsetenv (name);
    }

    ScopedUpdateChecksAllowed (const ScopedUpdateChecksAllowed&) = delete;
    ScopedUpdateChecksAllowed& operator= (const ScopedUpdateChecksAllowed&) = delete;

    static constexpr const char* name = "TARNEL_NO_UPDATE_CHECK";

private:
    std::optional<std::string> saved;
};

/** Counts change messages; the tests deliver them with dispatchPendingMessages. */
struct ChangeCounter final : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** Waits until `checker`'s running attempt has ended, then delivers its change message; false when it
    did not end within `limit`. */
[[nodiscard]] inline bool waitUntilCheckerIdle (updates::Checker& checker, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (checker.isChecking())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    checker.dispatchPendingMessages();
    return true;
}

/** A Checker on the tests' loopback server, with checks allowed, "checkForUpdates" on and a product
    code of its own per test, so results of one test never show in another. */
class CheckerTest : public ::testing::Test
{
public:
    using Checker = tarnel::updates::Checker;
    using Reply = HttpReply;

    static constexpr const char* runningVersion = "1.0.0";
    static constexpr juce::int64 oneDayMs = 86400000;

    void SetUp() override
    {
        static int counter = 0;
        product = "Test" + juce::String (++counter) + "x" + juce::String (::getpid());
        ASSERT_TRUE (settings.setValue (plexa4::ui::SharedSettings::checkForUpdatesKey, true));
    }

    void TearDown() override
    {
        if (checker != nullptr)
            checker->removeChangeListener (&changes);
        checker.reset();
    }

    /** Makes the process's Checker for this test's product on endpoint, with plain HTTP to loopback
        allowed and the test clocks in place. */
    void makeChecker (const std::string& endpoint, int watchdogMs = 12000)
    {
        checker = Checker::shared();
        checker->configure (product, runningVersion, juce::String (endpoint));
        Checker::TestSwitches switches;
        switches.allowPlainHttpToLoopback = true;
        switches.watchdogMs = watchdogMs;
        switches.steadyClock = [this] { return steadyMs.load(); };
        switches.wallClock = [this] { return wallMs.load(); };
        checker->setTestSwitches (std::move (switches));
        checker->addChangeListener (&changes);
    }

    /** Waits until the running attempt has ended; false when it did not end within the limit. */
    [[nodiscard]] bool waitUntilIdle (std::chrono::milliseconds limit = std::chrono::seconds (10)) const
    {
        return waitUntilCheckerIdle (*checker, limit);
    }

    /** checkIfDue, then the attempt to its end. True when an attempt started. */
    bool checkAndWait()
    {
        const auto started = checker->checkIfDue();
        EXPECT_TRUE (waitUntilIdle());
        return started;
    }

    [[nodiscard]] juce::String key (const juce::String& name) const { return "updates." + product + "." + name; }
    [[nodiscard]] juce::String stored (const juce::String& name) const
    {
        return settings.getString (key (name), "<absent>");
    }

    void storeResult (const juce::String& latest, juce::int64 checkedAt)
    {
        juce::NamedValueSet batch;
        batch.set (key ("latest"), latest);
        batch.set (key ("page"), "https://tarnel.example/old");
        batch.set (key ("download"), "https://tarnel.example/old.tar.gz");
        batch.set (key ("checkedAt"), juce::String (checkedAt));
        ASSERT_TRUE (settings.setValues (batch));
    }

    static std::string goodBody()
    {
        return R"({"latest":" 1.2.0 ","page":"https://tarnel.example/pruma/1.2.0",)"
               R"("download":{"win":"https://tarnel.example/w.exe","mac":"https://tarnel.example/m.dmg",)"
               R"("linux":"https://tarnel.example/pruma-1.2.0.tar.gz"}})";
    }

    ScopedUpdateChecksAllowed checksAllowed;
    plexa4::ui::SharedSettings settings;
    juce::String product;
    std::atomic<juce::int64> steadyMs { 1000000 };
    std::atomic<juce::int64> wallMs { juce::Time::currentTimeMillis() };
    ChangeCounter changes;
    std::shared_ptr<Checker> checker;
};
} // namespace tarnel::test
