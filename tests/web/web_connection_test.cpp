// Tests of the HTTP client: requests with any verb, header lines and body on
// a kept connection, downloads into files, one-shot GETs, and the failures
// that say why, against loopback HTTPS and HTTP servers whose authority is
// made at test time.
#include "web/web_connection.h"

#include "support/folder_names.h"
#include "tls_test_server.h"
#include "web/transfer_stop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <stop_token>
#include <string>
#include <thread>

namespace {

using test_support::test_reply;
using test_support::tls_test_server;
using test_support::trusting_options;

// The head of `request` before its empty line, and its body after it.
std::string head_of(const std::string& request)
{
    // The + 2 keeps the line break that ends the last header line, so that has_line can match that
    // line like the ones before it.
    return request.substr(0, request.find("\r\n\r\n") + 2);
}

std::string body_after_head(const std::string& request)
{
    // Without the check for npos, adding 4 to it would wrap round to 3 and return text from the
    // middle of a request that has no empty line.
    const std::size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

// Matches a whole header line and not a part of one, because a line break is needed on both sides.
// The request line has none before it and so cannot match; callers compare it as a prefix instead.
bool has_line(const std::string& head, const std::string& line)
{
    return head.find("\r\n" + line + "\r\n") != std::string::npos;
}

TEST(WebConnection, SendsTheVerbHeaderLinesAndBodyAsGiven)
{
    tls_test_server server([](const std::string&) { return test_reply{201, "made", "text/plain"}; });
    te::web_connection connection(trusting_options(server));
    struct request_case {
        const char* name;
        const char* verb;
        const char* headers;
        const char* body;
        const char* length_line;  // the Content-Length line expected; null: none
    };
    // The expected length is the byte count of the body: "a=1&b=2" gives 7 and "{}" gives 2. An
    // empty POST still has to announce 0, while GET and DELETE announce nothing. The PUT case ends
    // one header line with CR LF and the other with a bare LF, and both must arrive as separate,
    // properly ended lines.
    const request_case cases[] = {
        {"GetWithoutBody", "GET", "Authorization: Bearer t1", "", nullptr},
        {"PostForm", "POST", "Content-Type: application/x-www-form-urlencoded", "a=1&b=2", "Content-Length: 7"},
        {"PostEmptyWritesNothing", "POST", "", "", "Content-Length: 0"},
        {"PutTwoLines", "PUT", "X-One: 1\r\nX-Two: 2\n", "{}", "Content-Length: 2"},
        {"Delete", "DELETE", "", "", nullptr},
    };
    for (const request_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Server and connection are shared by the cases, so requests add up. Counting before the
        // send lets the check below prove that this case caused exactly one more, with no silent
        // retry.
        const std::size_t before = server.requests().size();
        const auto answer = connection.send(server.host(), "/v1/items?page=2", c.verb, c.headers, c.body);
        ASSERT_TRUE(answer) << answer.text();
        EXPECT_EQ(answer->status, 201);
        EXPECT_EQ(answer->body, "made");
        EXPECT_EQ(answer->content_type, "text/plain");
        // The reply did carry a Content-Type line. It is reported in its own field, and the
        // headers field stays empty under these options.
        EXPECT_TRUE(answer->headers.empty());
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        const std::string head = head_of(requests.back());
        // rfind with position 0 can match only at the very start, so this is a prefix test that
        // does not search the rest of the head.
        EXPECT_EQ(head.rfind(std::string(c.verb) + " /v1/items?page=2 HTTP/1.1\r\n", 0), 0u) << head;
        EXPECT_TRUE(has_line(head, "User-Agent: Tessavorin")) << head;
        // libcurl can add an "Expect: 100-continue" line by itself and then hold the body back
        // until the server agrees, so the client has to keep it out.
        EXPECT_EQ(head.find("Expect:"), std::string::npos) << head;
        // The whole headers text can be looked up as one line here because this case gives a
        // single line without a break at its end. The PUT case has two, so its lines are looked up
        // one by one below.
        if (std::string(c.headers).find("Bearer") != std::string::npos) {
            EXPECT_TRUE(has_line(head, c.headers)) << head;
        }
        if (std::string(c.verb) == "PUT") {
            EXPECT_TRUE(has_line(head, "X-One: 1") && has_line(head, "X-Two: 2")) << head;
        }
        if (c.length_line) {
            EXPECT_TRUE(has_line(head, c.length_line)) << head;
        } else {
            EXPECT_EQ(head.find("Content-Length"), std::string::npos) << head;
        }
        // Compares two yes-or-no answers: the form type is present exactly when the caller gave
        // it. libcurl adds this type to a POST by default, so the empty POST without headers is
        // the case that would show it.
        EXPECT_EQ(head.find("Content-Type: application/x-www-form-urlencoded") != std::string::npos,
                  std::string(c.headers).find("form-urlencoded") != std::string::npos)
            << "no form type the caller did not give: " << head;
        EXPECT_EQ(body_after_head(requests.back()), c.body);
    }
}

TEST(WebConnection, AnswerFieldsFollowWhatTheServerSent)
{
    // The empty third field makes the server leave out the Content-Type line, which is what the
    // last check of this test relies on.
    tls_test_server bare([](const std::string&) { return test_reply{404, "gone", ""}; });
    te::web_connection connection(trusting_options(bare));
    const auto answer = connection.send(bare.host(), "/x", "GET", "", "");
    // send reports failure only when no answer could be had. A 404 comes back as a result with its
    // status and body, whereas te::http_get turns the same status into an error.
    ASSERT_TRUE(answer) << "an error status is an answer: " << answer.text();
    EXPECT_EQ(answer->status, 404);
    EXPECT_EQ(answer->body, "gone");
    EXPECT_EQ(answer->content_type, "") << "no Content-Type line gives an empty type";
}

TEST(WebConnection, ARequestNamingAnotherHostReachesThatHost)
{
    tls_test_server first(200, "one");
    tls_test_server second(200, "two");
    test_support::temp_folder folder;
    te::fetch_options options = trusting_options(first);
    // Each test server has its own authority, and trusting_options(first) covers only the first.
    // PEM certificates can be joined end to end in one file, so this one lets a single connection
    // object verify both hosts.
    options.ca_file = folder.write("both.pem", test_support::read_file(first.ca_file())
                                                   + test_support::read_file(second.ca_file()));
    te::web_connection connection(options);
    const auto a = connection.send(first.host(), "/a", "GET", "Authorization: Bearer for-first", "");
    ASSERT_TRUE(a) << a.text();
    const auto b = connection.send(second.host(), "/b", "GET", "", "");
    ASSERT_TRUE(b) << b.text();
    EXPECT_EQ(b->body, "two");
    // Guards the kept connection: if it were reused without comparing hosts, "/b" would be counted
    // here and the second server would have seen nothing.
    ASSERT_EQ(first.requests().size(), 1u) << "the second request went to the first host";
    ASSERT_EQ(second.requests().size(), 1u);
    EXPECT_EQ(second.requests()[0].rfind("GET /b ", 0), 0u);
    // Going back to the first host must work as well after the switch, which brings its count to
    // two.
    const auto back = connection.send(first.host(), "/c", "GET", "", "");
    ASSERT_TRUE(back) << back.text();
    EXPECT_EQ(back->body, "one");
    EXPECT_EQ(first.requests().size(), 2u);
    // Closing twice checks that the second call, with nothing left open, does no harm. The send
    // after it then has to open a new connection by itself.
    connection.close();
    connection.close();
    EXPECT_TRUE(connection.send(first.host(), "/d", "GET", "", "")) << "a closed connection opens again";
}

// A failed request: its errno value and a piece of its text.
template <class T>
void expect_failure(const platform::result<T>& got, int error, const std::string& part)
{
    // The error may be read only once failure is certain, so this assertion leaves the helper
    // early on a success. It leaves only the helper: the calling test carries on with its next
    // line.
    ASSERT_FALSE(got) << "succeeded";
    EXPECT_EQ(got.error().error, error) << got.text();
    EXPECT_NE(got.text().find(part), std::string::npos) << got.text();
}

TEST(WebConnection, FailuresSayWhy)
{
    tls_test_server server(200, "fine");
    tls_test_server stranger(200, "other");
    // Its only use is its authority file. Trusting that file in place of the server's own makes a
    // valid certificate fail verification.
    te::fetch_options untrusted = trusting_options(server);
    untrusted.ca_file = stranger.ca_file();
    {
        SCOPED_TRACE("certificate of another authority");
        te::web_connection connection(untrusted);
        // The query holds a made-up secret so that the check below can prove the failure text
        // leaves it out.
        const auto got = connection.send(server.host(), "/?code=s3cret", "GET", "", "");
        expect_failure(got, EACCES, "certificate");
        EXPECT_EQ(got.text().find("s3cret"), std::string::npos) << "a failure never names the query";
    }
    te::web_connection connection(trusting_options(server));
    struct refused_case {
        const char* name;
        std::string host;
        std::string path;
        const char* verb;
    };
    // Each row spoils one part of an otherwise good request. A line break in the path or verb
    // would let a caller's text add header lines, and "@" or "/" in the host would change which
    // server or path the address means. All must fail with EINVAL before anything is sent.
    const refused_case refused[] = {
        {"UserInformationInHost", "evil@" + server.host(), "/", "GET"},
        {"PathInHost", server.host() + "/x", "/", "GET"},
        {"BlankInPath", server.host(), "/a b", "GET"},
        {"LineBreakInPath", server.host(), "/a\r\nX: 1", "GET"},
        {"RelativePath", server.host(), "a", "GET"},
        {"LineBreakInVerb", server.host(), "/", "GET\r\n"},
    };
    for (const refused_case& c : refused) {
        SCOPED_TRACE(c.name);
        expect_failure(connection.send(c.host, c.path, c.verb, "", ""), EINVAL, "refused");
    }
    // This also covers the untrusted connection above: its handshake fails before an HTTP request
    // is written, so the server's list is still empty.
    EXPECT_TRUE(server.requests().empty()) << "nothing refused reached the server";
    {
        SCOPED_TRACE("nothing listens");
        te::web_connection nowhere(trusting_options(server));
        expect_failure(nowhere.send("127.0.0.1:1", "/", "GET", "", ""), ECONNREFUSED, "https: 127.0.0.1:1");
    }
    {
        SCOPED_TRACE("body over the cap");
        tls_test_server big(200, std::string(4096, 'x'));
        te::fetch_options capped = trusting_options(big);
        // The body has 4096 bytes against a cap of 1000, and the failure text has to name the cap.
        capped.max_body = 1000;
        te::web_connection small(capped);
        expect_failure(small.send(big.host(), "/", "GET", "", ""), EFBIG, "1000 bytes");
    }
}

TEST(WebConnection, AStalledServerTimesOut)
{
    tls_test_server silent(200, "[1]", tls_test_server::answer::silent);
    te::fetch_options options = trusting_options(silent);
    // Zero means no total time-out, which leaves the one-second stall limit set below to end the
    // wait.
    options.total_timeout_ms = 0;
    options.low_speed_seconds = 1;
    te::web_connection connection(options);
    expect_failure(connection.send(silent.host(), "/", "GET", "", ""), ETIMEDOUT, "https: ");
}

// A peer that drips bytes (20 a second, well above libcurl's stall of
// nothing at all) is cut off by the stall deadline, not served to the end;
// a steady one is served.
TEST(WebConnection, ADrippingServerIsCutOffBeforeItsBodyEnds)
{
    test_reply drip{200, std::string(100, 'x'), "text/plain"};
    // One step every 50 ms gives the 20 bytes a second named above, so the 100 bytes would take
    // about five seconds, well past the one-second stall limit.
    drip.drip_ms = 50;
    tls_test_server server([drip](const std::string& request) {
        test_reply reply = drip;
        // The blank after the path makes this match "/steady" exactly and not a longer path that
        // begins the same way.
        if (request.starts_with("GET /steady "))
            reply.drip_ms = 0;
        return reply;
    });
    te::fetch_options options = trusting_options(server);
    options.total_timeout_ms = 0;
    options.low_speed_seconds = 1;
    te::web_connection connection(options);
    expect_failure(connection.send(server.host(), "/drip", "GET", "", ""), ETIMEDOUT, "https: ");
    test_support::temp_folder folder;
    expect_failure(connection.download_to_file(server.host(), "/drip", "", "", te::file_path(folder / "d"), {}),
                   ETIMEDOUT, "https: ");
    EXPECT_FALSE(te::http_get(server.url("/drip"), {}, options));
    // Sent on the same connection object that has just timed out twice, so it also shows that a
    // timed-out transfer leaves the object usable.
    const auto steady = connection.send(server.host(), "/steady", "GET", "", "");
    ASSERT_TRUE(steady) << steady.text();
    EXPECT_EQ(steady->body.size(), 100u);
}

TEST(WebConnection, TheRateFloorDeadlineGrowsWithTheBytesMoved)
{
    te::fetch_options options;
    options.min_average_bytes = 1000;
    options.rate_grace_ms = 30'000;
    struct floor_case {
        std::uint64_t moved;
        long deadline_ms;
    };
    // The deadline is the grace period plus the time the moved bytes would take at the lowest
    // allowed average. At 1000 bytes a second each byte earns one millisecond: 1 byte gives 30,000
    // + 1, and 1,000,000 bytes give 30,000 + 1,000,000.
    const floor_case cases[] = {{0, 30'000}, {1, 30'001}, {1000, 31'000}, {1'000'000, 1'030'000}};
    for (const floor_case& c : cases)
        EXPECT_EQ(te::rate_floor_deadline_ms(options, c.moved), c.deadline_ms) << c.moved;
    // 2^62 bytes times 1000 does not fit in 64 bits. A wrapped product could give a negative
    // deadline, which would end a healthy transfer at once.
    EXPECT_GT(te::rate_floor_deadline_ms(options, std::uint64_t{1} << 62), 0) << "no overflow";
    // A floor of zero switches the rule off. It needs its own branch, since the formula would
    // otherwise divide by zero.
    options.min_average_bytes = 0;
    EXPECT_EQ(te::rate_floor_deadline_ms(options, 0), std::numeric_limits<long>::max()) << "no floor";
}

// Options under which a peer dripping `drip` (200 bytes a second) stays
// above the stall deadline for the whole test, so only the overall deadline
// can end it.
te::fetch_options slow_but_not_stalled(const tls_test_server& server)
{
    te::fetch_options options = trusting_options(server);
    // The stall speed is half the drip's 200 bytes a second, so the stall rule is never met.
    options.low_speed_bytes = 100;
    options.low_speed_seconds = 30;
    options.total_timeout_ms = 0;
    // With a floor of 4096 bytes a second and 300 ms of grace, the 200 bytes a second fall behind
    // almost at once: after about 315 ms some 63 bytes have moved, which earn only 15 ms beyond
    // the grace.
    options.min_average_bytes = 4096;
    options.rate_grace_ms = 300;
    return options;
}

// 2,000 bytes at 200 a second: ten seconds, unless a deadline ends it.
test_reply dripping_reply()
{
    test_reply drip{200, std::string(2000, 'x'), "application/json"};
    drip.drip_ms = 50;
    drip.drip_bytes = 10;
    return drip;
}

using steady = std::chrono::steady_clock;

long ms_since(steady::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - start).count());
}

// A peer that drips above the stall speed cannot hold a transfer for the
// time its cap takes: a request with a total time-out ends at it, and every
// road without one (a request, a download, a GET) falls behind the rate
// floor soon after its grace period.
TEST(WebConnection, ADripAboveTheStallSpeedMeetsAnOverallDeadline)
{
    tls_test_server server([](const std::string&) { return dripping_reply(); });
    test_support::temp_folder folder;
    struct road {
        const char* name;
        long total_timeout_ms;
        std::function<platform::io_result(const te::fetch_options&)> run;
    };
    // The roads return different result types. Reducing each to its error code lets one table and
    // one check serve them all.
    const auto as_result = [](const auto& got) { return got ? platform::io_result::success() : platform::io_result{got.error().error}; };
    // The download row has a total of 60 seconds and must still end within three, so the rate
    // floor holds for downloads even when a total is set. The first row's 400 ms total is the only
    // one short enough to matter.
    const road roads[] = {
        {"SendWithATotal", 400,
         [&](const te::fetch_options& o) { return as_result(te::web_connection(o).send(server.host(), "/", "GET", "", "")); }},
        {"SendHeldToTheFloor", 0,
         [&](const te::fetch_options& o) { return as_result(te::web_connection(o).send(server.host(), "/", "GET", "", "")); }},
        {"DownloadWhateverTheTotal", 60'000,
         [&](const te::fetch_options& o) {
             return as_result(te::web_connection(o).download_to_file(server.host(), "/", "", "",
                                                                     te::file_path(folder / "d"), {}));
         }},
        {"HttpGetHeldToTheFloor", 0,
         [&](const te::fetch_options& o) { return as_result(te::http_get(server.url("/"), {}, o)); }},
    };
    for (const road& r : roads) {
        SCOPED_TRACE(r.name);
        te::fetch_options options = slow_but_not_stalled(server);
        options.total_timeout_ms = r.total_timeout_ms;
        const steady::time_point start = steady::now();
        const platform::io_result got = r.run(options);
        EXPECT_EQ(got.error, ETIMEDOUT);
        // Three seconds lies well between the deadlines of about 0.3 to 0.4 seconds and the ten
        // seconds of the full drip, which leaves room for a slow machine.
        EXPECT_LT(ms_since(start), 3'000) << "the drip would take ten seconds";
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "d"));
}

// A stop ends a transfer at once whatever the peer does (here
// it sends nothing at all): the transfer's own stop token and the thread's
// transfer stop alike, for a request, a download and a GET. A transfer
// begun after the stop reaches no server.
TEST(WebConnection, AStopEndsATransferLongBeforeItsTimeout)
{
    tls_test_server silent(200, "[1]", tls_test_server::answer::silent);
    test_support::temp_folder folder;
    // The three roads share their stop: each is tried with one of the two.
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {2, true}};
    for (const auto& [road, thread_stop] : cases) {
        SCOPED_TRACE(std::string(thread_stop ? "thread's stop, road " : "own stop, road ") + std::to_string(road));
        std::stop_source stop;
        te::fetch_options options = trusting_options(silent);
        options.total_timeout_ms = 60'000;
        if (!thread_stop)
            options.stop = stop.get_token();
        // The scope applies to the thread that runs the transfer, which is this one, so it is set
        // here and not in the stopper. In the own-stop case it holds an empty token, so only
        // options.stop can end the transfer.
        const te::transfer_stop_scope scope(thread_stop ? stop.get_token() : std::stop_token());
        std::thread stopper([&stop] {
            // The delay lets the transfer get under way first, so that this tests stopping a
            // running transfer; one stopped beforehand is tried after the loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stop.request_stop();
        });
        const steady::time_point start = steady::now();
        int error = 0;
        if (road == 0) {
            error = te::web_connection(options).send(silent.host(), "/", "GET", "", "").error().error;
        } else if (road == 1) {
            error = te::web_connection(options)
                        .download_to_file(silent.host(), "/", "", "", te::file_path(folder / "d"), {})
                        .error()
                        .error;
        } else {
            error = te::http_get(silent.url("/"), {}, options).error().error;
        }
        // The thread has to be joined before it goes out of scope, or its destructor ends the
        // program. For that reason no ASSERT, which would return early, may stand between its
        // start and this line.
        stopper.join();
        EXPECT_EQ(error, ECANCELED);
        // Far below the minute the transfer would wait for, and far above
        // the stop's own second, so that a loaded machine's slow handshake
        // does not count as a stop that did not come.
        EXPECT_LT(ms_since(start), 20'000) << "the stop did not end the transfer";
    }
    // Taken after the loop, since the transfers above may have reached the server. Only a change
    // from this count would show that the stopped one began.
    const std::size_t reached = silent.requests().size();
    std::stop_source stopped;
    stopped.request_stop();
    te::fetch_options options = trusting_options(silent);
    options.stop = stopped.get_token();
    expect_failure(te::web_connection(options).send(silent.host(), "/", "GET", "", ""), ECANCELED, "stopped");
    EXPECT_EQ(silent.requests().size(), reached) << "a stopped transfer does not begin";
}

TEST(WebConnectionDownload, A200AnswerReplacesTheTargetAnythingElseLeavesIt)
{
    test_support::temp_folder folder;
    const std::string target = folder.write("photo.jpg", "old photo");
    struct download_case {
        const char* name;
        test_reply reply;
        bool secure;
        std::string expected_file;
    };
    // The order matters, because all rows share one target file. The two error answers come first,
    // while it still holds "old photo"; each 200 after them replaces what the row before left. The
    // last row shows that an empty 200 body empties the file and is not taken for a failure.
    const download_case cases[] = {
        {"NotFoundKeepsTheOldFile", {404, "no such item", "text/html"}, true, "old photo"},
        {"ServerErrorKeepsTheOldFile", {500, "", "text/html"}, true, "old photo"},
        {"OkOverHttps", {200, "new photo bytes", "image/jpeg"}, true, "new photo bytes"},
        {"OkOverPlainHttp", {200, "plain bytes", "image/jpeg"}, false, "plain bytes"},
        {"OkEmpty", {200, "", "image/jpeg"}, true, ""},
    };
    for (const download_case& c : cases) {
        SCOPED_TRACE(c.name);
        const test_reply reply = c.reply;
        tls_test_server server([reply](const std::string&) { return reply; },
                               c.secure ? tls_test_server::transport::tls : tls_test_server::transport::plain);
        te::web_connection connection(trusting_options(server));
        const auto got = connection.download_to_file(server.host(), "/abc=d", "Authorization: Bearer t", "",
                                                     te::file_path(target), {}, c.secure);
        ASSERT_TRUE(got) << got.text();
        EXPECT_EQ(got->status, c.reply.status);
        EXPECT_EQ(got->content_type, c.reply.content_type);
        // The bytes of a 200 go to the file and leave the body empty. An error answer's text is
        // kept in the body, where the caller can read it, and never touches the target.
        EXPECT_EQ(got->body, c.reply.status == 200 ? "" : c.reply.body);
        EXPECT_EQ(test_support::read_file(target), c.expected_file);
        EXPECT_EQ(test_support::entry_names(folder.path()), std::vector<std::string>{"photo.jpg"})
            << "no temporary file is left";
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].rfind("GET /abc=d HTTP/1.1\r\n", 0), 0u);
    }
}

