// Tests of the sign-in flow: a browser hook that follows the consent address
// to the loopback listener, a fake token endpoint over HTTPS, the exchange's
// form, the state check, stray, forged and idle connections that neither end
// nor stall a sign-in, a taken port that opens no browser, and cancels that
// end a waiting sign-in at once.
#include "web/oauth_sign_in.h"

#include "loopback_client.h"
#include "tls_test_server.h"
#include "foundation/text_codecs.h"
#include "web/transfer_stop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace {

using test_support::test_reply;
using test_support::tls_test_server;

// The value of `name` in the query of `address`, decoded.
std::string address_query(const std::string& address, const std::string& name)
{
    // The separator is part of the search, so the name "state" cannot match the tail of a longer
    // parameter name. An ampersand match is taken first, then one after the question mark that
    // opens the query.
    const std::size_t at = address.find("&" + name + "=") != std::string::npos ? address.find("&" + name + "=")
                                                                               : address.find("?" + name + "=");
    if (at == std::string::npos)
        return {};
    // Skips the separator, the name and the equals sign: for "state" that is 5 + 2 = 7 characters
    // past the match.
    const std::size_t start = at + name.size() + 2;
    // For the last parameter find returns npos, and npos minus start is still longer than what is
    // left, so substr takes the rest of the address. A value that cannot be decoded comes back as
    // empty, just like a missing one.
    return str::url_decode(address.substr(start, address.find('&', start) - start)).value_or("");
}

// The port of a "scheme://localhost:PORT/..." address.
int address_port(const std::string& address)
{
    const std::size_t colon = address.find(':', address.find("//"));
    return std::stoi(address.substr(colon + 1));
}

// The body of the request that reached `server` last.
std::string last_body(const tls_test_server& server)
{
    const auto requests = server.requests();
    if (requests.empty())
        return {};
    return requests.back().substr(requests.back().find("\r\n\r\n") + 4);
}

// The id holds a space and the secret an ampersand on purpose: sent unencoded they would break the
// form, so the tests can tell that it is encoded. The consent address is never visited, since each
// test puts its own hook in place of the browser.
te::oauth_endpoints endpoints_for(const tls_test_server& token_server, bool https)
{
    te::oauth_endpoints endpoints;
    endpoints.auth_url = "https://consent.test/auth";
    endpoints.scope = "photos";
    endpoints.client_id = "the id";
    endpoints.client_secret = "s3cr&t";
    endpoints.token_host = token_server.host();
    endpoints.token_path = "/token";
    // The listener's kind and its path change together, so a redirect sent to the wrong kind of
    // listener would also carry the wrong path.
    endpoints.redirect_path = https ? "/oauth2/facebook" : "/oauth2/google";
    endpoints.use_https_listener = https;
    return endpoints;
}

// What the browser does in one case: the redirect it sends (with the
// state the consent address gave, or another), and what it saw.
struct browser_visit {
    // The consent address as the hook received it, from which the state and the code challenge are
    // read, and the listener's raw answer including its status line.
    std::string consent;
    std::string answer;
};

// One row of the table below: the first fields choose the listener, the form and the replies, the
// last two are the expected outcome. With right_state false the hook sends the word "forged"
// instead of the state it was given.
struct sign_in_case {
    const char* name;
    bool https;
    bool send_secret;
    bool right_state;
    test_reply token_reply;
    bool done;
    const char* refresh_token;
};

// GoogleTest finds this overload through the namespace of the type and uses it in failure
// messages; without it a case would be printed as raw bytes.
void PrintTo(const sign_in_case& c, std::ostream* out)
{
    *out << c.name;
}

class OauthSignIn : public testing::TestWithParam<sign_in_case> {};

