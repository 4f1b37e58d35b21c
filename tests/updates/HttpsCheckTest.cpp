// Round trips over real TLS, with the product's own request settings (no plain-HTTP switch, the
// system's certificate store, verification on). They need a certificate authority the request
// trusts, so they run only from https-roundtrip.sh, which puts a throw-away one in place of the
// system bundle inside a private mount namespace and names the certificates in TARNEL_TEST_TLS_DIR.
#include "CheckerFixture.h"
#include "LocalTlsFront.h"

#include "updates/Endpoint.h"

#include <ostream>

namespace
{
using namespace tarnel::test;

constexpr const char* tlsDirVariable = "TARNEL_TEST_TLS_DIR";
// Set by the script when the build's own update host resolves to 127.0.0.1 and port 443 is free to take.
constexpr const char* serviceHostVariable = "TARNEL_TEST_TLS_SERVICE_HOST";

class HttpsCheck : public CheckerTest
{
public:
    void SetUp() override
    {
        const auto* dir = std::getenv (tlsDirVariable);
        if (dir == nullptr)
            GTEST_SKIP() << "needs the test certificate authority in place: run https-roundtrip.sh";

        tlsDir = dir;
        CheckerTest::SetUp();
    }

    /** The files of one certificate the script made: "trusted" (127.0.0.1, localhost and the build's
        update host, from the CA in the system bundle), "stranger" (the same names from a CA nobody
        trusts), "otherhost" (the trusted CA, but only for other.example). */
    [[nodiscard]] std::string certificate (const std::string& name) const { return tlsDir + "/" + name + ".pem"; }
    [[nodiscard]] std::string privateKey (const std::string& name) const { return tlsDir + "/" + name + ".key"; }

    [[nodiscard]] std::unique_ptr<LocalTlsFront> makeFront (const LocalHttpServer& plain,
                                                            const std::string& name = "trusted", int port = 0) const
    {
        return std::make_unique<LocalTlsFront> (plain.port(), certificate (name), privateKey (name), port);
    }

    /** The process's Checker as a product build has it: no test switch at all. */
    void makeProductChecker (const juce::String& endpoint)
    {
        checker = Checker::shared();
        checker->configure (product, runningVersion, endpoint);
        checker->addChangeListener (&changes);
    }

    void expectGoodReplyStored()
    {
        const auto info = checker->getInfo();
        EXPECT_EQ (info.latest, "1.2.0");
        EXPECT_EQ (info.page, "https://tarnel.example/pruma/1.2.0");
        EXPECT_EQ (info.download, "https://tarnel.example/pruma-1.2.0.tar.gz");
        EXPECT_GT (info.checkedAt, 0);
        EXPECT_EQ (stored ("latest"), "1.2.0");
        EXPECT_EQ (stored ("download"), "https://tarnel.example/pruma-1.2.0.tar.gz");
        EXPECT_EQ (changes.count, 1);
    }

    void expectFailedWithNothingStored()
    {
        EXPECT_TRUE (checker->getInfo().latest.isEmpty());
        EXPECT_EQ (stored ("latest"), "<absent>");
        EXPECT_EQ (changes.count, 0);
        EXPECT_FALSE (checker->checkIfDue()) << "a failure backs off";
    }

    std::string tlsDir;
    LocalHttpServer server { [] (const HttpRequest&) { return HttpReply::withBody (200, goodBody()); } };
};

TEST_F (HttpsCheck, AGoodReplyOverHttpsIsStoredAndBroadcast)
{
    const auto front = makeFront (server);
    makeProductChecker (front->url());

    ASSERT_TRUE (checkAndWait());
    expectGoodReplyStored();
    EXPECT_EQ (front->handshakesCompleted(), 1);
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].target, "/api/updates?product=" + product.toStdString() + "&platform=linux&version=1.0.0");
}

TEST_F (HttpsCheck, ARedirectToAnotherHttpsAddressIsFollowedAndVerifiedAgain)
{
    std::unique_ptr<LocalTlsFront> front;
    LocalHttpServer redirecting (
        [&front] (const HttpRequest& request)
        {
            return request.target.rfind ("/moved", 0) == 0
                       ? HttpReply::withBody (200, goodBody())
                       : HttpReply::redirect (302, front->url ("/moved", "localhost"));
        });
    front = makeFront (redirecting);
    makeProductChecker (front->url());

    ASSERT_TRUE (checkAndWait());
    expectGoodReplyStored();
    const auto requests = redirecting.requests();
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[1].target, "/moved");
    EXPECT_NE (requests[1].headers.find ("Host: localhost:"), std::string::npos);
    EXPECT_EQ (front->handshakesCompleted(), 2);
}

TEST_F (HttpsCheck, ARedirectToPlainHttpIsNotFollowed)
{
    // The test switch would allow this very address; the product must not.
    LocalHttpServer redirecting ([this] (const HttpRequest&) { return HttpReply::redirect (302, server.url()); });
    const auto front = makeFront (redirecting);
    makeProductChecker (front->url());

    ASSERT_TRUE (checkAndWait());
    EXPECT_EQ (redirecting.requestCount(), 1u);
    EXPECT_EQ (server.requestCount(), 0u) << "the plain-HTTP server was contacted";
    expectFailedWithNothingStored();
}

//==============================================================================
struct RejectedCase
{
    const char* name;
    const char* certificate;
    friend void PrintTo (const RejectedCase& c, std::ostream* os) { *os << c.name; }
};

class RejectedCertificate : public HttpsCheck, public ::testing::WithParamInterface<RejectedCase>
{
};

TEST_P (RejectedCertificate, EndsTheCheckBeforeAnyRequestIsSent)
{
    const auto front = makeFront (server, GetParam().certificate);
    makeProductChecker (front->url());

    ASSERT_TRUE (checkAndWait());
    EXPECT_GE (front->connectionsAccepted(), 1) << "the client did not even reach the TLS server";
    EXPECT_EQ (server.requestCount(), 0u) << "the request reached a server the client should not trust";
    expectFailedWithNothingStored();
}

INSTANTIATE_TEST_SUITE_P (HttpsCheck, RejectedCertificate,
                          ::testing::Values (RejectedCase { "signed_by_an_unknown_authority", "stranger" },
                                             RejectedCase { "issued_for_another_host", "otherhost" }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
TEST_F (HttpsCheck, TheBuildsOwnEndpointIsAskedOverHttps)
{
    const auto* host = std::getenv (serviceHostVariable);
    if (host == nullptr)
        GTEST_SKIP() << "needs the update host mapped to 127.0.0.1 in a private network namespace";

    const auto endpoint = tarnel::updates::defaultEndpoint();
    ASSERT_EQ (endpoint, "https://" + juce::String (host) + "/api/updates");

    const auto front = makeFront (server, "trusted", 443);
    makeProductChecker (endpoint);

    ASSERT_TRUE (checkAndWait());
    expectGoodReplyStored();
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_NE (requests[0].headers.find ("Host: " + std::string (host)), std::string::npos);
}
} // namespace
