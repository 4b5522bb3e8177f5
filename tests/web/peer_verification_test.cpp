// Every secure road of the program refuses a peer whose certificate is for
// another host, has expired, or is signed by the server itself, although
// the trust file holds the server's authority: HTTPS requests, downloads
// and fetches, the OAuth token renewal, and SMTP with TLS from the first
// byte or after STARTTLS (by host name and by address). A refused peer
// hears no request line and no password. Redirects stay on https and an
// Authorization line never follows one to another host.
#include "foundation/crash_record.h"
#include "foundation/status.h"
#include "loopback_client.h"
#include "shell/crash_reports.h"
#include "shell/update_service.h"
#include "smtp_test_server.h"
#include "tests/support/silent_results.h"
#include "tls_test_server.h"
#include "web/cloud_provider.h"
#include "web/oauth_sign_in.h"
#include "web/smtp_client.h"
#include "web/web_connection.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace peer_verification_test {

using test_support::smtp_script;
using test_support::silent_results;
using test_support::smtp_test_server;
using test_support::test_identity;
using test_support::test_reply;
using test_support::tls_test_server;

// One certificate the server can present and whether a client should go through with it. The tests
// loop over all the cases, so the good one proves that a refusal comes from the certificate and
// not from a broken road.
struct identity_case {
    const char* name;
    test_identity identity;
    bool accepted;
};

const identity_case identities[] = {
    {"Good", test_identity::good, true},
    {"WrongHost", test_identity::wrong_host, false},
    {"Expired", test_identity::expired, false},
    {"SelfSigned", test_identity::self_signed, false},
};