TEST_P(OauthSignIn, FollowsTheRedirectToTheTokens)
{
    const sign_in_case& c = GetParam();
    tls_test_server token_server([c](const std::string&) { return c.token_reply; });
    te::oauth_setup setup;
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The real port is
    // then known only from the redirect address that the sign-in hands to the callback.
    setup.http_port = 0;
    setup.https_port = 0;
    setup.token_options = test_support::trusting_options(token_server);
    te::oauth_endpoints endpoints = endpoints_for(token_server, c.https);
    endpoints.send_client_secret = c.send_secret;
    browser_visit visit;
    std::string redirect_address;
    // The hook has to be in the setup before the session is built from it, so it reaches the
    // session through this pointer, which is filled in before the sign-in starts.
    te::oauth_session* running = nullptr;
    setup.open_browser = [&](const std::string& consent) {
        visit.consent = consent;
        const std::string state = c.right_state ? address_query(consent, "state") : "forged";
        // The code is "4/ab" in its encoded form. The exchange must carry 4%2Fab again; a value
        // encoded a second time without decoding would show up as 4%252Fab.
        const std::string request = "GET " + endpoints.redirect_path + "?code=4%2Fab&state=" + str::url_encode(state)
            + "&scope=x HTTP/1.1\r\nHost: localhost\r\n\r\n";
        // Relies on the order of the two callbacks: the redirect address must have been handed
        // over before the browser is opened, or there would be no port to read here.
        const int port = address_port(redirect_address);
        visit.answer = c.https ? test_support::tls_request(port, request).answer
                               : test_support::plain_request(port, {request}).answer;
        // A forged state does not end the sign-in, which goes on waiting for the real redirect.
        // Without this cancel the call below, which runs on the test's own thread, would keep
        // waiting.
        if (!c.done)
            te::cancel_oauth_sign_in(*running);  // the user gives up
    };
    te::oauth_session session(setup);
    running = &session;
    const te::oauth_tokens tokens = te::start_oauth_listener(session, endpoints, [&](const std::string& redirect) {
        redirect_address = redirect;
        // Neither a state nor a code challenge is put in here, so when the checks below find them
        // in the consent address, the sign-in itself has added them.
        return endpoints.auth_url + "?client_id=" + str::url_encode(endpoints.client_id)
            + "&redirect_uri=" + str::url_encode(redirect);
    });

    EXPECT_EQ(tokens.done, c.done);
    EXPECT_EQ(tokens.refresh_token, c.refresh_token);
    // rfind with position 0 can match only at the very start, so this is a prefix test that does
    // not search the rest of the string.
    EXPECT_EQ(redirect_address.rfind(c.https ? "https://localhost:" : "http://localhost:", 0), 0u) << redirect_address;
    EXPECT_EQ(redirect_address.substr(redirect_address.size() - endpoints.redirect_path.size()), endpoints.redirect_path);
    const std::string state = address_query(visit.consent, "state");
    // At six bits a character, as in base64url, 22 characters hold 132 bits, while 21 would hold
    // only 126.
    EXPECT_GE(state.size(), 22u) << "at least 128 random bits";
    EXPECT_EQ(address_query(visit.consent, "code_challenge_method"), "S256");
    // A forged redirect never reaches the token endpoint, so there is no form to look at and the
    // case ends here.
    if (!c.right_state) {
        EXPECT_EQ(visit.answer.rfind("HTTP/1.1 400 ", 0), 0u) << visit.answer.substr(0, 40);
        EXPECT_TRUE(token_server.requests().empty()) << "a forged state is never exchanged";
        return;
    }
    EXPECT_NE(visit.answer.find(c.done ? "Tessavorin has been authorized" : "That is weird."), std::string::npos);
    const std::string form = last_body(token_server);
    // The form is compared as one prefix, so the order of its fields counts as well as their
    // encoding: the space becomes %20 and the ampersand in the secret %26. The code verifier
    // differs from run to run and must come last, so that whatever follows the prefix is the
    // verifier.
    std::string expected = "code=4%2Fab&client_id=the%20id&";
    if (c.send_secret)
        expected += "client_secret=s3cr%26t&";
    expected += "redirect_uri=" + str::url_encode(redirect_address) + "&grant_type=authorization_code&code_verifier=";
    // This has to stop the test on a mismatch: the substr below throws when the form is shorter
    // than the prefix.
    ASSERT_EQ(form.substr(0, expected.size()), expected);
    const std::string verifier = form.substr(expected.size());
    // The challenge went out with the consent address and the verifier goes only to the token
    // endpoint. Deriving the one from the other again shows that both belong to the same sign-in.
    EXPECT_EQ(te::pkce_challenge(verifier), address_query(visit.consent, "code_challenge"))
        << "the exchange proves it began this sign-in";
    EXPECT_NE(token_server.requests().back().find("Content-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos);
}

// Must stay above the table: objects in one source file are initialised in the order of their
// definitions, and the table copies this string.
const std::string full_answer = R"({"access_token":"at","refresh_token":"rt","expires_in":3599,"scope":"photos"})";

// An answer without a refresh token still counts as done and leaves that field empty. The forged
// cases are given a full token answer, so their failure can come only from the state check and not
// from the endpoint.
const sign_in_case sign_in_cases[] = {
    {"HttpWithSecret", false, true, true, {200, full_answer}, true, "rt"},
    {"HttpsWithoutSecret", true, false, true, {200, full_answer}, true, "rt"},
    {"AnswerWithoutRefreshToken", false, true, true, {200, R"({"access_token":"at","expires_in":60})"}, true, ""},
    {"TokenEndpointRefuses", false, true, true, {400, R"({"error":"invalid_grant"})"}, false, ""},
    {"ForgedStateOverHttp", false, true, false, {200, full_answer}, false, ""},
    {"ForgedStateOverHttps", true, true, false, {200, full_answer}, false, ""},
};

// GoogleTest builds the test names from these, so each must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, OauthSignIn, testing::ValuesIn(sign_in_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OauthSignInTokens, AWholeAnswerFillsEveryField)
{
    tls_test_server token_server([](const std::string&) { return test_reply{200, full_answer}; });
    te::oauth_setup setup;
    setup.http_port = 0;
    setup.token_options = test_support::trusting_options(token_server);
    const te::oauth_endpoints endpoints = endpoints_for(token_server, false);
    std::string redirect_address;
    setup.open_browser = [&](const std::string& consent) {
        // The path is written in another letter case than the "/oauth2/google" of the endpoints,
        // which is what this test is about besides the token fields.
        test_support::plain_request(address_port(redirect_address),
                                    {"GET /OAUTH2/Google?code=c&state=" + str::url_encode(address_query(consent, "state"))
                                     + " HTTP/1.1\r\n\r\n"});
    };
    te::oauth_session session(setup);
    const te::oauth_tokens tokens = te::start_oauth_listener(session, endpoints, [&](const std::string& redirect) {
        redirect_address = redirect;
        return "https://consent.test/auth";
    });
    EXPECT_TRUE(tokens.done) << "the redirect path matches in any letter case";
    EXPECT_EQ(tokens.access_token, "at");
    EXPECT_EQ(tokens.expires_in, 3599);
    EXPECT_EQ(tokens.scope, "photos");
}

// The tokens of `sign_in`, or nullopt when it has not returned within a
// generous limit (it would hang for ever otherwise).
std::optional<te::oauth_tokens> within_limit(std::future<te::oauth_tokens>& sign_in)
{
    // When the limit passes, the future stays valid, so the caller can still cancel and wait for
    // the worker. After a successful get it is spent and must not be read again.
    if (sign_in.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        return std::nullopt;
    return sign_in.get();
}

// Runs a sign-in on a worker as the program does, cancels it from this
// thread once the browser was opened (and, with `idle`, an idle connection
// to the listener was made and is held), and returns its tokens.
std::optional<te::oauth_tokens> cancelled_while_waiting(bool https, bool idle, const tls_test_server& token_server)
{
    te::oauth_setup setup;
    setup.http_port = 0;
    setup.https_port = 0;
    // Ten minutes is far beyond the 30 seconds of within_limit, so a connection that times out
    // cannot be mistaken for a cancel that worked.
    setup.connection_ms = 10 * 60'000;
    setup.token_options = test_support::trusting_options(token_server);
    std::promise<void> opened;
    // Declared outside the hook so that the connection stays open after the hook has returned.
    std::optional<platform::socket_handle> held;
    std::string redirect_address;
    setup.open_browser = [&](const std::string&) {
        if (idle)
            if (auto connected = platform::connect_to_loopback(address_port(redirect_address)))
                held = std::move(*connected);
        // Comes after the connection is made, so the cancel always finds it in place. It also
        // orders the threads: what the hook wrote before this is visible to the thread that waits.
        // A second call would throw, so the hook may run only once per promise.
        opened.set_value();
    };
    te::oauth_session session(setup);
    const te::oauth_endpoints endpoints = endpoints_for(token_server, https);
    auto sign_in = std::async(std::launch::async, [&] {
        return te::start_oauth_listener(session, endpoints, [&](const std::string& redirect) {
            redirect_address = redirect;
            return std::string("https://consent.test/");
        });
    });
    opened.get_future().wait();
    te::cancel_oauth_sign_in(session);
    auto tokens = within_limit(sign_in);
    // Closed only after the result is in; closing it earlier could itself wake the listener and
    // hide a cancel that does nothing.
    held.reset();
    if (!tokens)
        sign_in.wait();  // the test has failed; let the worker end before its state goes
    return tokens;
}

TEST(OauthSignInCancel, ACancelEndsTheWaitAtOnceEvenWithAnIdleConnectionOpen)
{
    tls_test_server token_server(200, full_answer);
    for (const bool https : {false, true}) {
        for (const bool idle : {false, true}) {
            SCOPED_TRACE(std::string(https ? "https" : "http") + (idle ? ", idle connection" : ""));
            const auto tokens = cancelled_while_waiting(https, idle, token_server);
            // Has to stop the test, since the lines below read through the optional.
            ASSERT_TRUE(tokens) << "the sign-in did not end";
            EXPECT_FALSE(tokens->done);
            EXPECT_TRUE(tokens->access_token.empty());
        }
    }
    EXPECT_TRUE(token_server.requests().empty());
}

TEST(OauthSignInCancel, TheProgramsExitEndsTheWaitEvenWithAnIdleConnectionOpen)
{
    tls_test_server token_server(200, full_answer);
    // With manual reset the event stays set once it is signalled, so it does not matter whether
    // the sign-in is already waiting or looks at it later. It is declared before the session
    // because the setup holds its address.
    platform::event exit{platform::reset_mode::manual};
    te::oauth_setup setup;
    setup.http_port = 0;
    setup.connection_ms = 10 * 60'000;
    setup.closing = &exit;
    std::promise<void> opened;
    std::optional<platform::socket_handle> idle;
    std::string redirect_address;
    setup.open_browser = [&](const std::string&) {
        if (auto connected = platform::connect_to_loopback(address_port(redirect_address)))
            idle = std::move(*connected);
        opened.set_value();
    };
    te::oauth_session session(setup);
    auto sign_in = std::async(std::launch::async, [&] {
        return te::start_oauth_listener(session, endpoints_for(token_server, false), [&](const std::string& redirect) {
            redirect_address = redirect;
            return std::string("https://consent.test/");
        });
    });
    opened.get_future().wait();
    exit.set();  // the window closes while the sign-in's pop-up waits
    const auto tokens = within_limit(sign_in);
    if (!tokens) {
        // The failed test still has to free its worker, which uses this function's locals by
        // reference. The cancel is a second way to end the wait when the exit event did not.
        te::cancel_oauth_sign_in(session);
        sign_in.wait();
        FAIL() << "the sign-in did not end";
    }
    EXPECT_FALSE(tokens->done);
    EXPECT_TRUE(session.failure().empty()) << "closing is no failure to report: " << session.failure();
}

TEST(OauthSignInStray, IdleStrayAndForgedConnectionsNeitherEndNorStallTheSignIn)
{
    tls_test_server token_server([](const std::string&) { return test_reply{200, full_answer}; });
    for (const bool https : {false, true}) {
        SCOPED_TRACE(https ? "https" : "http");
        te::oauth_setup setup;
        setup.http_port = 0;
        setup.https_port = 0;
        setup.connection_ms = 10 * 60'000;  // only serving connections side by side lets the redirect in
        setup.token_options = test_support::trusting_options(token_server);
        const te::oauth_endpoints endpoints = endpoints_for(token_server, https);
        std::string redirect_address;
        std::optional<platform::socket_handle> idle;
        std::vector<std::string> answers;
        setup.open_browser = [&](const std::string& consent) {
            const int port = address_port(redirect_address);
            // This connection sends nothing and is held through the whole round, so a listener
            // that served one connection at a time would be stuck on it before the three requests
            // below.
            if (auto connected = platform::connect_to_loopback(port))  // a speculative pre-connection
                idle = std::move(*connected);
            // Each request waits for its answer before the next is sent, so the answers are stored
            // in the order of the requests and can be checked by index.
            const auto send = [&](const std::string& request) {
                answers.push_back(https ? test_support::tls_request(port, request).answer
                                        : test_support::plain_request(port, {request}).answer);
            };
            send("GET /favicon.ico HTTP/1.1\r\n\r\n");
            // The right path with a wrong state must be refused with 400 and leave the sign-in
            // open, or the real redirect after it would find no one to take it.
            send("GET " + endpoints.redirect_path + "?code=evil&state=forged HTTP/1.1\r\n\r\n");
            send("GET " + endpoints.redirect_path + "?code=4%2Fab&state="
                 + str::url_encode(address_query(consent, "state")) + " HTTP/1.1\r\n\r\n");
        };
        te::oauth_session session(setup);
        auto sign_in = std::async(std::launch::async, [&] {
            return te::start_oauth_listener(session, endpoints, [&](const std::string& redirect) {
                redirect_address = redirect;
                return std::string("https://consent.test/");
            });
        });
        const auto tokens = within_limit(sign_in);
        if (!tokens) {
            te::cancel_oauth_sign_in(session);
            sign_in.wait();
            FAIL() << "the sign-in did not end";
        }
        EXPECT_TRUE(tokens->done);
        EXPECT_EQ(tokens->refresh_token, "rt");
        ASSERT_EQ(answers.size(), 3u);
        EXPECT_EQ(answers[0].rfind("HTTP/1.1 404 ", 0), 0u);
        EXPECT_EQ(answers[1].rfind("HTTP/1.1 400 ", 0), 0u);
        EXPECT_NE(answers[2].find("Tessavorin has been authorized"), std::string::npos);
        // One token server serves both rounds and keeps its requests, so the count grows: 1 after
        // the http round, 2 after the https round. An exchange of the forged code would make it
        // higher.
        EXPECT_EQ(token_server.requests().size(), https ? 2u : 1u) << "only the real redirect is exchanged";
        EXPECT_NE(last_body(token_server).find("code=4%2Fab&"), std::string::npos);
    }
}

TEST(OauthSignInPort, ATakenPortOpensNoBrowserAndSaysWhy)
{
    tls_test_server token_server(200, full_answer);
    // Taken on 127.0.0.1, or on ::1 only (where the browser may go first).
    for (const auto family : {platform::loopback_family::v4, platform::loopback_family::v6}) {
        // The holder takes a free port and keeps it until the end of the round. Its number is read
        // back below, and the sign-in is told to use exactly that one.
        auto holder = platform::listen_on_loopback(0, 1, family);
        if (!holder && family == platform::loopback_family::v6)
            continue;  // no IPv6 loopback here: no one can listen there
        ASSERT_TRUE(holder) << holder.text();
        te::oauth_setup setup;
        setup.http_port = platform::bound_port(*holder);
        setup.sign_in_ms = 2'000;  // a listener that took the port anyway waits no longer for its redirect
        bool browser_opened = false;
        setup.open_browser = [&](const std::string&) { browser_opened = true; };
        te::oauth_session session(setup);
        const te::oauth_tokens tokens = te::start_oauth_listener(session, endpoints_for(token_server, false),
                                                                 [](const std::string&) { return "https://c.test/"; });
        EXPECT_FALSE(tokens.done);
        EXPECT_FALSE(browser_opened) << "nothing could receive the browser's answer";
        EXPECT_NE(session.failure().find("port " + std::to_string(setup.http_port)), std::string::npos)
            << session.failure();
    }
}

TEST(OauthSignInPort, ARefusedExchangeEndsTheWaitAndSaysWhy)
{
    tls_test_server token_server(400, R"({"error":"invalid_grant"})");
    te::oauth_setup setup;
    setup.http_port = 0;
    setup.token_options = test_support::trusting_options(token_server);
    std::string redirect_address;
    // Unlike the hook of the first test, this one does not cancel after the refusal, so only the
    // failed exchange itself can end the wait.
    setup.open_browser = [&](const std::string& consent) {
        test_support::plain_request(address_port(redirect_address),
                                    {"GET /oauth2/google?code=c&state=" + str::url_encode(address_query(consent, "state"))
                                     + " HTTP/1.1\r\n\r\n"});
    };
    te::oauth_session session(setup);
    auto sign_in = std::async(std::launch::async, [&] {
        return te::start_oauth_listener(session, endpoints_for(token_server, false), [&](const std::string& redirect) {
            redirect_address = redirect;
            return std::string("https://consent.test/");
        });
    });
    const auto tokens = within_limit(sign_in);
    if (!tokens) {
        te::cancel_oauth_sign_in(session);
        sign_in.wait();
        FAIL() << "the sign-in waited on after the refused exchange";
    }
    EXPECT_FALSE(tokens->done);
    EXPECT_EQ(session.failure(), "The service did not accept the sign-in.");
}

TEST(OauthSignInCancel, ACancelBeforeTheStartEndsTheSignInAtOnce)
{
    tls_test_server token_server(200, full_answer);
    te::oauth_setup setup;
    setup.http_port = 0;
    bool browser_opened = false;
    setup.open_browser = [&](const std::string&) { browser_opened = true; };
    te::oauth_session session(setup);
    // No wait is running yet, so the session has to remember the cancel until the start below. The
    // start runs on this thread, without a time limit around it.
    te::cancel_oauth_sign_in(session);
    const te::oauth_tokens tokens = te::start_oauth_listener(session, endpoints_for(token_server, false),
                                                             [](const std::string&) { return "https://c.test/"; });
    EXPECT_FALSE(tokens.done);
    EXPECT_FALSE(browser_opened);
}

// The code exchange runs while the browser waits for its answer page: a
// token endpoint that drips its answer must not hold the sign-in. The
// user's Cancel, and the closing of the run the sign-in's worker belongs to
// (its thread's transfer stop), end it within about a second.
TEST(OauthSignInCancel, ACancelOrTheRunsClosingEndsASignInWhoseExchangeDrips)
{
    // JSON allows leading spaces, so the padded answer is still a valid one that would complete
    // the sign-in if it were read to its end. About 4,077 bytes at 10 bytes every 50 ms take some
    // 20 seconds.
    test_reply drip{200, std::string(4000, ' ') + full_answer};
    drip.drip_ms = 50;
    drip.drip_bytes = 10;  // twenty seconds, above the stall speed
    tls_test_server token_server([drip](const std::string&) { return drip; });
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "the run closes" : "the user cancels");
        te::oauth_setup setup;
        setup.http_port = 0;
        setup.token_options = test_support::trusting_options(token_server);
        // Longer than the whole drip, so the transfer's own time limit cannot be what ends the
        // exchange.
        setup.token_options.total_timeout_ms = 60'000;
        const te::oauth_endpoints endpoints = endpoints_for(token_server, false);
        std::string redirect_address;
        std::future<test_support::loopback_exchange> browser;
        setup.open_browser = [&](const std::string& consent) {
            const std::string request = "GET " + endpoints.redirect_path + "?code=c&state="
                + str::url_encode(address_query(consent, "state")) + " HTTP/1.1\r\n\r\n";
            // The answer page comes only after the exchange, so the request gets its own thread
            // and the hook returns at once. The port and the request are copied into it, as the
            // hook's locals are gone by the time it runs.
            browser = std::async(std::launch::async, [port = address_port(redirect_address), request] {
                return test_support::plain_request(port, {request});
            });
        };
        te::oauth_session session(setup);
        std::stop_source run;
        // The server is shared by both rounds, so the start of this round's exchange is seen as a
        // rise above this count.
        const std::size_t exchanges = token_server.requests().size();
        auto sign_in = std::async(std::launch::async, [&] {
            // Built inside the worker because the stop belongs to the thread that creates it; made
            // on the test's thread it would not reach the exchange.
            const te::transfer_stop_scope worker(run.get_token());
            return te::start_oauth_listener(session, endpoints, [&](const std::string& redirect) {
                redirect_address = redirect;
                return std::string("https://consent.test/");
            });
        });
        // Polls for at most 200 times 25 ms, which is 5 seconds, and stops as soon as the token
        // request has arrived.
        for (int i = 0; i < 200 && token_server.requests().size() == exchanges; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ASSERT_EQ(token_server.requests().size(), exchanges + 1) << "the exchange began";
        // Lets the exchange get into its dripping answer: by now roughly 40 of the 4,077 bytes
        // have been sent, so the stop meets a transfer under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto start = std::chrono::steady_clock::now();
        if (closing)
            run.request_stop();
        else
            te::cancel_oauth_sign_in(session);
        const auto tokens = within_limit(sign_in);
        ASSERT_TRUE(tokens) << "the sign-in did not end";
        // The 30 seconds of within_limit would not be enough here, since the drip is over after
        // about 20; this tighter limit tells a real stop from an exchange that simply finished.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2'000));
        EXPECT_FALSE(tokens->done);
        // The future is empty if the hook never ran, and waiting on it then is not allowed.
        // Otherwise the browser's thread is let finish before the next round.
        if (browser.valid())
            browser.wait();
    }
}

}  // namespace
