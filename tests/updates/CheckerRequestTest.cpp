/*
 * Runs a real Checker over real sockets against an in-process HTTP server and checks what an
 * attempt requests, stores and announces. A test starts its server first, because the port goes
 * into the endpoint, may seed an older result, then calls makeChecker. checkAndWait runs the
 * attempt to its end; tests that act during it call checkIfDue themselves. Failures show as an
 * unchanged result and a second checkIfDue that returns false. The fixture's clocks stand still
 * unless a test moves them, so back-off does not depend on real time.
 */
#include "CheckerFixture.h"

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <ostream>

namespace
{
using namespace tarnel::test;
using namespace std::chrono_literals;

TEST_F (CheckerTest, AGoodReplyIsStoredTogetherAndBroadcast)
{
    LocalHttpServer server ([] (const HttpRequest&) { return Reply::withBody (200, goodBody()); });
    makeChecker (server.url());

    // Nothing moves the fixture's wall clock here, so checkedAt can be compared exactly instead of
    // within a range.
    const auto before = wallMs.load();
    ASSERT_TRUE (checkAndWait());

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].target, "/api/updates?product=" + product.toStdString() + "&platform=linux&version=1.0.0");
    EXPECT_NE (requests[0].headers.find ("Accept: application/json"), std::string::npos);

    const auto info = checker->getInfo();
    // goodBody sends " 1.2.0 " with blanks around it, so this also shows that the version is
    // trimmed.
    EXPECT_EQ (info.latest, "1.2.0");
    EXPECT_EQ (info.page, "https://tarnel.example/pruma/1.2.0");
    // The body offers win, mac and linux downloads; the linux one must be picked, matching the
    // platform in the request.
    EXPECT_EQ (info.download, "https://tarnel.example/pruma-1.2.0.tar.gz");
    EXPECT_EQ (info.checkedAt, before);
    EXPECT_TRUE (checker->isUpdateAvailable());
    EXPECT_FALSE (checker->isDismissed());
    EXPECT_EQ (changes.count, 1);

    // What another process finds in the file itself.
    juce::PropertiesFile onDisk (plexa4::ui::detail::SharedSettingsFile::makeOptions());
    EXPECT_EQ (onDisk.getValue (key ("latest")), "1.2.0");
    EXPECT_EQ (onDisk.getValue (key ("page")), "https://tarnel.example/pruma/1.2.0");
    EXPECT_EQ (onDisk.getValue (key ("download")), "https://tarnel.example/pruma-1.2.0.tar.gz");
    EXPECT_EQ (onDisk.getValue (key ("checkedAt")), juce::String (before));
}