// A clock that stands still, so token expiry does not depend on the day the tests run. The count
// of seconds is too large for 32 bits, hence the explicit 64-bit type before it is turned into
// ticks.
class fixed_time final : public te::clock_i {
public:
    te::date_t now() const override { return te::date_t(std::uint64_t{13'400'000'000} * te::date_t::ticks_per_second); }
};

TEST(PeerVerification, HttpsRoadsRefuseAnyCertificateButTheServersOwn)
{
    for (const identity_case& c : identities) {
        SCOPED_TRACE(c.name);
        // Every path gets the same token answer. The first three roads need just a successful
        // status, while the token renewal reads the JSON.
        tls_test_server server(c.identity, [](const std::string&) {
            return test_reply{200, R"({"access_token":"new","expires_in":3600})"};
        });
        const te::fetch_options options = test_support::trusting_options(server);
        // One expected error number serves both outcomes: 0 stands for success and EACCES for a
        // refused peer. Another failure, such as a refused connection, would therefore not pass as
        // a refusal.
        const int refused = c.accepted ? 0 : EACCES;

        te::web_connection connection(options);
        const auto sent = connection.send(server.host(), "/a", "POST", "Authorization: Bearer tok", "x=1");
        EXPECT_EQ(sent ? 0 : sent.error().error, refused) << (sent ? "" : sent.text());

        test_support::temp_folder folder;
        const auto downloaded = connection.download_to_file(server.host(), "/b", {}, {},
                                                            te::file_path(folder / "b.jpg"), {});
        EXPECT_EQ(downloaded ? 0 : downloaded.error().error, refused);

        const auto fetched = te::http_get(server.url("/c"), {}, options);
        EXPECT_EQ(fetched ? 0 : fetched.error().error, refused);

        // The OAuth road: renewing an account's token at the token host.
        te::cloud_service_config config;
        config.google_client_id = "gid";
        config.google_client_secret = "gsecret";
        config.google_token_host = server.host();
        config.options = options;
        // The configuration holds a pointer to the clock, so the clock is declared before the
        // registry and outlives it.
        fixed_time clock;
        config.clock = &clock;
        const te::cloud_provider_registry providers(config);
        te::cloud_account_state account;
        account.provider = "gp";
        account.refresh_token = "r/1";
        EXPECT_EQ(providers.find("gp").refresh_token(account).ok(), c.accepted);

        // A refused handshake may complete on the server's side (the host
        // name is checked after it); no byte of a request may follow.
        std::size_t heard = 0;
        for (const std::string& request : server.requests())
            heard += request.empty() ? 0 : 1;
        // The four requests are the POST, the download, the fetch and the token renewal. Empty
        // entries are left out of the count because they stand for connections on which no request
        // was sent.
        EXPECT_EQ(heard, c.accepted ? 4u : 0u) << "a refused peer hears no request";
    }
}

// One road to a service: what it asks of `server` (trusted through
// `options`), true when it went through.
struct service_road {
    const char* name;
    std::function<bool(const tls_test_server& server, const te::fetch_options& options,
                       const test_support::temp_folder& folder)> run;
};

// The pinned certificate is not a real one, so even a good server's download cannot end in an
// accepted update. The road therefore counts as passed on any error except EACCES, which makes the
// result depend on the connection alone.
bool update_download(const tls_test_server& server, const te::fetch_options& options,
                     const test_support::temp_folder& folder)
{
    const te::update_trust trust{"a pinned certificate", "Tessavorin"};
    const auto staged = te::download_update(server.url("/TessavorinSetup"), options, folder / "downloads", trust,
                                            folder / "versions", "122.0", "121.17", {});
    return staged || staged.error().error != EACCES;  // a refused peer is EACCES; a bad signature is not
}

// Passes when the check returns a report, which needs both an accepted connection and an answer
// that can be read. The server's shared answer carries current_version for this purpose.
bool version_check(const tls_test_server& server, const te::fetch_options& options, const test_support::temp_folder& folder)
{
    te::update_config config;
    config.site.address = server.url("");
    config.options = options;
    config.os = "12.0";
    config.data_folder = folder.path();
    te::web_update_service service(config);
    return service.check(te::version_report{}).has_value();
}

// Lists the library with an access token that is already there. Both hosts point at the test
// server, so whichever of them the provider contacts, the request is seen and counted.
bool cloud_library(const tls_test_server& server, const te::fetch_options& options, const test_support::temp_folder&)
{
    te::cloud_service_config config;
    config.google_client_id = "gid";
    config.google_client_secret = "gsecret";
    config.google_library_host = server.host();
    config.google_token_host = server.host();
    config.options = options;
    fixed_time clock;
    config.clock = &clock;
    const te::cloud_provider_registry providers(config);
    te::cloud_account_state account;
    account.provider = "gp";
    account.refresh_token = "r/1";
    account.access_token = "tok";
    // The expiry lies 1000 past the fixed clock's count of seconds, so the token is still valid at
    // the time the provider sees.
    account.expiry = std::int64_t{13'400'000'000} + 1000;
    return providers.find("gp").list_items(account, [](const std::vector<te::cloud_item_info>&) {}, {}).ok();
}

// Plays a whole sign-in in one process. The listener reports its address, the pretend browser
// calls it back with a code, and the code is then exchanged at the test server. The callback
// travels over plain loopback HTTP, so the exchange is the step that depends on the certificate.
bool code_exchange(const tls_test_server& server, const te::fetch_options& options, const test_support::temp_folder&)
{
    te::oauth_setup setup;
    // Port 0 lets the system pick a free port, so the real one has to be read from the address the
    // listener reports.
    setup.http_port = 0;
    setup.token_options = options;
    te::oauth_endpoints endpoints;
    endpoints.auth_url = "https://consent.test/auth";
    endpoints.client_id = "id";
    endpoints.token_host = server.host();
    endpoints.token_path = "/token";
    endpoints.redirect_path = "/oauth2/google";
    // Filled in by the address callback below and read by open_browser, so the listener must
    // report its address before the browser is opened.
    std::string redirect;
    setup.open_browser = [&](const std::string& consent) {
        // The browser comes back with the attempt's state and a code.
        const std::size_t state = consent.find("state=") + 6;
        // The port follows the last colon. std::stoi stops at the first character that is not a
        // digit, so a path after the port does no harm.
        const int port = std::stoi(redirect.substr(redirect.rfind(':') + 1));
        test_support::plain_request(port, {"GET /oauth2/google?code=c&state="
                                           + consent.substr(state, consent.find('&', state) - state)
                                           + " HTTP/1.1\r\n\r\n"});
    };
    // The session is declared after everything the two callbacks refer to, so it is destroyed
    // before redirect and endpoints.
    te::oauth_session session(setup);
    return te::start_oauth_listener(session, endpoints, [&](const std::string& address) {
               redirect = address;
               return endpoints.auth_url;
           }).done;
}

// The same text is written to the file and parsed into the record, so the two halves of the
// pending crash agree. The parse result is dereferenced directly, so the text must stay a complete
// record.
bool crash_report(const tls_test_server& server, const te::fetch_options& options, const test_support::temp_folder& folder)
{
    const std::string text = "Tessavorin crash record\nVersion: 121.17\nSignal: 11\nStarted: 1765800000\n"
                             "Time: 1765800100\nJobs: 1\nBacktrace:\n/x(+0x10) [0x1]\nLog Text:\nnothing\n";
    const std::string path = folder.write("Tessavorin-121.17-20251215-120000.dmp", text);
    const te::pending_crash crash{te::file_path(path), *te::parse_crash_record(text)};
    return static_cast<bool>(te::send_crash_report(crash, {"ana", "/home/ana", false, {}}, server.host(), options));
}

// Every HTTPS road asks for TLS 1.2 or newer itself: where the system's
// OpenSSL defaults would allow TLS 1.1, a server that speaks only that is
// refused (a client that allows it gets through to it, and the same roads
// reach a TLS 1.2 server under the same defaults).
TEST(PeerVerification, HttpsRoadsRefuseAServerSpeakingOnlyTls11)
{
    // Has to be in place before the servers and clients are created. With stricter system defaults
    // TLS 1.1 would be refused anyway, and the test would say nothing about the program's own
    // minimum.
    const test_support::permissive_tls_defaults old_versions_allowed;
    const auto answer = [](const std::string&) { return test_reply{200, R"({"ok":1})"}; };
    tls_test_server old_server(TLS1_1_VERSION, answer);
    const std::string host = old_server.host();
    const int port = std::stoi(host.substr(host.rfind(':') + 1));
    // The control shows that the old server really answers. Without it, a server that failed to
    // start would look just like a refusal.
    const auto control = test_support::tls_request(port, "GET /v HTTP/1.1\r\n\r\n", TLS1_1_VERSION);
    ASSERT_TRUE(control.connected) << "the server speaks TLS 1.1 to a client that allows it";

    const auto fetched = te::http_get(old_server.url("/v"), {}, test_support::trusting_options(old_server));
    ASSERT_FALSE(fetched) << "http_get took TLS 1.1";
    EXPECT_EQ(fetched.error().error, EACCES) << fetched.text();
    te::web_connection connection(test_support::trusting_options(old_server));
    const auto sent = connection.send(host, "/v", "POST", "", "code=1");
    ASSERT_FALSE(sent) << "a request went over TLS 1.1";
    EXPECT_EQ(sent.error().error, EACCES) << sent.text();
    // This counts every entry, empty ones included, so it is stricter than the count in the
    // certificate tests: neither client got as far as leaving a trace.
    EXPECT_EQ(old_server.requests().size(), 1u) << "only the control's request arrived";

    // The same kind of server with the same trust is reached once it speaks TLS 1.2, so the
    // refusals above come from the protocol version and not from the certificate.
    tls_test_server new_server(TLS1_2_VERSION, answer);
    const auto reached = te::http_get(new_server.url("/v"), {}, test_support::trusting_options(new_server));
    EXPECT_TRUE(reached) << reached.text();
}

TEST(PeerVerification, EveryServiceRoadRefusesAWrongHostAndAnExpiredCertificate)
{
    const service_road roads[] = {
        {"UpdateDownload", update_download}, {"VersionCheck", version_check}, {"CloudLibrary", cloud_library},
        {"CodeExchange", code_exchange},     {"CrashReport", crash_report},
    };
    // Five roads times four certificates make 20 runs. Each has its own server and folder, so the
    // requests heard belong to that run alone.
    for (const service_road& road : roads) {
        for (const identity_case& c : identities) {
            SCOPED_TRACE(std::string(road.name) + " " + c.name);
            // One answer serves all the roads: the token fields for the code exchange,
            // current_version for the version check and an empty mediaItems list for the library.
            tls_test_server server(c.identity, [](const std::string&) {
                return test_reply{200, R"({"access_token":"a","refresh_token":"r","expires_in":3600,)"
                                       R"("current_version":"122.0","mediaItems":[]})"};
            });
            test_support::temp_folder folder;
            const bool went_through = road.run(server, test_support::trusting_options(server), folder);
            std::size_t heard = 0;
            for (const std::string& request : server.requests())
                heard += request.empty() ? 0 : 1;
            EXPECT_EQ(went_through, c.accepted);
            if (c.accepted)
                EXPECT_GT(heard, 0u) << "the road reached the server";
            else
                EXPECT_EQ(heard, 0u) << "a refused peer hears no request";
        }
    }
}

TEST(PeerVerification, SmtpRefusesAnyCertificateButTheServersOwnBeforeTheLogin)
{
    const struct {
        const char* name;
        smtp_script::transport kind;
        te::smtp_security security;
    } roads[] = {
        {"ImplicitTls", smtp_script::transport::tls, te::smtp_security::tls},
        {"StartTls", smtp_script::transport::starttls, te::smtp_security::starttls},
    };
    for (const auto& road : roads) {
        for (const identity_case& c : identities) {
            // The certificate must match whichever name the client was given, so the good one has
            // to hold for the host name and for the address. With two transports and four
            // certificates this makes 16 runs.
            for (const char* server_name : {"localhost", "127.0.0.1"}) {
                SCOPED_TRACE(std::string(road.name) + " " + c.name + " " + server_name);
                smtp_script script;
                script.kind = road.kind;
                script.identity = c.identity;
                // STARTTLS is announced just where the connection begins in the clear. On the road
                // that is encrypted from the first byte there is nothing left to upgrade.
                script.ehlo = road.kind == smtp_script::transport::starttls
                                  ? "250-test.example\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n"
                                  : "250-test.example\r\n250 AUTH LOGIN\r\n";
                smtp_test_server server(script);
                te::smtp_client client(server_name);
                client.security = road.security;
                client.ca_file = server.ca_file();
                client.login = "tim";
                client.password = "tanstaaftanstaaf";
                client.message.sender_address = "tim@test.example";
                client.message.recipients["ann@test.example"] = "";
                client.message.body_lines = {"Hi Ann."};
                // Stays 0 unless the client throws, so 0 means that the mail was sent and the
                // connection closed in good order.
                int code = 0;
                try {
                    silent_results results;
                    client.connect(server_name, server.port());
                    client.send_mail(results);
                    client.disconnect();
                } catch (const te::ECSmtp& error) {
                    code = error.code();
                }
                EXPECT_EQ(code, c.accepted ? 0 : 414);
                EXPECT_EQ(server.logged_in(), c.accepted) << "the password goes only to the verified server";
                // Looks at the command lines themselves, not just at the login's outcome. An AUTH
                // command sent to a refused server would already be too much, even if the login
                // then failed.
                bool auth_sent = false;
                for (const std::string& line : server.lines())
                    auth_sent = auth_sent || line.starts_with("AUTH");
                EXPECT_EQ(auth_sent, c.accepted);
            }
        }
    }
}

TEST(PeerVerification, RedirectsStayOnHttpsAndCredentialsStayWithTheirHost)
{
    // Declared before the main server because that server's handler uses its address, so it also
    // outlives that server.
    tls_test_server plain([](const std::string&) { return test_reply{200, "plain"}; },
                          tls_test_server::transport::plain);
    // The handler needs its own server's port, which is known once the server has been built. It
    // is captured by reference and set below, before the first request is made.
    int port = 0;
    tls_test_server server([&](const std::string& request) {
        test_reply reply{302, "", "text/plain"};
        if (request.starts_with("GET /to-http "))
            reply.headers = "Location: " + plain.url("/x") + "\r\n";
        else if (request.starts_with("GET /to-other-host "))
            reply.headers = "Location: https://127.0.0.1:" + std::to_string(port) + "/landing\r\n";
        else
            reply = test_reply{200, "landed", "text/plain"};
        return reply;
    });
    port = std::stoi(server.host().substr(server.host().rfind(':') + 1));
    const te::fetch_options options = test_support::trusting_options(server);

    const auto to_http = te::http_get(server.url("/to-http"), "Authorization: Bearer secret-token", options);
    EXPECT_FALSE(to_http) << "https never follows a redirect to http";
    // An empty list is the stronger check: the client did not even open the redirect and then
    // discard the answer.
    EXPECT_TRUE(plain.requests().empty());

    const auto landed = te::http_get(server.url("/to-other-host"), "Authorization: Bearer secret-token", options);
    ASSERT_TRUE(landed) << landed.text();
    EXPECT_EQ(landed->body, "landed");
    const auto requests = server.requests();
    // In order these are /to-http, /to-other-host and the /landing that followed. The positions
    // used below depend on this count.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[1].find("secret-token"), std::string::npos) << "the host asked first has it";
    EXPECT_NE(requests[2].find("Host: 127.0.0.1:"), std::string::npos) << requests[2];
    EXPECT_EQ(requests[2].find("secret-token"), std::string::npos) << "another host never gets it";
}

}  // namespace peer_verification_test
