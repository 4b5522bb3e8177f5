// Tests of the HTTPS fetch and of JSON documents read by address, against a
// loopback HTTPS server with its own certificate authority.
#include "web/https_fetch.h"

#include "tls_test_server.h"
#include "web/json_url.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

namespace json = te::util::json;
using test_support::tls_test_server;
using test_support::trusting_options;

// The body of a fetch that must succeed, or the failure's text.
std::string body_of(const platform::result<std::string>& fetched)
{
    // The failure text is folded into the string so that a plain EXPECT_EQ on the body prints the
    // reason. Its "failed: " prefix keeps it from matching either body expected below, the empty
    // one included.
    return fetched ? *fetched : "failed: " + fetched.text();
}

TEST(HttpsFetch, ReturnsTheBodyOfA2xxAnswer)
{
    tls_test_server server(200, "hello");
    EXPECT_EQ(body_of(te::https_fetch(server.url("/greeting"), trusting_options(server))), "hello");
    tls_test_server no_content(204, "");
    EXPECT_EQ(body_of(te::https_fetch(no_content.url("/"), trusting_options(no_content))), "");
}

// A failed fetch: its errno value and a piece of its text.
void expect_failure(const platform::result<std::string>& fetched, int error, const std::string& part)
{
    // ASSERT leaves only this helper, before error() is read on a success; the calling test goes
    // on with its next case.
    ASSERT_FALSE(fetched) << "got a body: " << *fetched;
    EXPECT_EQ(fetched.error().error, error) << fetched.text();
    EXPECT_NE(fetched.text().find(part), std::string::npos) << fetched.text();
}

TEST(HttpsFetch, FailuresSayWhyWithoutTheWholeAddress)
{
    tls_test_server not_found(404, "missing");
    const std::string secret_query = "/x?key=s3cret";
    const auto missing = te::https_fetch(not_found.url(secret_query), trusting_options(not_found));
    expect_failure(missing, EPROTO, "answered status 404");
    EXPECT_EQ(missing.text().find("s3cret"), std::string::npos) << "a failure never names the query";

    // 2 << 20 is 2,097,152 bytes, more than the fetch accepts under these options, so it reports
    // EFBIG and no shortened body.
    tls_test_server big(200, std::string(2 << 20, 'x'));
    expect_failure(te::https_fetch(big.url("/big"), trusting_options(big)), EFBIG, "https: ");

    tls_test_server good(200, "[1]");
    tls_test_server stranger(200, "[2]");
    // Only the authority file differs from options that work for this server, so the refusal can
    // come from nothing but the certificate check.
    te::fetch_options other_authority = trusting_options(good);
    other_authority.ca_file = stranger.ca_file();
    {
        SCOPED_TRACE("peer not verified");
        expect_failure(te::https_fetch(good.url("/"), other_authority), EACCES, "https: ");
    }
    expect_failure(te::https_fetch("http://localhost/", trusting_options(good)), EINVAL, "not an https address");
    expect_failure(te::https_fetch("file:///etc/passwd"), EINVAL, "not an https address");
}

TEST(HttpsFetch, SilentServerTimesOut)
{
    tls_test_server silent(200, "[1]", tls_test_server::answer::silent);
    te::fetch_options options = trusting_options(silent);
    // This limit is what has to end the fetch; 300 ms keeps the test short.
    options.total_timeout_ms = 300;
    expect_failure(te::https_fetch(silent.url("/"), options), ETIMEDOUT, "https: ");
}

TEST(JsonUrl, ReadsAnHttpsAnswerAndPassesOnTheFetchFailure)
{
    tls_test_server server(200, R"({"version": "1.2.3", "build": 42})");
    const auto root = json::parse_url(server.url("/version.json"), trusting_options(server));
    ASSERT_TRUE(root) << root.text();
    // The document spells the key "version"; finding it as "Version" shows that the lookup ignores
    // case.
    EXPECT_EQ((*root)["Version"].text, "1.2.3");
    EXPECT_EQ((*root)["build"].integer, 42);

    tls_test_server not_found(404, R"({"error": "missing"})");
    // The 404 body is valid JSON on purpose: the status decides first, so the caller gets EPROTO
    // from the fetch and not the error document as a root.
    const auto missing = json::parse_url(not_found.url("/x"), trusting_options(not_found));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().error, EPROTO);
}

}  // namespace