TEST_F (CheckerTest, UnsafeAddressesInAReplyAreStoredEmpty)
{
    LocalHttpServer server (
        [] (const HttpRequest&)
        {
            // The page holds a blank and "$(", and the download's \" decodes to a quote inside the
            // address. The j delimiter is needed because the page ends in )", which would close a
            // plain raw string.
            return Reply::withBody (200, R"j({"latest":"1.3","page":"https://t.example/$(touch /tmp/owned)",)j"
                                         R"("download":{"linux":"https://t.example/a\"b"}})");
        });
    // Seeds addresses from an older result, so the empty strings below prove they were
    // overwritten. A missing key would read as "<absent>", not as empty.
    storeResult ("1.1", 0);
    makeChecker (server.url());

    ASSERT_TRUE (checkAndWait());
    EXPECT_EQ (stored ("latest"), "1.3");
    EXPECT_EQ (stored ("page"), "");
    EXPECT_EQ (stored ("download"), "");
    EXPECT_EQ (checker->getInfo().page, "");
}

//==============================================================================
struct FailureCase
{
    // Becomes the suffix of the generated test's name, so it must be unique in its suite and use
    // only letters, digits and underscores.
    const char* name;
    std::function<HttpReply (const HttpRequest&)> reply;
    // One when the first reply settles the attempt; three for the chain whose first two redirects
    // are followed and whose third is not.
    std::size_t expectedRequests = 1;
    // GoogleTest finds this through argument-dependent lookup and prints the case's name instead
    // of the raw bytes of the struct.
    friend void PrintTo (const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class FailedAttempt : public CheckerTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P (FailedAttempt, LeavesTheStoredResultAndBacksOff)
{
    LocalHttpServer server (GetParam().reply);
    storeResult ("1.1", 0);
    makeChecker (server.url());

    ASSERT_TRUE (checkAndWait());

    // Also shows that an attempt does not ask again by itself after a bad reply.
    EXPECT_EQ (server.requestCount(), GetParam().expectedRequests);
    EXPECT_EQ (checker->getInfo().latest, "1.1");
    EXPECT_EQ (checker->getInfo().checkedAt, 0);
    EXPECT_EQ (stored ("latest"), "1.1");
    EXPECT_EQ (stored ("page"), "https://tarnel.example/old");
    EXPECT_EQ (stored ("checkedAt"), "0");
    EXPECT_EQ (changes.count, 0);
    // steadyMs has not moved since the attempt, so this call falls inside the back-off.
    EXPECT_FALSE (checker->checkIfDue()) << "a failure backs off";
}

// A depth of 2 gives {"latest":"1.2","x":[[]]}. The text is well formed and names a version, so a
// refusal cannot come from bad syntax or a missing version.
std::string deeplyNested (int depth)
{
    return R"({"latest":"1.2","x":)" + std::string (static_cast<std::size_t> (depth), '[')
           + std::string (static_cast<std::size_t> (depth), ']') + "}";
}

// Keeps its position in the request path, so the handler needs no state. With hopsBeforeAnswer 2,
// /api/updates leads to /hop1, /hop1 to /hop2, and /hop2 gets the body. With 3, /hop2 points on to
// /hop3, which the checker must not ask for.
HttpReply redirectChain (const HttpRequest& request, int hopsBeforeAnswer)
{
    // rfind with position 0 is a prefix test, and substr (4) drops "/hop". Other paths count as
    // hop 0. std::stoi throws when no digits follow, so locations built here must end in a number.
    const auto hop = request.target.rfind ("/hop", 0) == 0 ? std::stoi (request.target.substr (4)) : 0;
    return hop < hopsBeforeAnswer ? HttpReply::redirect (302, "/hop" + std::to_string (hop + 1))
                                  : HttpReply::withBody (200, CheckerTest::goodBody());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Replies, FailedAttempt, ::testing::Values (
    FailureCase { "status_404",          [] (const HttpRequest&) { return HttpReply::withBody (404, CheckerTest::goodBody()); } },
    FailureCase { "status_500",          [] (const HttpRequest&) { return HttpReply::withBody (500, CheckerTest::goodBody()); } },
    FailureCase { "status_503",          [] (const HttpRequest&) { return HttpReply::withBody (503, "{}"); } },
    FailureCase { "empty_body",          [] (const HttpRequest&) { return HttpReply::withBody (200, ""); } },
    FailureCase { "malformed_json",      [] (const HttpRequest&) { return HttpReply::withBody (200, R"({"latest":"1.2",)"); } },
    FailureCase { "not_an_object",       [] (const HttpRequest&) { return HttpReply::withBody (200, R"(["1.2"])"); } },
    FailureCase { "no_version",          [] (const HttpRequest&) { return HttpReply::withBody (200, R"({"page":"https://t.example/"})"); } },
    FailureCase { "object_as_latest",    [] (const HttpRequest&) { return HttpReply::withBody (200, R"({"latest":{"major":9}})"); } },
    FailureCase { "number_as_latest",    [] (const HttpRequest&) { return HttpReply::withBody (200, R"({"latest":9})"); } },
    FailureCase { "nested_too_deep",     [] (const HttpRequest&) { return HttpReply::withBody (200, deeplyNested (100000)); } },
    FailureCase { "invalid_utf8",        [] (const HttpRequest&) { return HttpReply::withBody (200, "{\"latest\":\"1.2\xff\"}"); } },
    // A whole JSON object arrives, but the connection breaks before the announced end.
    FailureCase { "cut_before_length",   [] (const HttpRequest&) { return HttpReply::cutOff (CheckerTest::goodBody(), CheckerTest::goodBody().size() + 50); } },
    FailureCase { "chunked_cut_off",     [] (const HttpRequest&) { return HttpReply::chunkedCutOff (CheckerTest::goodBody()); } },
    FailureCase { "third_redirect",      [] (const HttpRequest& r) { return redirectChain (r, 3); }, 3 },
    FailureCase { "redirect_to_http_elsewhere", [] (const HttpRequest&) { return HttpReply::redirect (302, "http://updates.invalid/api/updates"); } },
    FailureCase { "redirect_to_ftp",     [] (const HttpRequest&) { return HttpReply::redirect (301, "ftp://127.0.0.1/api/updates"); } },
    FailureCase { "redirect_to_user_at", [] (const HttpRequest&) { return HttpReply::redirect (307, "http://x@127.0.0.1/"); } },
    FailureCase { "redirect_relative",   [] (const HttpRequest&) { return HttpReply::redirect (302, "hop1"); } },
    FailureCase { "redirect_no_location",[] (const HttpRequest&) { return HttpReply { "HTTP/1.1 302 Found\r\nServer: t\r\nContent-Length: 0\r\n\r\n" }; } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST_F (CheckerTest, TwoRedirectsAreFollowedByHand)
{
    // Two is the longest chain that may succeed; with the third_redirect case it pins the limit
    // from both sides.
    LocalHttpServer server ([] (const HttpRequest& r) { return redirectChain (r, 2); });
    makeChecker (server.url());

    ASSERT_TRUE (checkAndWait());
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 3u);
    EXPECT_EQ (requests[1].target, "/hop1");
    EXPECT_EQ (requests[2].target, "/hop2");
    EXPECT_EQ (checker->getInfo().latest, "1.2.0");
}

//==============================================================================
// Redirect targets that a second, live server would answer well: the refused ones must never be
// asked, so a zero count means the check refused them and not that they were out of reach.
struct RedirectCase
{
    const char* name;
    // A function, because the target server's port is known only once that server exists.
    std::function<std::string (int targetPort)> location;
    // True when the target must be asked once and its body stored; false when it must see no
    // request and the attempt must fail.
    bool followed;
    friend void PrintTo (const RedirectCase& c, std::ostream* os) { *os << c.name; }
};

class RedirectHop : public CheckerTest, public ::testing::WithParamInterface<RedirectCase>
{
};

TEST_P (RedirectHop, IsCheckedBeforeItIsAsked)
{
    // The order of these three matters: the location needs the target's port, and the redirecting
    // handler captures the location by reference, so the location must outlive that server.
    LocalHttpServer target ([] (const HttpRequest&) { return HttpReply::withBody (200, goodBody()); });
    const auto location = GetParam().location (target.port());
    LocalHttpServer redirecting ([&] (const HttpRequest&) { return HttpReply::redirect (302, location); });
    makeChecker (redirecting.url());

    ASSERT_TRUE (checkAndWait());
    EXPECT_EQ (redirecting.requestCount(), 1u);

    if (GetParam().followed)
    {
        EXPECT_EQ (target.requestCount(), 1u);
        EXPECT_EQ (checker->getInfo().latest, "1.2.0");
    }
    else
    {
        EXPECT_EQ (target.requestCount(), 0u) << "the refused target " << location << " was asked";
        EXPECT_TRUE (checker->getInfo().latest.isEmpty());
        EXPECT_FALSE (checker->checkIfDue()) << "a refused redirect is a failure";
    }
}

// The numeric address keeps name resolution out of the tests.
std::string loopback (int port, const std::string& path) { return "http://127.0.0.1:" + std::to_string (port) + path; }

// clang-format off
INSTANTIATE_TEST_SUITE_P (Locations, RedirectHop, ::testing::Values (
    RedirectCase { "allowed_loopback",  [] (int port) { return loopback (port, "/moved"); }, true },
    RedirectCase { "user_information",  [] (int port) { return "http://tarnel@127.0.0.1:" + std::to_string (port) + "/api/updates"; }, false },
    RedirectCase { "shell_characters",  [] (int port) { return loopback (port, "/api/$(id)"); }, false },
    RedirectCase { "backquote",         [] (int port) { return loopback (port, "/api/`id`"); }, false },
    RedirectCase { "too_long",          [] (int port) { return loopback (port, "/" + std::string (2100, 'a')); }, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST_F (CheckerTest, APlainHttpEndpointIsNeverContactedWithoutTheTestSwitch)
{
    LocalHttpServer server ([] (const HttpRequest&) { return Reply::withBody (200, goodBody()); });
    makeChecker (server.url());
    Checker::TestSwitches productSwitches;
    productSwitches.steadyClock = [this] { return steadyMs.load(); };
    // Replaces the switches makeChecker set, so allowPlainHttpToLoopback is back at its default.
    // The steady clock is handed over again to keep the back-off check below on the test's time.
    checker->setTestSwitches (productSwitches);

    ASSERT_TRUE (checkAndWait());
    // checkIfDue still reports a started attempt; it has to end without a single request.
    EXPECT_EQ (server.requestCount(), 0u);
    EXPECT_TRUE (checker->getInfo().latest.isEmpty());
    EXPECT_FALSE (checker->checkIfDue()) << "counted as a failure";
}

TEST_F (CheckerTest, ARefusedConnectionIsAFailure)
{
    // Nothing listens on this port, so the connection itself fails and no HTTP reply is involved.
    makeChecker ("http://127.0.0.1:" + std::to_string (LocalHttpServer::unusedPort()) + "/api/updates");

    ASSERT_TRUE (checkAndWait());
    EXPECT_TRUE (checker->getInfo().latest.isEmpty());
    // The fallback text proves that the key was never written, which an empty value would not.
    EXPECT_EQ (stored ("latest"), "<absent>");
    EXPECT_FALSE (checker->checkIfDue());
}

TEST_F (CheckerTest, TheWatchdogCancelsAServerThatNeverAnswers)
{
    // Atomic because the handler runs while the test thread is waiting, and declared before the
    // server because the handler holds a reference to it.
    std::atomic<bool> answer { false };
    LocalHttpServer server ([&] (const HttpRequest&)
                            { return answer ? Reply::withBody (200, goodBody()) : Reply::silence(); });
    // Both the 300 ms watchdog and the 4 s wait below lie under libcurl's 5 s time-out, so an end
    // within the wait cannot be that time-out's doing.
    makeChecker (server.url(), 300);

    ASSERT_TRUE (checker->checkIfDue());
    ASSERT_TRUE (waitUntilIdle (4s)) << "neither the watchdog nor anything else ended the attempt";
    EXPECT_EQ (server.requestCount(), 1u);
    EXPECT_TRUE (checker->getInfo().latest.isEmpty());

    // The cancellation belonged to that attempt only: the next one after the back-off works.
    answer = true;
    // Moves the test clock two minutes on, past the back-off, without any real waiting. The server
    // must already be answering by then.
    steadyMs += 2 * 60000;
    ASSERT_TRUE (checkAndWait());
    EXPECT_EQ (checker->getInfo().latest, "1.2.0");
}

TEST_F (CheckerTest, AnEndlessBodyIsReadOnlyToItsLimit)
{
    LocalHttpServer server ([] (const HttpRequest&) { return Reply::endless (R"({"latest":"9.9","pad":")"); });
    // The 60 s watchdog outlasts the 20 s wait, and a server that keeps sending never trips the
    // time-out for silence, so the size limit has to end the read.
    makeChecker (server.url(), 60000);

    ASSERT_TRUE (checker->checkIfDue());
    ASSERT_TRUE (waitUntilIdle (20s)) << "the read did not stop at its limit";
    EXPECT_TRUE (checker->getInfo().latest.isEmpty());
    // Shows that the body was read up to about the limit and not dropped early. There is no upper
    // bound because socket buffers let the server send more than the checker reads.
    EXPECT_GE (server.endlessBytesSent(), static_cast<std::size_t> (Checker::maxBodyBytes) - 1024);
}

TEST_F (CheckerTest, ReleasingTheCheckerCancelsAHangingRequestPromptly)
{
    LocalHttpServer server ([] (const HttpRequest&) { return Reply::silence(); });
    makeChecker (server.url()); // the 12 s watchdog stays far away

    ASSERT_TRUE (checker->checkIfDue());
    const auto waitStart = std::chrono::steady_clock::now();
    // Waits for the request to arrive, so that the release below meets one in flight and not an
    // attempt that has yet to connect.
    while (server.requestCount() == 0 && std::chrono::steady_clock::now() - waitStart < 5s)
        std::this_thread::sleep_for (2ms);
    ASSERT_EQ (server.requestCount(), 1u);

    std::weak_ptr<Checker> watch = checker;
    // Must happen here: TearDown skips the removal once checker is null.
    checker->removeChangeListener (&changes);
    const auto start = std::chrono::steady_clock::now();
    // Drops the fixture's reference on this thread, so the time measured is how long a caller is
    // held up by the release.
    checker.reset();
    const auto took = std::chrono::steady_clock::now() - start;

    // Without this the timing could mislead: with another owner left, reset would return at once
    // and destroy nothing.
    EXPECT_TRUE (watch.expired());
    // libcurl itself would give up after 5 s of silence, the watchdog after 12 s.
    EXPECT_LT (took, 3s);
}

TEST_F (CheckerTest, AnHttpsEndpointThatIsNotTlsFails)
{
    LocalHttpServer server ([] (const HttpRequest&) { return Reply::withBody (200, goodBody()); });
    // The port speaks plain HTTP, so the TLS handshake cannot succeed. The server would answer
    // well over HTTP, so a fallback to it would show up as a stored version.
    makeChecker ("https://127.0.0.1:" + std::to_string (server.port()) + "/api/updates");

    ASSERT_TRUE (checkAndWait());
    EXPECT_TRUE (checker->getInfo().latest.isEmpty());
    EXPECT_EQ (changes.count, 0);
}

TEST_F (CheckerTest, TheConnectionTimeOutEndsASilentServerBeforeTheWatchdog)
{
    LocalHttpServer server ([] (const HttpRequest&) { return Reply::silence(); });
    // The watchdog lies far beyond the 15 s wait and cannot end this attempt. The lower bound
    // below rules out an early failure for some other reason.
    makeChecker (server.url(), 60000);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE (checker->checkIfDue());
    ASSERT_TRUE (waitUntilIdle (15s)) << "nothing but the watchdog would end this attempt";
    const auto took = std::chrono::steady_clock::now() - start;

    // libcurl gives up after the 5 s time-out without data (it looks once a second).
    EXPECT_GE (took, 4s);
    EXPECT_LT (took, 9s);
    EXPECT_TRUE (checker->getInfo().latest.isEmpty());
}

/** The nice value of this process's thread whose name begins with prefix; -100 when there is none. */
int niceOfThread (const std::string& prefix)
{
    // Linux lists each thread as a directory named after its thread id, and getpriority accepts
    // such an id to read that one thread's nice value.
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        std::ifstream comm (task.path() / "comm");
        std::string name;
        std::getline (comm, name);
        if (name.rfind (prefix, 0) == 0)
            return ::getpriority (PRIO_PROCESS, static_cast<id_t> (std::stoi (task.path().filename().string())));
    }
    // Outside the nice range of -20 to 19, so a missing thread cannot pass for a real value.
    return -100;
}

TEST_F (CheckerTest, TheAttemptRunsAtTheLowestPriority)
{
    LocalHttpServer server ([] (const HttpRequest&) { return Reply::silence(); });
    makeChecker (server.url());

    ASSERT_TRUE (checker->checkIfDue());
    const auto waitStart = std::chrono::steady_clock::now();
    // The thread has to be alive to be looked up; the silent server holds it inside the request.
    // The attempt is still running when the body ends, and TearDown releases the checker.
    while (server.requestCount() == 0 && std::chrono::steady_clock::now() - waitStart < 5s)
        std::this_thread::sleep_for (2ms);
    ASSERT_EQ (server.requestCount(), 1u);

    // Linux keeps 15 characters of a thread's name.
    EXPECT_EQ (niceOfThread ("Tarnel update c"), 19);
    // An id of 0 means the calling thread on Linux. This needs the test program itself to be
    // started below nice 19.
    EXPECT_LT (::getpriority (PRIO_PROCESS, 0), 19) << "the test's own thread was lowered too";
}
} // namespace
