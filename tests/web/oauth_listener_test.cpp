// Tests of the local redirect listener: reading a received request, the
// answer page, requests served over plain TCP and over TLS on both loopback
// addresses, a port taken on either of them, a port bound again while its
// last connection lingers, an old TLS client refused, and connections that
// must not stall the listener: idle ones (which also close at their
// deadline or when too many are open), stray requests, and the stop event
// that ends it at once.
#include "web/oauth_listener.h"

#include "loopback_client.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <cerrno>
#include <future>
#include <map>
#include <string>
#include <vector>

namespace {

using query_map = std::map<std::string, std::string>;

// One request text and the parts that web_request::parse must read from it.
struct parse_case {
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits
    // and underscores, as GoogleTest demands.
    const char* name;
    std::string text;
    const char* verb;
    const char* path;
    // The values as they stand in the address, with percent escapes not yet decoded.
    query_map query;
    const char* fragment;
    const char* body;
};

// In the first row the target ends at the blank, so scope is "x" and the "y" is lost, while %2F
// stays as it is. A '#' takes the rest of the target, so "/p#f?a=1" has the fragment "f?a=1" and
// no query. An empty first line already ends the head, and what follows it is body.
const parse_case parse_cases[] = {
    {"BlankEndsTheTargetValuesStayEncoded", "GET /oauth2/google?code=4%2Fab&scope=x y HTTP/1.1\r\nHost: h\r\n\r\n",
     "GET", "/oauth2/google", {{"code", "4%2Fab"}, {"scope", "x"}}, "", ""},
    {"EmptyPiecesAndPiecesWithoutEqualsDropped", "GET /p?a=1&&b=2&c HTTP/1.1\r\n\r\n", "GET", "/p",
     {{"a", "1"}, {"b", "2"}}, "", ""},
    {"RepeatedKeyKeepsTheLast", "GET /p?x=1&x=2 HTTP/1.1\r\n\r\n", "GET", "/p", {{"x", "2"}}, "", ""},
    {"FragmentBeforeQuestionMark", "GET /p#f?a=1 HTTP/1.1\r\n\r\n", "GET", "/p", {}, "f?a=1", ""},
    {"BodyAfterTheEmptyLine", "POST / HTTP/1.1\r\n\r\nabc", "POST", "/", {}, "", "abc"},
    {"NoEmptyLineNoBody", "POST / HTTP/1.1\r\nHost: h\r\nabc", "POST", "/", {}, "", ""},
    {"BareLineEnds", "GET /q?k=v HTTP/1.1\nHost: h\n\nrest", "GET", "/q", {{"k", "v"}}, "", "rest"},
    {"OneWordHasNoTarget", "GET\r\n\r\n", "GET", "", {}, "", ""},
    {"LeadingEmptyLine", "\r\nGET / HTTP/1.1\r\n\r\n", "", "", {}, "", "GET / HTTP/1.1\r\n\r\n"},
    {"Nothing", "", "", "", {}, "", ""},
};

// GoogleTest finds this overload by the parameter's type and prints the case name in a failure, in
// place of the raw bytes of the struct.
void PrintTo(const parse_case& c, std::ostream* out)
{
    *out << c.name;
}

class WebRequestParse : public testing::TestWithParam<parse_case> {};

TEST_P(WebRequestParse, ReadsTheRequestLineAndBody)
{
    const parse_case& c = GetParam();
    const te::web_request request = te::web_request::parse(c.text);
    EXPECT_EQ(request.verb, c.verb);
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.query, c.query);
    EXPECT_EQ(request.fragment, c.fragment);
    EXPECT_EQ(request.body, c.body);
}