// A folder holding "video.mp4" ("old video") and a server answering any
// request with a megabyte.
struct video_over_megabyte_server {
    // The folder has to be declared before the target, because members are initialised in order of
    // declaration and the target's initialiser writes into the folder.
    test_support::temp_folder folder;
    std::string target = folder.write("video.mp4", "old video");
    tls_test_server server{[](const std::string&) {
        test_reply reply;
        reply.generated_length = 1 << 20;
        return reply;
    }};

    // The target still holds the old video and nothing was left beside it.
    void expect_old_video_alone() const
    {
        EXPECT_EQ(test_support::read_file(target), "old video");
        EXPECT_EQ(test_support::entry_names(folder.path()), std::vector<std::string>{"video.mp4"});
    }
};

TEST(WebConnectionDownload, AStopOrAFailureMidwayLeavesTheTarget)
{
    video_over_megabyte_server w;
    const std::string& target = w.target;
    tls_test_server& server = w.server;
    te::web_connection connection(trusting_options(server));
    std::uint64_t last_announced = 0;
    const auto stopped = connection.download_to_file(
        server.host(), "/v", "", "", te::file_path(target),
        [&](std::uint64_t written, std::uint64_t announced) {
            last_announced = announced;
            // Returning false from the progress callback asks for the stop. It happens once
            // 100,000 of the 1,048,576 bytes are written, so part of the body is already on disk
            // when the transfer ends.
            return written < 100'000;
        });
    expect_failure(stopped, ECANCELED, "stopped");
    EXPECT_EQ(last_announced, 1u << 20);
    w.expect_old_video_alone();

    // Missing parent folders are not created; the download fails with EIO, as a write error and
    // not as a network one.
    const std::string into_missing_folder = w.folder / "no/such/folder/x.mp4";
    expect_failure(connection.download_to_file(server.host(), "/v", "", "", te::file_path(into_missing_folder), {}),
                   EIO, "could not be written");

    // The same connection has just been through a stop and a failed write. A complete download now
    // shows that neither left it in a bad state.
    const auto whole = connection.download_to_file(server.host(), "/v", "", "", te::file_path(target), {});
    ASSERT_TRUE(whole) << whole.text();
    EXPECT_EQ(std::filesystem::file_size(target), 1u << 20);
}

