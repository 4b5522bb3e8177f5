// Tests of the HTTPS fetch and of JSON documents read by address, against a
// loopback HTTPS server with its own certificate authority.
#include "web/https_fetch.h"

#include "tls_test_server.h"
#include "web/json_url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace json = te::util::json;
using test_support::tls_test_server;

te::fetch_options test_options(const tls_test_server& server)
{
    te::fetch_options options;
    options.ca_file = server.ca_file();
    options.connect_timeout_ms = 5'000;
    options.total_timeout_ms = 10'000;
    return options;
}

TEST(HttpsFetch, ReturnsTheBodyOfA2xxAnswer)
{
    tls_test_server server(200, "hello");
    EXPECT_EQ(te::https_fetch(server.url("/greeting"), test_options(server)), "hello");
    tls_test_server no_content(204, "");
    EXPECT_EQ(te::https_fetch(no_content.url("/"), test_options(no_content)), "");
}

TEST(HttpsFetch, FailuresGiveNothing)
{
    tls_test_server not_found(404, "missing");
    EXPECT_EQ(te::https_fetch(not_found.url("/x"), test_options(not_found)), std::nullopt);

    tls_test_server big(200, std::string(2 << 20, 'x'));
    EXPECT_EQ(te::https_fetch(big.url("/big"), test_options(big)), std::nullopt);

    tls_test_server good(200, "[1]");
    tls_test_server stranger(200, "[2]");
    te::fetch_options other_authority = test_options(good);
    other_authority.ca_file = stranger.ca_file();
    EXPECT_EQ(te::https_fetch(good.url("/"), other_authority), std::nullopt) << "peer not verified";
    EXPECT_EQ(te::https_fetch("http://localhost/", test_options(good)), std::nullopt);
    EXPECT_EQ(te::https_fetch("file:///etc/passwd"), std::nullopt);
}

TEST(HttpsFetch, SilentServerTimesOut)
{
    tls_test_server silent(200, "[1]", tls_test_server::answer::silent);
    te::fetch_options options = test_options(silent);
    options.total_timeout_ms = 300;
    EXPECT_EQ(te::https_fetch(silent.url("/"), options), std::nullopt);
}

TEST(JsonUrl, ReadsAnHttpsAnswerAndGivesTheEmptyValueOnFailure)
{
    tls_test_server server(200, R"({"version": "1.2.3", "build": 42})");
    const json::value root = json::parse_url(server.url("/version.json"), test_options(server));
    EXPECT_EQ(root["Version"].text, "1.2.3");
    EXPECT_EQ(root["build"].integer, 42);

    tls_test_server not_found(404, R"({"error": "missing"})");
    EXPECT_EQ(json::parse_url(not_found.url("/x"), test_options(not_found)).kind, json::kind_none);
}

}  // namespace
