/*
 * Checks which web addresses may be stored or requested, and how a redirect's Location becomes the
 * next address. One table puts each address through the storing check and through the request
 * check in both its modes, so the three answers can be compared side by side. The redirect tests
 * cover only the resolving of a Location; whether the result may be requested is a separate
 * question, answered by the request check.
 */
#include "updates/Endpoint.h"
#include "updates/WebAddress.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using namespace tarnel::detail;

struct AddressCase
{
    const char* name;
    juce::String address;
    // An address refused here is refused for requests in the product too; the first two flags
    // agree in every row.
    bool safeToStore;      // isSafeWebAddress
    bool requestInProduct; // isAllowedRequestAddress (…, false)
    bool requestInTests;   // isAllowedRequestAddress (…, true)
    friend void PrintTo (const AddressCase& c, std::ostream* os) { *os << c.name; }
};

class AddressCases : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P (AddressCases, StoredAndRequestedOnlyWhenSafe)
{
    const auto& c = GetParam();
    EXPECT_EQ (isSafeWebAddress (c.address), c.safeToStore);
    EXPECT_EQ (isAllowedRequestAddress (c.address, false), c.requestInProduct);
    EXPECT_EQ (isAllowedRequestAddress (c.address, true), c.requestInTests);
}

const juce::String longPath = juce::String::repeatedString ("a", maxWebAddressLength);

// clang-format off
INSTANTIATE_TEST_SUITE_P (Addresses, AddressCases, ::testing::Values (
    AddressCase { "https_page",                "https://tarnel.example/pruma/1.2?from=app#notes", true,  true,  true },
    AddressCase { "https_upper_case_scheme",   "HTTPS://tarnel.example/",               true,  true,  true },
    AddressCase { "https_with_port",           "https://tarnel.example:8443/x",         true,  true,  true },
    AddressCase { "command_substitution",      "https://tarnel.example/$(touch /tmp/x)", false, false, false },
    AddressCase { "backquote",                 "https://tarnel.example/`id`",           false, false, false },
    AddressCase { "double_quote",              "https://tarnel.example/\"; id; \"",     false, false, false },
    AddressCase { "single_quote",              "https://tarnel.example/'x'",            false, false, false },
    AddressCase { "backslash",                 "https://tarnel.example/a\\b",           false, false, false },
    AddressCase { "space",                     "https://tarnel.example/a b",            false, false, false },
    AddressCase { "newline",                   "https://tarnel.example/a\nb",           false, false, false },
    AddressCase { "tab",                       "https://tarnel.example/a\tb",           false, false, false },
    AddressCase { "delete_character",          juce::String ("https://tarnel.example/a") + juce::String::charToString (0x7f), false, false, false },
    AddressCase { "c1_control",                juce::String ("https://tarnel.example/a") + juce::String::charToString (0x85), false, false, false },
    AddressCase { "too_long",                  "https://tarnel.example/" + longPath,    false, false, false },
    AddressCase { "plain_http",                "http://tarnel.example/",                false, false, false },
    AddressCase { "file_scheme",               "file:///etc/passwd",                    false, false, false },
    AddressCase { "javascript",                "javascript:alert(1)",                   false, false, false },
    AddressCase { "no_host",                   "https:///path",                         false, false, false },
    AddressCase { "user_information",          "https://tarnel.example@evil.example/",  false, false, false },
    AddressCase { "no_scheme",                 "tarnel.example/download",               false, false, false },
    AddressCase { "empty",                     "",                                      false, false, false },
    AddressCase { "http_loopback_v4",          "http://127.0.0.1:8080/api/updates",     false, false, true },
    AddressCase { "http_loopback_name",        "http://localhost:8080/api/updates",     false, false, true },
    AddressCase { "http_loopback_v6",          "http://[::1]:8080/api/updates",         false, false, true },
    AddressCase { "http_other_loopback_net",   "http://127.0.0.2/api/updates",          false, false, false },
    AddressCase { "http_name_starting_local",  "http://localhost.evil.example/",        false, false, false },
    AddressCase { "http_user_at_loopback",     "http://evil.example@127.0.0.1/",        false, false, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (BuildEndpoint, IsAnHttpsAddressOnTheUpdatePath)
{
    const auto endpoint = tarnel::updates::defaultEndpoint();
    // Asked with false, as in the product, so a build configured with a plain http or loopback
    // endpoint fails here.
    EXPECT_TRUE (isAllowedRequestAddress (endpoint, false)) << endpoint;
    EXPECT_TRUE (endpoint.endsWith ("/api/updates")) << endpoint;
}

TEST (RedirectTarget, AbsoluteLocationsStandAndPathsKeepTheOrigin)
{
    // The port and the query are there on purpose: a Location that is only a path must keep the
    // port 8443 but drop the old path and query.
    const juce::String from = "https://tarnel.example:8443/api/updates?product=P";
    EXPECT_EQ (resolveRedirect (from, "https://mirror.example/api/updates"), "https://mirror.example/api/updates");
    // Surrounding spaces are trimmed. The plain http target is returned as it stands, although the
    // product may not request it, so a caller has to put the result through
    // isAllowedRequestAddress.
    EXPECT_EQ (resolveRedirect (from, "  http://mirror.example/x "), "http://mirror.example/x");
    EXPECT_EQ (resolveRedirect (from, "/v2/updates?product=P"), "https://tarnel.example:8443/v2/updates?product=P");
    // The colons inside the brackets belong to the host, so the origin has to run up to the first
    // slash after it, port included.
    EXPECT_EQ (resolveRedirect ("http://[::1]:99/a", "/b"), "http://[::1]:99/b");
}

// An empty result stands for a Location that cannot be followed, so callers must test for it
// before making a request.
TEST (RedirectTarget, AnythingElseGivesNothing)
{
    const juce::String from = "https://tarnel.example/api/updates";
    EXPECT_TRUE (resolveRedirect (from, "").isEmpty());
    EXPECT_TRUE (resolveRedirect (from, "v2/updates").isEmpty());
    // Begins with a slash like a path but names another host, so it must not be joined to the old
    // origin.
    EXPECT_TRUE (resolveRedirect (from, "//evil.example/api").isEmpty());
    EXPECT_TRUE (resolveRedirect (from, "ftp://tarnel.example/").isEmpty());
    // A path needs an origin to be joined to, and this starting address has none.
    EXPECT_TRUE (resolveRedirect ("not an address", "/b").isEmpty());
}
} // namespace