INSTANTIATE_TEST_SUITE_P(Texts, WebRequestParse, testing::ValuesIn(parse_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplitText, DropsEmptyPiecesButTheLast)
{
    using pieces = std::vector<std::string>;
    // Empty pieces at the front or in the middle vanish, but the text after the last separator is
    // kept even when empty: "a " gives "a" and "", and "" gives one empty piece. In these cases
    // the result has at least one element.
    const std::pair<const char*, pieces> cases[] = {
        {"a b", {"a", "b"}}, {"a  b", {"a", "b"}}, {" a", {"a"}},
        {"a ", {"a", ""}},   {"a", {"a"}},         {"", {""}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(te::split_text(text, ' '), expected);
    }
}

TEST(RequestComplete, NeedsTheWholeHeadAndTheAnnouncedBody)
{
    // With Content-Length 3, "ab" is one byte short and "abc" is complete. The header name matches
    // in any case, and blanks before the number are skipped. A length that is no number counts as
    // no body, so such a request is not waited on.
    const std::pair<const char*, bool> cases[] = {
        {"GET / HTTP/1.1\r\nHost: h\r\n", false},
        {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", true},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nab", false},
        {"POST / HTTP/1.1\r\ncontent-LENGTH:  3\r\n\r\nabc", true},
        {"POST / HTTP/1.1\r\nContent-Length: x\r\n\r\n", true},
        {"", false},
    };
    for (const auto& [text, complete] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(te::is_request_complete(text), complete);
    }
}

TEST(ReplyPage, HeadAnnouncesTheBodyLength)
{
    const te::web_response page = te::make_reply_page("hi");
    // The page carries its status line and content type in the `headers` text, so the separate
    // fields stay at their defaults.
    EXPECT_EQ(page.status, 0);
    EXPECT_TRUE(page.content_type.empty());
    ASSERT_GE(page.body.size(), 7u);
    EXPECT_EQ(page.body.substr(page.body.size() - 8), "\n</html>") << "no line end after the last line";
    EXPECT_NE(page.body.find("\nhi\n"), std::string::npos);
    // The length is computed from the actual body: a wrong one would make the browser cut the page
    // short or wait for more.
    EXPECT_EQ(page.headers, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                                + std::to_string(page.body.size())
                                + "\r\nReferrer-Policy: no-referrer\r\nConnection: close\r\n\r\n")
        << "HTTP header lines end with CR LF; the page's links never carry the redirect address";
    // The third argument replaces the status line; only the start of the head is compared.
    EXPECT_EQ(te::make_reply_page("hi", {}, "HTTP/1.1 400 Bad Request").headers.rfind("HTTP/1.1 400 Bad Request\r\n", 0),
              0u);
}

// A listener on a free port, serving on its own thread until `limits` end
// it; the requests its handler saw.
struct served_once {
    int port = 0;
    // Filled on the serving thread without a lock, so the contents are settled once ended() has
    // handed over the outcome.
    std::vector<te::web_request> seen;
    std::future<platform::io_result> outcome;
    // Manual reset keeps the event set, so a stop that comes while the listener is busy with
    // something else is still seen afterwards.
    platform::event stop{platform::reset_mode::manual};

    explicit served_once(bool https, te::listener_limits limits = {})
    {
        // The listener is opened here and not on the serving thread, so the port is known and
        // clients can connect as soon as the constructor returns. Port 0 lets the system choose a
        // free one.
        auto listener = te::listen_for_redirect(0, https);
        // ASSERT cannot be used in a constructor, since it returns from the function; an exception
        // fails the test instead.
        if (!listener)
            throw std::runtime_error("no listener: " + listener.text());
        port = listener->port();
        // Replaces a stop event given by the caller. The serving thread keeps this address and
        // `this`, so the object has to stay where it is until that thread has ended.
        limits.stop = &stop;
        // The port was read first because the listener is moved into the task here. The limits are
        // copied, so the task does not depend on the constructor's argument.
        outcome = std::async(std::launch::async, [this, https, limits, l = std::move(*listener)] {
            const te::web_handler handler = [this](const te::web_request& request) {
                seen.push_back(request);
                te::web_response answer;
                answer.headers = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n";
                answer.body = "ok";
                return answer;
            };
            return https ? te::serve_https_once(l, handler, limits) : te::serve_http_once(l, handler, limits);
        });
    }
    ~served_once()
    {
        // The stop comes before the wait: a test that left early may have a listener that still
        // waits for its request, and the wait would last as long. The members may go only after
        // the thread has ended, as it uses `seen` and `stop`.
        stop.set();
        if (outcome.valid())
            outcome.wait();
    }

    // The listener's outcome, or ETIME when it has not ended within a
    // generous limit (it would hang for ever otherwise).
    platform::io_result ended()
    {
        if (outcome.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            return platform::io_result{ETIME};
        // get() empties the future, so ended() can give the outcome once; the destructor's valid()
        // check then skips the wait.
        return outcome.get();
    }
};

// A connection to 127.0.0.1:`port` that sends nothing until it is closed:
// a browser's speculative pre-connection, or another user's idle one.
struct idle_connection {
    // Owns the connection, which stays open until the end of the enclosing scope.
    platform::socket_handle socket;
    explicit idle_connection(int port)
    {
        auto connected = platform::connect_to_loopback(port);
        if (!connected)
            throw std::runtime_error("no connection: " + connected.text());
        socket = std::move(*connected);
    }
};

TEST(OauthListener, HttpAnswersOneRequestEvenWhenItArrivesInPieces)
{
    served_once server(false);
    // Content-Length announces 5 bytes, and the first piece brings only "ab". An answer given at
    // that point would leave the handler with a body of 2 bytes.
    const auto exchange = test_support::plain_request(
        server.port, {"POST /oauth2/x?code=c HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", "cde"});
    EXPECT_EQ(exchange.answer, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    EXPECT_TRUE(server.ended().ok());
    ASSERT_EQ(server.seen.size(), 1u);
    EXPECT_EQ(server.seen[0].path, "/oauth2/x");
    EXPECT_EQ(server.seen[0].body, "abcde") << "the listener waits for the announced body";
}

// The loopback families this system can listen on: 127.0.0.1, and ::1
// unless it has no IPv6 loopback (where no one can listen there).
std::vector<platform::loopback_family> loopback_families()
{
    std::vector<platform::loopback_family> families{platform::loopback_family::v4};
    // A trial listener on a free port tells whether ::1 exists. Only the two errors that mean a
    // missing address drop the family; after any other error it stays in the list, so the tests
    // report the problem and do not pass over it.
    const auto v6 = platform::listen_on_loopback(0, 1, platform::loopback_family::v6);
    if (v6 || (v6.error().error != EAFNOSUPPORT && v6.error().error != EADDRNOTAVAIL))
        families.push_back(platform::loopback_family::v6);
    return families;
}

TEST(OauthListener, APortTakenOnEitherLoopbackAddressFailsAtOnce)
{
    // Another user listening on [::1] would receive the browser's redirect
    // to "localhost" (tried as ::1 first), with its code.
    for (const auto family : loopback_families()) {
        // The holder occupies one address only and stays open through both inner rounds.
        auto holder = platform::listen_on_loopback(0, 1, family);
        ASSERT_TRUE(holder) << holder.text();
        const int port = platform::bound_port(*holder);
        for (const bool https : {false, true}) {
            SCOPED_TRACE(std::string(family == platform::loopback_family::v6 ? "[::1] " : "127.0.0.1 ")
                         + (https ? "https" : "http"));
            // The other loopback address is still free on this port, yet the call has to fail: a
            // listener on just one of them is not accepted.
            const auto second = te::listen_for_redirect(port, https);
            ASSERT_FALSE(second);
            EXPECT_EQ(second.error().error, EADDRINUSE);
        }
    }
}

TEST(OauthListener, TheRedirectIsAnsweredOnBothLoopbackAddresses)
{
    for (const bool https : {false, true}) {
        for (const auto family : loopback_families()) {
            const bool v6 = family == platform::loopback_family::v6;
            SCOPED_TRACE(std::string(https ? "https " : "http ") + (v6 ? "::1" : "127.0.0.1"));
            // A new listener for each combination, since it ends after the one request it serves.
            served_once server(https);
            const std::string request = "GET /oauth2/x?code=c HTTP/1.1\r\n\r\n";
            const auto exchange = https ? test_support::tls_request(server.port, request, 0, family)
                                        : test_support::plain_request(server.port, {request}, family);
            ASSERT_TRUE(exchange.connected) << "nothing listens there";  // the listener would wait on
            EXPECT_EQ(exchange.answer, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            EXPECT_TRUE(server.ended().ok());
        }
    }
}

TEST(OauthListener, APortIsBoundAgainWhileItsLastConnectionLingers)
{
    int port = 0;
    {
        // The inner scope destroys the first listener before the port is asked for again, so only
        // the lingering connection is left on it.
        served_once server(false);
        port = server.port;
        test_support::plain_request(port, {"GET / HTTP/1.1\r\n\r\n"});
        ASSERT_TRUE(server.ended().ok());
    }
    // The listener closed its side first, so that connection waits in
    // TIME_WAIT on the port; a retry of the sign-in must still listen.
    const auto again = te::listen_for_redirect(port, false);
    EXPECT_TRUE(again) << again.text();
}

TEST(OauthListener, HttpsAnswersOverTls12WithAFreshSha256Certificate)
{
    served_once server(true);
    const auto exchange = test_support::tls_request(server.port, "GET /oauth2/facebook?code=1 HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(exchange.connected);
    EXPECT_EQ(exchange.answer, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    // The subject in OpenSSL's one-line form, as describe_peer stores it.
    EXPECT_EQ(exchange.certificate_subject, "/C=US/CN=Tessavorin");
    EXPECT_EQ(exchange.signature_digest, "SHA256");
    EXPECT_EQ(exchange.key_bits, 2048);
    EXPECT_TRUE(server.ended().ok());
    ASSERT_EQ(server.seen.size(), 1u);
    // at() throws when the key is missing, which fails the test, where operator[] could not be
    // used on the const map.
    EXPECT_EQ(server.seen[0].query.at("code"), "1");
}

TEST(OauthListener, HttpsRefusesAClientOfferingAtMostTls11AndGoesOn)
{
    served_once server(true);
    // The client offers TLS 1.0 and 1.1 only. The handshake fails, so `connected` stays false
    // although the TCP connection was made.
    const auto refused = test_support::tls_request(server.port, "GET / HTTP/1.1\r\n\r\n", TLS1_1_VERSION);
    EXPECT_FALSE(refused.connected);
    EXPECT_TRUE(server.seen.empty()) << "no request reaches the handler";
    // The same listener has to serve this client: a failed handshake does not use up the one
    // request it waits for.
    const auto served = test_support::tls_request(server.port, "GET /after HTTP/1.1\r\n\r\n");
    EXPECT_EQ(served.answer, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    EXPECT_TRUE(server.ended().ok());
    ASSERT_EQ(server.seen.size(), 1u);
    EXPECT_EQ(server.seen[0].path, "/after");
}

TEST(OauthListener, AnIdleConnectionDoesNotKeepTheRequestOut)
{
    for (const bool https : {false, true}) {
        SCOPED_TRACE(https ? "https" : "http");
        te::listener_limits limits;
        limits.connection_ms = 10 * 60'000;  // the idle one outlasts the test: only serving both at once helps
        served_once server(https, limits);
        // Connected before the real request, so a listener that handled one connection at a time
        // would be held up by it for the full 600,000 ms. Over https this one never even starts
        // its handshake.
        const idle_connection idle(server.port);
        const std::string request = "GET /oauth2/x?code=c HTTP/1.1\r\n\r\n";
        const auto exchange = https ? test_support::tls_request(server.port, request)
                                    : test_support::plain_request(server.port, {request});
        EXPECT_EQ(exchange.answer, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        EXPECT_TRUE(server.ended().ok());
        EXPECT_EQ(server.seen.size(), 1u);
    }
}

TEST(OauthListener, TheStopEventEndsTheListenerAtOnceDespiteAnIdleConnection)
{
    for (const bool https : {false, true}) {
        SCOPED_TRACE(https ? "https" : "http");
        te::listener_limits limits;
        // Ten minutes is far beyond the 30 seconds of ended(), so the connection's own deadline
        // cannot be what ends the wait.
        limits.connection_ms = 10 * 60'000;
        served_once server(https, limits);
        const idle_connection idle(server.port);
        // A byte of a request that never completes: the listener is busy
        // with this connection when the stop comes.
        ASSERT_TRUE(platform::send_all(idle.socket, "G", 1).ok());
        server.stop.set();
        // ECANCELED tells the stop apart from a wait that ran out, which gives ETIMEDOUT.
        EXPECT_EQ(server.ended().error, ECANCELED);
        EXPECT_TRUE(server.seen.empty());
    }
}

TEST(OauthListener, AConnectionIsClosedAtItsDeadlineAndTheListenerGoesOn)
{
    for (const bool https : {false, true}) {
        SCOPED_TRACE(https ? "https" : "http");
        te::listener_limits limits;
        limits.connection_ms = 200;
        served_once server(https, limits);
        const idle_connection idle(server.port);
        const timeval generous{30, 0};
        // Bounds the recv below: if the listener never closes the connection, recv returns -1
        // after 30 seconds and does not block for ever. An orderly close returns 0.
        ASSERT_EQ(setsockopt(idle.socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &generous, sizeof generous), 0);
        char byte = 0;
        EXPECT_EQ(recv(idle.socket.fd(), &byte, 1, 0), 0) << "the listener closed the idle connection";
        // A loaded machine may not finish a TLS handshake within the short
        // deadline: that connection is closed as well, and the listener
        // still answers the next one.
        test_support::loopback_exchange exchange;
        // The loop stops at the first answer, because the listener ends with it and a further
        // request would find nobody there.
        for (int attempt = 0; attempt < 20 && exchange.answer.empty(); ++attempt) {
            exchange = https ? test_support::tls_request(server.port, "GET /later HTTP/1.1\r\n\r\n")
                             : test_support::plain_request(server.port, {"GET /later HTTP/1.1\r\n\r\n"});
        }
        EXPECT_EQ(exchange.answer, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        EXPECT_TRUE(server.ended().ok());
    }
}

TEST(OauthListener, AStrayRequestIsAnsweredAndTheListenerWaitsForTheOneItNeeds)
{
    // Declared before `outcome`, because the task refers to it: the future from std::async waits
    // for the task when destroyed, and locals are destroyed in reverse order.
    bool seen_awaited = false;
    te::listener_limits limits;
    // Ends the wait only once the awaited path has been seen; without it the first request served
    // would be the last, as in the tests above.
    limits.finished = [&] { return seen_awaited; };
    auto listener = te::listen_for_redirect(0, false);
    ASSERT_TRUE(listener) << listener.text();
    const int port = listener->port();
    auto outcome = std::async(std::launch::async, [&, l = std::move(*listener)] {
        return te::serve_http_once(l, [&](const te::web_request& request) {
            // Set anew for each request, so /favicon.ico leaves it false and the listener goes on,
            // and /awaited makes it true.
            seen_awaited = request.path == "/awaited";
            te::web_response answer;
            answer.headers = seen_awaited ? "HTTP/1.1 200 OK\r\n\r\n" : "HTTP/1.1 404 Not Found\r\n\r\n";
            return answer;
        }, limits);
    });
    // The answer has no Content-Length; the client takes everything up to the close as the answer.
    EXPECT_EQ(test_support::plain_request(port, {"GET /favicon.ico HTTP/1.1\r\n\r\n"}).answer,
              "HTTP/1.1 404 Not Found\r\n\r\n");
    EXPECT_EQ(test_support::plain_request(port, {"GET /awaited HTTP/1.1\r\n\r\n"}).answer, "HTTP/1.1 200 OK\r\n\r\n");
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(outcome.get().ok());
}

TEST(OauthListener, TooManyOpenConnectionsCloseTheOldest)
{
    te::listener_limits limits;
    limits.connection_ms = 10 * 60'000;
    // The third connection exceeds this limit of 2. The long connection deadline above rules out
    // that the oldest one is closed for its age.
    limits.max_connections = 2;
    served_once server(false, limits);
    const idle_connection oldest(server.port);
    const idle_connection second(server.port);
    const idle_connection third(server.port);  // the listener may hold only two: the oldest goes
    const timeval generous{30, 0};
    ASSERT_EQ(setsockopt(oldest.socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &generous, sizeof generous), 0);
    char byte = 0;
    EXPECT_EQ(recv(oldest.socket.fd(), &byte, 1, 0), 0) << "the oldest connection was closed";
    // By the same rule this fourth connection pushes out `second`, and the request is served next
    // to `third`.
    const auto exchange = test_support::plain_request(server.port, {"GET /x HTTP/1.1\r\n\r\n"});
    EXPECT_EQ(exchange.answer, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    EXPECT_TRUE(server.ended().ok());
}

TEST(OauthListener, TheWholeWaitEnds)
{
    te::listener_limits limits;
    // No client connects, so only the limit on the whole wait can end the listener, and it reports
    // ETIMEDOUT.
    limits.total_ms = 50;
    served_once server(false, limits);
    EXPECT_EQ(server.ended().error, ETIMEDOUT);
}

}  // namespace
