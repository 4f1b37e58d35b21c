// The notice over real TLS, with the Checker exactly as a product build has it. The certificate
// authority these need is put in place only by tests/updates/https-roundtrip.sh, which runs them.
#include "UpdateNoticeFixture.h"
#include "updates/LocalTlsFront.h"

namespace
{
using pruma::test::UpdateNoticeTest;

class HttpsCheckUpdateNotice : public UpdateNoticeTest
{
public:
    void SetUp() override
    {
        const auto* dir = std::getenv ("TARNEL_TEST_TLS_DIR");
        if (dir == nullptr)
            GTEST_SKIP() << "needs the test certificate authority in place: run https-roundtrip.sh";
        tlsDir = dir;
        UpdateNoticeTest::SetUp();
        // A Checker without any test switch.
        checker.reset();
        checker = Checker::shared();
    }

    void serveOverTls (const std::string& certificateName)
    {
        front = std::make_unique<tarnel::test::LocalTlsFront> (server.port(), tlsDir + "/" + certificateName + ".pem",
                                                               tlsDir + "/" + certificateName + ".key");
        pruma::ui::UpdateNotice::setEndpointForTests (juce::String (front->url()));
    }

    std::string tlsDir;
    std::unique_ptr<tarnel::test::LocalTlsFront> front;
};

TEST_F (HttpsCheckUpdateNotice, ANewerVersionOverHttpsShowsInTheMenuAndAsTheMark)
{
    serveOverTls ("trusted");
    openEditor();

    EXPECT_EQ (server.requestCount(), 1u);
    EXPECT_TRUE (markShown());
    EXPECT_EQ (optionsMenu().front().text, "NEW VERSION 1.2.0");
}

TEST_F (HttpsCheckUpdateNotice, AServerNobodyVouchesForShowsNothing)
{
    serveOverTls ("stranger");
    openEditor();

    EXPECT_EQ (server.requestCount(), 0u) << "the request never gets past the handshake";
    EXPECT_FALSE (markShown());
    EXPECT_EQ (optionsMenu().front().text, "INPUT CALIBRATION");
}
} // namespace