// A download past its cap fails before it fills the disk, whether the
// server announces the length or not, and leaves the target alone.
TEST(WebConnectionDownload, AFilePastTheCapIsRefused)
{
    video_over_megabyte_server w;
    const std::string& target = w.target;
    tls_test_server& server = w.server;
    te::fetch_options options = trusting_options(server);
    options.max_download = 100'000;
    te::web_connection connection(options);
    std::uint64_t most = 0;
    expect_failure(connection.download_to_file(server.host(), "/v", "", "", te::file_path(target),
                                               [&](std::uint64_t written, std::uint64_t) {
                                                   most = written;
                                                   return true;
                                               }),
                   EFBIG, "longer than 100000 bytes");
    // The server announces 1,048,576 bytes against a cap of 100,000, so the length alone is enough
    // to refuse before the first write.
    EXPECT_EQ(most, 0u) << "an announced length past the cap writes nothing";
    w.expect_old_video_alone();

    // Without a length, or with one under the cap beside a chunked body
    // that runs past it, the bytes themselves are counted.
    const struct {
        const char* name;
        test_reply::body_end ends_by;
        std::uint64_t announced;
    } unannounced[] = {
        {"EndsAtTheClose", test_reply::body_end::close, 0},
        {"Chunked", test_reply::body_end::chunked, 0},
        {"ChunkedBesideASmallerLength", test_reply::body_end::chunked, 50'000},
    };
    for (const auto& c : unannounced) {
        SCOPED_TRACE(c.name);
        tls_test_server unsized([&c](const std::string&) {
            test_reply reply;
            reply.generated_length = 1 << 20;
            reply.ends_by = c.ends_by;
            reply.announced_length = c.announced;
            return reply;
        });
        options.ca_file = unsized.ca_file();
        te::web_connection unsized_connection(options);
        // The callback may never run for a case, so a value left from the one before would
        // otherwise be checked in its place.
        most = 0;
        expect_failure(unsized_connection.download_to_file(unsized.host(), "/v", "", "", te::file_path(target),
                                                           [&](std::uint64_t written, std::uint64_t) {
                                                               most = written;
                                                               return true;
                                                           }),
                       EFBIG, "longer than 100000 bytes");
        EXPECT_LE(most, 100'000u) << "no byte past the cap reaches the disk";
        w.expect_old_video_alone();
    }
}

TEST(HttpGet, ReturnsA2xxBodyAndFailsOtherwise)
{
    tls_test_server server([](const std::string& request) {
        return request.rfind("GET /ok", 0) == 0 ? test_reply{200, "[1,2]"} : test_reply{404, "missing"};
    });
    const auto ok = te::http_get(server.url("/ok?q=1"), "Accept: application/json", trusting_options(server));
    ASSERT_TRUE(ok) << ok.text();
    EXPECT_EQ(ok->body, "[1,2]");
    EXPECT_EQ(ok->status, 200);
    EXPECT_TRUE(has_line(head_of(server.requests()[0]), "Accept: application/json"));
    // Unlike send, http_get treats a status outside 2xx as a failure, with EPROTO and the status
    // in its text.
    expect_failure(te::http_get(server.url("/nothing?key=k3y"), "", trusting_options(server)), EPROTO,
                   "answered status 404");
    // Both addresses are turned down before any connection is made, so the default options will do
    // and no authority file is needed.
    expect_failure(te::http_get("http://" + server.host() + "/ok"), EINVAL, "not an https address");
    expect_failure(te::http_get("https://a b/"), EINVAL, "refused");
}

}  // namespace
