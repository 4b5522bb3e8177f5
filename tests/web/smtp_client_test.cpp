// The SMTP client: its reading of replies and its login answers against
// the published examples, and whole sends to a scripted server on the
// loopback address, plain, over TLS from the first byte and after
// STARTTLS, with the server's certificate from an authority made here.
#include "foundation/status.h"
#include "foundation/text_codecs.h"
#include "loopback_client.h"
#include "smtp_test_server.h"
#include "web/smtp_client.h"
#include "web/smtp_text.h"
#include "web/transfer_stop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace smtp_client_test {

using test_support::smtp_script;
using test_support::smtp_test_server;

// Results that count the attachment progress calls.
class progress_sink final : public te::results_i {
public:
    // The sink drops the two numbers and keeps only the count, because the tests ask whether
    // progress was reported at all and not how far it went.
    void progress(int, int) override { ++progress_calls; }
    void start_item(std::string_view) override {}
    void record(std::string_view, te::item_outcome) override {}
    void record_success(std::string_view, bool) override {}
    // The answer is fixed, so a test learns of a failed send from the thrown ECSmtp code and not
    // from this sink.
    bool has_failures() override { return false; }
    void complete_with_message(std::string_view) override {}
    void complete() override {}
    // Each call adds an entry, so the test that compares items with a one-element list also checks
    // that an attachment is announced just once.
    void item_progress(std::string_view text, int, int, int, int) override { items.emplace_back(text); }

    int progress_calls = 0;
    std::vector<std::string> items;
};

// A client for `server` with a one-line message, logging in as the
// script's user.
std::unique_ptr<te::smtp_client> client_for(const smtp_test_server& server, te::smtp_security security,
                                            const std::string& password = "tanstaaftanstaaf")
{
    auto client = std::make_unique<te::smtp_client>("127.0.0.1");
    client->security = security;
    // The server's certificate comes from an authority made for the tests, so the TLS sends verify
    // only with this file. The untrusted rows clear the field again.
    client->ca_file = server.ca_file();
    client->login = "tim";
    client->password = password;
    client->message.sender_address = "tim@test.example";
    // The key is the address and the value the display name; an empty name puts the bare address
    // into the To header.
    client->message.recipients["ann@test.example"] = "";
    client->message.subject = "Hello";
    client->message.body_lines = {"Hi Ann."};
    return client;
}

// Sends `client`'s message to `server`; the ECSmtp code, 0 when sent.
int send_to(te::smtp_client& client, const smtp_test_server& server)
{
    // All three calls share one try block, so the returned code can come from connecting, sending
    // or hanging up. After a throw the later calls are skipped. Only ECSmtp is turned into a
    // number; another exception leaves the function and fails the test.
    progress_sink sink;
    try {
        client.connect("127.0.0.1", server.port());
        client.send_mail(sink);
        client.disconnect();
    } catch (const te::ECSmtp& error) {
        return error.code();
    }
    return 0;
}

// The first line the client sent that begins with `prefix`; "" when none.
std::string first_line(const smtp_test_server& server, const std::string& prefix)
{
    // The comparison is case-sensitive and starts at the line's first character. Since the result
    // is "" when nothing matches, callers test it with empty() to tell that a command was never
    // sent.
    for (const std::string& line : server.lines())
        if (line.starts_with(prefix))
            return line;
    return {};
}

// The boundary a message's Content-Type announces; empty when none.
std::string announced_boundary(const std::string& message)
{
    const std::string mark = "multipart/mixed; boundary=\"";
    // The first match in the whole message is taken, headers and body alike. In a multipart
    // message the header comes before the body, so body text cannot supply the value.
    const std::size_t at = message.find(mark);
    if (at == std::string::npos)
        return {};
    const std::size_t begin = at + mark.size();
    // For boundary="abc" this yields abc. Were the closing quote missing, find would give npos and
    // the rest of the message would be returned.
    return message.substr(begin, message.find('"', begin) - begin);
}

TEST(SmtpText, ReplyCodeOnlyOnceTheFinalLineIsComplete)
{
    // In a reply of several lines a dash after the code means that more follows, and a blank or
    // the line's end marks the last one. So "250-first" alone is incomplete, "250 do" still lacks
    // its CR LF, and a bare "354" counts. The row with "noise" shows that a line without a code is
    // passed over and that the final line's 554 wins over the earlier 250.
    const struct {
        const char* text;
        int code;  // -1: not complete yet
    } cases[] = {
        {"250 ok\r\n", 250},
        {"250-first\r\n", -1},
        {"250-first\r\n250 done\r\n", 250},
        {"250-first\r\n250 do", -1},
        {"354\r\n", 354},
        {"22\r\n", -1},
        {"2x0 odd\r\n", -1},
        {"250-a\r\nnoise\r\n554 no\r\n", 554},
        {"", -1},
    };
    for (const auto& c : cases) {
        const auto code = te::smtp_reply_code(c.text);
        // An empty optional is mapped to -1 so that one table column can hold both outcomes; no
        // reply code is negative.
        EXPECT_EQ(code ? *code : -1, c.code) << c.text;
    }
}

TEST(SmtpText, KeywordsStandAloneAfterADashBlankOrEquals)
{
    // A match needs a dash, blank or equals sign before the word and no further letter after it,
    // which is why AUTHX and XAUTH do not count as AUTH. Case is ignored, as the "auth=login" and
    // "starttls" rows show, and a line counts only once its end has arrived.
    const struct {
        const char* reply;
        const char* keyword;
        bool offered;
    } cases[] = {
        {"250-AUTH LOGIN PLAIN\r\n250 SIZE\r\n", "AUTH", true},
        {"250-AUTH LOGIN PLAIN\r\n250 SIZE\r\n", "LOGIN", true},
        {"250-AUTH LOGIN PLAIN\r\n250 SIZE\r\n", "CRAM-MD5", false},
        {"250-auth=login\r\n", "LOGIN", true},
        {"250-AUTHX\r\n250 OK\r\n", "AUTH", false},
        {"250-XAUTH LOGIN\r\n", "AUTH", false},
        {"AUTH LOGIN\r\n", "AUTH", false},  // never at the first position
        {"250 STARTTLS\r\n", "starttls", true},
        {"250 STARTTLS", "STARTTLS", false},  // no line end yet
        {"", "AUTH", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(te::smtp_has_keyword(c.reply, c.keyword), c.offered) << c.reply << " / " << c.keyword;
}

TEST(SmtpText, LoginAnswersMatchThePublishedExamples)
{
    // RFC 2195's example.
    EXPECT_EQ(te::cram_md5_answer("tim", "tanstaaftanstaaf", "<1896.697170952@postoffice.reston.mci.net>"),
              "tim b913a602c7eda7a495b4e6e7334d3890");
    // RFC 2831's example.
    te::digest_answer_values values;
    values.login = "chris";
    values.realm = "elwood.innosoft.com";
    values.password = "secret";
    values.nonce = "OA6MG9tEQGm2hh";
    // The client's nonce is given here instead of being drawn at random, so the hash below can be
    // compared with a constant.
    values.cnonce = "OA6MHXh6VqTrRk";
    values.digest_uri = "imap/elwood.innosoft.com";
    EXPECT_EQ(te::digest_md5_response(values), "d388dad90d4bbd760a152321f2143af7");
    // The answer repeats the values in quotes but leaves nc, response and qop bare, and the
    // comparison holds their order too.
    EXPECT_EQ(te::digest_md5_answer(values),
              "charset=utf-8,username=\"chris\",realm=\"elwood.innosoft.com\",nonce=\"OA6MG9tEQGm2hh\",nc=00000001,"
              "cnonce=\"OA6MHXh6VqTrRk\",digest-uri=\"imap/elwood.innosoft.com\","
              "response=d388dad90d4bbd760a152321f2143af7,qop=auth");
    // PLAIN is built as bytes: a '^' in the password stays one.
    EXPECT_EQ(te::plain_token("tim", "a^b"), std::string("tim\0tim\0a^b", 11));

    const auto challenge = te::parse_digest_challenge("realm=\"r\",nonce=\"abc\",qop=\"auth\"");
    ASSERT_TRUE(challenge);
    EXPECT_EQ(challenge->nonce, "abc");
    EXPECT_EQ(challenge->realm, "r");
    // The nonce goes into the response hash, so a challenge without one is refused as a whole and
    // not returned with an empty field.
    EXPECT_FALSE(te::parse_digest_challenge("realm=\"r\",qop=\"auth\"")) << "no nonce";
    // The quoted value never closes. Parsing gives no result, where taking "abc" would mean
    // hashing a nonce that may have been cut short.
    EXPECT_FALSE(te::parse_digest_challenge("nonce=\"abc")) << "cut off";
}

TEST(SmtpText, HeaderValuesAreEncodedAndKeptOnOneLine)
{
    EXPECT_EQ(te::header_words("Hello"), "Hello");
    // The CR LF is taken out and the rest joined. If it stayed, the text after it would stand on a
    // line of its own and be read as another header.
    EXPECT_EQ(te::header_words("Bcc: x\r\nInjected: y"), "Bcc: xInjected: y");
    // "Grüße" (UTF-8) as one encoded word.
    EXPECT_EQ(te::header_words("Gr\xC3\xBC\xC3\x9F" "e"), "=?UTF-8?B?R3LDvMOfZQ==?=");
    // A long subject is split into words between whole characters.
    std::string long_text;
    for (int i = 0; i < 40; ++i)
        long_text += "\xC3\xA9";  // é
    // Forty characters of two bytes are 80 bytes, or 108 characters in base64, which cannot fit
    // into one encoded word of 75.
    const std::string words = te::header_words(long_text);
    std::string decoded;
    std::size_t begin = 0;
    // Words are parted by CR LF and a blank, three characters, hence the step of end + 3. After
    // the last word end is words.size(), so begin moves past it and the loop stops.
    for (std::size_t end = 0; begin < words.size(); begin = end + 3) {
        end = words.find("\r\n ", begin);
        if (end == std::string::npos)
            end = words.size();
        const std::string word = words.substr(begin, end - begin);
        // An encoded word may be at most 75 characters long, its markers included.
        EXPECT_LE(word.size(), 75u) << word;
        ASSERT_TRUE(word.starts_with("=?UTF-8?B?") && word.ends_with("?=")) << word;
        // The opening marker has 10 characters and the closing one 2, so the payload starts at 10
        // and is 12 shorter than the word.
        const std::string encoded = word.substr(10, word.size() - 12);
        const auto bytes = str::base64_decode(encoded.data(), encoded.size());
        // With 12 of the 75 characters taken by markers, 63 remain, enough for 60 of base64 or 45
        // bytes. A 45th byte would cut a two-byte character in half, and each word must decode by
        // itself, so an even count is required.
        EXPECT_EQ(bytes.size() % 2, 0u) << "a word holds whole characters";
        decoded.append(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(decoded, long_text);

    EXPECT_EQ(te::format_address("", "a@b.c"), "a@b.c");
    EXPECT_EQ(te::format_address("Ann", "a@b.c"), "Ann <a@b.c>");
    // A bare comma would part the header into two addresses, so a name holding one is put in
    // quotes.
    EXPECT_EQ(te::format_address("Smith, Ann", "a@b.c"), "\"Smith, Ann\" <a@b.c>");
}

TEST(SmtpText, BodyEncodingsKeepLinesShortAndDotsSafe)
{
    // A line holding just a dot ends the message in SMTP. A leading dot is therefore doubled, and
    // the receiver takes one off again; dots further inside the line are left alone.
    EXPECT_EQ(te::dot_stuffed("."), "..");
    EXPECT_EQ(te::dot_stuffed(".hidden"), "..hidden");
    EXPECT_EQ(te::dot_stuffed("a.b"), "a.b");

    // Three rules meet here: bytes outside ASCII become =XX, the escape sign itself becomes =3D,
    // and a blank at the end of the line becomes =20 because mail systems may strip it.
    EXPECT_EQ(te::quoted_printable("caf\xC3\xA9 = ok "), "caf=C3=A9 =3D ok=20\r\n");
    // A leading dot is written as =2E, so an encoded line cannot begin with a dot and needs no
    // doubling.
    EXPECT_EQ(te::quoted_printable(".x"), "=2Ex\r\n");
    const std::string long_line(200, 'x');
    // The 200 letters and the six characters of =C3=A9 make 206, so the encoder has to break the
    // line at least twice.
    const std::string encoded = te::quoted_printable(long_line + "\xC3\xA9");
    std::string joined;
    std::size_t begin = 0;
    for (std::size_t end; (end = encoded.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
        const std::string line = encoded.substr(begin, end - begin);
        EXPECT_LE(line.size(), 76u);
        // An equals sign at the end of a line is a soft break that the reader removes together
        // with the CR LF. Dropping it must give back one unbroken line, with no =XX group lost or
        // split wrongly.
        joined += line.ends_with("=") ? line.substr(0, line.size() - 1) : line;
    }
    EXPECT_EQ(joined, long_line + "=C3=A9");

    std::string out;
    const std::string bytes(200, '\x7F');
    te::append_base64_lines(out, bytes.data(), bytes.size());
    // 57 bytes are 19 groups of three and give 19 times 4, or 76 characters; with CR LF the first
    // line takes 78.
    EXPECT_EQ(out.substr(0, 78), str::base64_encode(bytes.data(), 57) + "\r\n");
    EXPECT_EQ(out.find("\r\n"), 76u);
    // 200 bytes are three full lines of 57 and a rest of 29. The full lines take 3 * 78 = 234
    // characters, the rest 4 * 10 = 40 and its CR LF 2, so 276 in all. The + 2 before the division
    // rounds up to whole groups.
    EXPECT_EQ(out.size(), 3 * 78 + 4 * ((200 - 171 + 2) / 3) + 2);
}

TEST(SmtpText, DateCarriesItsZone)
{
    const char* old = std::getenv("TZ");
    // The value is copied because the setenv below may invalidate the pointer that getenv
    // returned. The pointer is still used further on, but just to tell an unset TZ from an empty
    // one.
    const std::string saved = old ? old : "";
    // The sign in a POSIX TZ value is reversed: CET-1 lies one hour ahead of UTC, so second 0 is
    // shown as 01:00 with +0100.
    setenv("TZ", "CET-1", 1);
    tzset();
    EXPECT_EQ(te::rfc5322_date(0), "Thu, 1 Jan 1970 01:00:00 +0100");
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(te::rfc5322_date(1'800'000'000), "Fri, 15 Jan 2027 08:00:00 +0000");
    // TZ belongs to the whole process, so it is put back for the tests that run later. The checks
    // above are EXPECT and not ASSERT, so a failure still reaches this step, and the tzset after
    // it makes the library read the restored value.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(SmtpClient, LogsInWithTheFirstMechanismOffered)
{
    // Where a row offers two mechanisms, the one named first is expected. The blank after "AUTH
    // PLAIN" requires the login token on the same line. The last row names LOGIN, but after AUTHX,
    // which is not the AUTH keyword, so the message goes out without a login.
    const struct {
        const char* name;
        const char* ehlo;
        const char* auth_line;  // the first AUTH line sent; "" for none
        bool logs_in;
    } cases[] = {
        {"LoginFirst", "250-test.example\r\n250-AUTH LOGIN PLAIN\r\n250 SIZE 100\r\n", "AUTH LOGIN", true},
        {"Plain", "250-test.example\r\n250 AUTH PLAIN CRAM-MD5\r\n", "AUTH PLAIN ", true},
        {"CramMd5", "250-test.example\r\n250 AUTH CRAM-MD5 DIGEST-MD5\r\n", "AUTH CRAM-MD5", true},
        {"DigestMd5", "250-test.example\r\n250 AUTH DIGEST-MD5\r\n", "AUTH DIGEST-MD5", true},
        {"NoAuthSendsWithoutLogin", "250-test.example\r\n250 SIZE 100\r\n", "", false},
        {"AuthXIsNoAuth", "250-AUTHX LOGIN\r\n250 OK\r\n", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        smtp_script script;
        script.ehlo = c.ehlo;
        smtp_test_server server(script);
        auto client = client_for(server, te::smtp_security::no_security);
        EXPECT_EQ(send_to(*client, server), 0);
        EXPECT_EQ(server.logged_in(), c.logs_in);
        // The left side is the first AUTH line of whatever kind, the right side the first one of
        // the expected kind. They agree only if no other mechanism was tried before. Two empty
        // strings would agree as well, which the check below rules out.
        EXPECT_EQ(first_line(server, "AUTH"), *c.auth_line ? first_line(server, c.auth_line) : "");
        if (*c.auth_line) {
            EXPECT_FALSE(first_line(server, c.auth_line).empty());
        }
        // One message arrives in each row, since a server that offers no login is still sent to.
        EXPECT_EQ(server.messages().size(), 1u);
    }
}

TEST(SmtpClient, PlainPasswordWithACaretLogsIn)
{
    smtp_script script;
    script.ehlo = "250-test.example\r\n250 AUTH PLAIN\r\n";
    // The script expects this password, so the login succeeds only if the caret reaches the server
    // unchanged.
    script.password = "pa^ss";
    smtp_test_server server(script);
    auto client = client_for(server, te::smtp_security::no_security, "pa^ss");
    EXPECT_EQ(send_to(*client, server), 0);
    EXPECT_TRUE(server.logged_in());
}

TEST(SmtpClient, ARefusedLoginIsBadLoginOrPassword)
{
    smtp_script script;
    script.ehlo = "250-test.example\r\n250 AUTH LOGIN\r\n";
    smtp_test_server server(script);
    auto client = client_for(server, te::smtp_security::no_security, "wrong");
    // The server offers LOGIN alone, so the refusal cannot lead to another mechanism, and the send
    // ends with code 406 before a message is handed over.
    EXPECT_EQ(send_to(*client, server), 406);
    EXPECT_EQ(te::ECSmtp(406).text(), "Bad login or password");
    EXPECT_TRUE(server.messages().empty());
}

TEST(SmtpClient, AReplySplitAcrossTwoWritesIsReadWhole)
{
    smtp_script script;
    script.ehlo = "250-first\r\n250 AUTH LOGIN\r\n";
    script.ehlo_split = 11;  // "250-first\r\n" | "250 AUTH LOGIN\r\n"
    smtp_test_server server(script);
    auto client = client_for(server, te::smtp_security::no_security);
    // A code of 0 does not settle this test. A client that took the first piece for the whole
    // reply would see no AUTH, send without a login and end with 0 too; the check of logged_in()
    // below tells the two apart.
    EXPECT_EQ(send_to(*client, server), 0);
    EXPECT_TRUE(server.logged_in()) << "the AUTH of the second piece was seen";
}

TEST(SmtpClient, AGreetingOtherThan220IsServerNotResponding)
{
    smtp_script script;
    script.greeting = "554 go away\r\n";
    smtp_test_server server(script);
    auto client = client_for(server, te::smtp_security::no_security);
    // Code 402 is shared: the tests below also expect it for a missed deadline, a stop and a
    // stalled message.
    EXPECT_EQ(send_to(*client, server), 402);
    EXPECT_EQ(te::ECSmtp(402).text(), "Server not responding");
    // A code without a text of its own still gives a readable message.
    EXPECT_EQ(te::ECSmtp(109).text(), "Undefined error id");
}

// A socket listening on 127.0.0.1 at a port of the system's choice, put
// into `port`, for one connection; with `receive_buffer` (bytes, 0: the
// system's) as its receive buffer. Throws when it cannot be made.
int loopback_listener(int& port, int receive_buffer = 0)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        throw std::runtime_error("no loopback listener");
    // The zeroed address leaves the port at 0, which asks the system for a free one. getsockname
    // then writes the chosen port back into the same structure, so test runs side by side do not
    // collide.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The receive buffer is set before listen because an accepted connection takes its size over
    // from the listener and the TCP window is agreed at the handshake. The conditions run left to
    // right and stop at the first failure.
    if ((receive_buffer != 0
         && ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer) != 0)
        || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        // The socket is closed before this throw because the caller never receives it; after a
        // normal return the caller owns it and must close it.
        throw std::runtime_error("no loopback listener");
    }
    port = ntohs(address.sin_port);
    return listener;
}

// A peer on 127.0.0.1 that accepts one connection and then sends `text`
// one byte every `period` (never, when `period` is zero), until the client
// hangs up or the peer is destroyed.
class slow_peer {
public:
    slow_peer(std::string text, std::chrono::milliseconds period) : m_text(std::move(text)), m_period(period)
    {
        // The listener exists before the thread starts, since serve() reads it at once. It also
        // means that port() is valid when the constructor returns and that a failure here leaves
        // no thread behind.
        m_listener = loopback_listener(m_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~slow_peer()
    {
        // The order matters: the flag lets serve() leave its loops, the join waits for that, and
        // only then is the listener closed, which serve() may still be polling.
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    slow_peer(const slow_peer&) = delete;
    slow_peer& operator=(const slow_peer&) = delete;

    int port() const { return m_port; }

private:
    void serve()
    {
        pollfd wait{m_listener, POLLIN, 0};
        // A time-out just leads to another look at m_stop, so the destructor does not hang when no
        // client ever connects.
        while (!m_stop && ::poll(&wait, 1, 50) <= 0) {
        }
        if (m_stop)
            return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        // With a period of zero the position never moves and nothing is sent; the loop then only
        // watches for a hang-up or the stop. The test of client also covers an accept that failed.
        for (std::size_t at = 0; client >= 0 && !m_stop; at += m_period.count() > 0 ? 1 : 0) {
            std::this_thread::sleep_for(m_period.count() > 0 ? m_period : std::chrono::milliseconds(50));
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
            // SIGPIPE would end the test program. Once the text is used up the connection stays
            // open in silence.
            if (m_period.count() > 0 && at < m_text.size() && ::send(client, &m_text[at], 1, MSG_NOSIGNAL) != 1)
                break;
            char gone = 0;
            // Zero means that the client closed its side. When the client is merely quiet the call
            // returns -1, and a byte it did send is read and dropped.
            if (::recv(client, &gone, 1, MSG_DONTWAIT) == 0)
                break;  // the client hung up
        }
        if (client >= 0)
            ::close(client);
    }

    std::string m_text;
    std::chrono::milliseconds m_period;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A server that drips its greeting (a byte every 50 ms, never waiting long
// enough for one read's time-out) meets the conversation's deadline, and a
// silent one ends at a stop, the client's own or its thread's: a send never
// holds its worker, nor the program's exit, for long.
TEST(SmtpClient, ADrippingOrSilentServerEndsAtTheDeadlineOrAStop)
{
    enum class ending { deadline, own_stop, thread_stop };
    for (const ending how : {ending::deadline, ending::own_stop, ending::thread_stop}) {
        SCOPED_TRACE(static_cast<int>(how));
        const bool drips = how == ending::deadline;
        // The greeting has 2006 bytes, so at 50 ms each it would take about 100 seconds. Its line
        // end cannot arrive before the deadline, yet the gaps between bytes stay short.
        slow_peer peer("220 " + std::string(2000, 'x') + "\r\n", std::chrono::milliseconds(drips ? 50 : 0));
        te::smtp_client client("127.0.0.1");
        client.security = te::smtp_security::no_security;
        // The dripping row must end by this limit, while the silent rows get a full minute, so
        // that within the time allowed below only the stop can have ended them.
        client.limits.conversation_ms = drips ? 500 : 60'000;
        std::stop_source stop;
        if (how == ending::own_stop)
            client.stop = stop.get_token();
        // The scope is made on the thread that calls connect() and lives until the end of the
        // round. In the other two rows it holds an empty token, which can never be stopped.
        const te::transfer_stop_scope scope(how == ending::thread_stop ? stop.get_token() : std::stop_token());
        // The thread runs in each row but asks for the stop only when the server is silent, so the
        // dripping row has nothing but its deadline to end it.
        std::thread stopper([&stop, drips] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (!drips)
                stop.request_stop();
        });
        const auto start = std::chrono::steady_clock::now();
        int code = 0;
        try {
            client.connect("127.0.0.1", peer.port());
        } catch (const te::ECSmtp& error) {
            code = error.code();
        }
        stopper.join();
        EXPECT_EQ(code, 402);
        // The stop comes after 300 ms and the deadline after 500 ms, so 1500 ms leaves room for a
        // slow machine and still catches a client that waits on.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1'500));
    }
}

// A plain SMTP server on 127.0.0.1 that takes one message without a login
// and, once DATA is accepted, reads it as `reading` says: not at all, or
// `drip_bytes` at most every `period`. It answers the message's
// end with 250 and QUIT with 221. Its receive buffer is small, so that the
// client's bytes wait on its reading, not in the system's buffers.
class data_pacing_peer {
public:
    enum class reading { stalls, drips };

    data_pacing_peer(reading how, std::size_t drip_bytes, std::chrono::milliseconds period)
        : m_how(how), m_drip_bytes(drip_bytes), m_period(period)
    {
        m_listener = loopback_listener(m_port, /*receive_buffer=*/4096);
        m_thread = std::thread([this] { serve(); });
    }
    ~data_pacing_peer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    data_pacing_peer(const data_pacing_peer&) = delete;
    data_pacing_peer& operator=(const data_pacing_peer&) = delete;

    int port() const { return m_port; }
    // The bytes of the message read, up to its end.
    std::size_t message_bytes() const { return m_message_bytes; }

private:
    // Waits up to 20 ms for `fd` to be readable; false once stopped.
    bool wait_readable(int fd) const
    {
        pollfd wait{fd, POLLIN, 0};
        // The 20 ms bound a single poll and not the whole wait, which goes on until the descriptor
        // is readable or the peer is stopped. A hang-up counts as readable, and the recv that
        // follows then returns 0.
        while (!m_stop) {
            if (::poll(&wait, 1, 20) > 0)
                return true;
        }
        return false;
    }

    // The next command line (without CR LF); empty when the client is gone.
    std::string command(int client, std::string& pending) const
    {
        for (;;) {
            const std::size_t end = pending.find("\r\n");
            if (end != std::string::npos) {
                std::string line = pending.substr(0, end);
                // Bytes behind the line end stay in pending for the next call, so two commands
                // that arrive together are both answered.
                pending.erase(0, end + 2);
                return line;
            }
            char buffer[512];
            // A stop is treated like a hang-up: got becomes 0, the result is empty and the loop in
            // serve() ends.
            const ssize_t got = wait_readable(client) ? ::recv(client, buffer, sizeof buffer, 0) : 0;
            if (got <= 0)
                return {};
            pending.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // Reads the message as `m_how` says; true once its end came.
    bool read_message(int client)
    {
        // The end mark is five bytes long and may be split between two reads. Keeping the last
        // four bytes is enough: if one read ends in CR LF and a dot and the next begins with CR
        // LF, the mark is whole in tail.
        std::string tail;
        std::vector<char> buffer(m_drip_bytes);
        while (!m_stop) {
            // A stalling peer keeps the connection open without reading, so the client sees no
            // error, only that its bytes no longer move. The loop ends when the peer is destroyed.
            if (m_how == reading::stalls) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            // The pause before each read sets the pace: 400 bytes every 20 ms are at most 20,000
            // bytes a second.
            std::this_thread::sleep_for(m_period);
            const ssize_t got = wait_readable(client) ? ::recv(client, buffer.data(), buffer.size(), 0) : 0;
            if (got <= 0)
                return false;
            m_message_bytes += static_cast<std::size_t>(got);
            tail.append(buffer.data(), static_cast<std::size_t>(got));
            if (tail.find("\r\n.\r\n") != std::string::npos)
                return true;
            tail.erase(0, tail.size() > 4 ? tail.size() - 4 : 0);
        }
        return false;
    }

    void say(int client, const char* reply) const { ::send(client, reply, std::strlen(reply), MSG_NOSIGNAL); }

    void serve()
    {
        if (!wait_readable(m_listener))
            return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        say(client, "220 pacing.test ESMTP\r\n");
        std::string pending;
        for (std::string line = command(client, pending); !line.empty(); line = command(client, pending)) {
            if (line == "QUIT") {
                say(client, "221 bye\r\n");
                break;
            }
            // EHLO too is answered with a bare "250 ok", which offers no AUTH, so the client goes
            // straight on to the message without a login.
            if (line != "DATA") {
                say(client, "250 ok\r\n");
                continue;
            }
            say(client, "354 go on\r\n");
            // When the message breaks off, the connection is closed without a 250, so the client
            // is not told that it was taken.
            if (!read_message(client))
                break;
            say(client, "250 queued\r\n");
        }
        ::close(client);
    }

    reading m_how;
    std::size_t m_drip_bytes;
    std::chrono::milliseconds m_period;
    int m_listener = -1;
    int m_port = 0;
    // Atomic because the server thread adds to it while the test thread may read it.
    std::atomic<std::size_t> m_message_bytes{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Once DATA is accepted the message is held to its progress, not to its
// size: a server that stops reading, or reads far below the rate floor,
// ends the send with 402 soon, however long the attachment (its size would
// have bought it many seconds), while one that reads steadily above the
// floor takes a message that lasts past the conversation's allowance. A guard stop
// ends a send the limits let run on, and fails the row within seconds.
TEST(SmtpClient, TheMessageIsHeldToItsProgressNotItsSize)
{
    using reading = data_pacing_peer::reading;
    // In the dripping row the 2 MiB file grows to about 2.8 million characters in base64. At
    // 20,000 bytes a second or less that is more than two minutes, far beyond the guard's eight
    // seconds, so the row passes only if the client itself gives up.
    const struct {
        const char* name;
        reading how;
        std::size_t drip_bytes;  // read at most every `period_ms`
        int period_ms;
        te::smtp_limits limits;
        int code;
    } cases[] = {
        {"StallsAfterData", reading::stalls, 0, 20, {2'000, 0, 300, 400}, 402},
        {"DripsAfterData", reading::drips, 400, 20, {2'000, 256 << 10, 300, 60'000}, 402},
        {"ReadsSteadilyPastTheAllowance", reading::drips, 64 << 10, 5, {1'000, 64 << 10, 2'000, 2'000}, 0},
    };
    test_support::temp_folder folder;
    std::string video(2 << 20, '\0');
    for (std::size_t i = 0; i < video.size(); ++i)
        video[i] = static_cast<char>(i * 7919 % 251);
    const std::string path = folder.write("clip.mp4", video);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data_pacing_peer peer(c.how, c.drip_bytes, std::chrono::milliseconds(c.period_ms));
        te::smtp_client client("127.0.0.1");
        client.security = te::smtp_security::no_security;
        client.message.sender_address = "tim@test.example";
        client.message.recipients["ann@test.example"] = "";
        client.message.body_lines = {"A clip."};
        client.message.attachments["clip.mp4"] = te::file_path(path);
        client.limits = c.limits;
        std::stop_source guard;
        // The guard uses the client's own stop, so it can end a send in whatever stage it hangs.
        client.stop = guard.get_token();
        std::atomic<bool> guard_fired{false};
        std::thread guarding([&] {
            // The wait is cut into steps of 20 ms, 400 of them for the eight seconds, so the
            // thread notices soon after a send that it is no longer needed.
            for (int waited = 0; waited < 8'000 && !guard.stop_requested(); waited += 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The flag must be set before the request on the next line, after which
            // stop_requested() would be true in either case. It becomes true only if the time ran
            // out before the test asked for the stop.
            guard_fired = !guard.stop_requested();
            guard.request_stop();
        });
        progress_sink sink;
        int code = 0;
        try {
            client.connect("127.0.0.1", peer.port());
            client.send_mail(sink);
        } catch (const te::ECSmtp& error) {
            code = error.code();
        }
        // This releases the guard thread, and the join after it makes its last write to
        // guard_fired visible before the flag is read.
        guard.request_stop();
        guarding.join();
        // A stop also ends a send with 402, the code two of the rows expect, so the code alone
        // would not show that the limits did the work.
        EXPECT_FALSE(guard_fired) << "the send ran on until the guard stopped it";
        EXPECT_EQ(code, c.code);
        if (c.code == 0) {
            // Base64 makes four characters of three bytes, so a complete message is larger than
            // the file it carries.
            EXPECT_GT(peer.message_bytes(), video.size()) << "the whole message arrived";
        }
    }
}

TEST(SmtpClient, SendsOverTlsAndAfterStartTlsAndRefusesAnUntrustedServer)
{
    const struct {
        const char* name;
        smtp_script::transport kind;
        te::smtp_security security;
        bool trusted;
        int code;
    } cases[] = {
        {"ImplicitTls", smtp_script::transport::tls, te::smtp_security::tls, true, 0},
        {"StartTls", smtp_script::transport::starttls, te::smtp_security::starttls, true, 0},
        {"UntrustedImplicit", smtp_script::transport::tls, te::smtp_security::tls, false, 414},
        {"UntrustedStartTls", smtp_script::transport::starttls, te::smtp_security::starttls, false, 414},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        smtp_script script;
        script.kind = c.kind;
        // STARTTLS is announced only where the connection begins in plain text; with TLS from the
        // first byte there is nothing left to upgrade.
        script.ehlo = c.kind == smtp_script::transport::starttls
                          ? "250-test.example\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n"
                          : "250-test.example\r\n250 AUTH LOGIN\r\n";
        smtp_test_server server(script);
        auto client = client_for(server, c.security);
        if (!c.trusted)
            client->ca_file.clear();  // the system's roots do not know the test authority
        EXPECT_EQ(send_to(*client, server), c.code);
        EXPECT_EQ(server.messages().size(), c.code == 0 ? 1u : 0u);
        // The login must follow the certificate check. An untrusted server therefore sees neither
        // a password nor a message.
        EXPECT_EQ(server.logged_in(), c.code == 0) << "no password before the certificate verified";
    }
}

// The client's own minimum refuses a server that speaks only TLS 1.1, also
// where the system's OpenSSL defaults would allow it; a client that allows
// TLS 1.1 gets through to the same server, which shows that it speaks it.
TEST(SmtpClient, AServerSpeakingOnlyTls11IsRefusedBeforeTheLogin)
{
    // Declared ahead of the loop, so it outlives each server and client made inside it.
    const test_support::permissive_tls_defaults old_versions_allowed;
    for (const auto kind : {smtp_script::transport::tls, smtp_script::transport::starttls}) {
        SCOPED_TRACE(kind == smtp_script::transport::tls ? "tls" : "starttls");
        smtp_script script;
        script.kind = kind;
        script.max_tls_version = TLS1_1_VERSION;
        script.ehlo = "250-test.example\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n";
        smtp_test_server server(script);
        // This control runs only where TLS starts with the first byte. It uses a connection of its
        // own, ahead of the client's.
        if (kind == smtp_script::transport::tls) {
            const auto control = test_support::tls_request(server.port(), "QUIT\r\n", TLS1_1_VERSION);
            // ASSERT is used because the refusal below would prove nothing if the server could not
            // speak TLS 1.1 at all.
            ASSERT_TRUE(control.connected) << "the server speaks TLS 1.1 to a client that allows it";
            // Calling rfind with position 0 looks at the start of the answer only, so this tests
            // for a beginning of "220 ".
            EXPECT_EQ(control.answer.rfind("220 ", 0), 0u) << control.answer;
        }
        auto client = client_for(server, kind == smtp_script::transport::tls ? te::smtp_security::tls
                                                                             : te::smtp_security::starttls);
        EXPECT_EQ(send_to(*client, server), 414);
        EXPECT_FALSE(server.logged_in()) << "the password never crosses an old protocol";
    }
}

TEST(SmtpClient, StartTlsThatTheServerDoesNotOfferIsRefused)
{
    smtp_test_server server(smtp_script{});
    auto client = client_for(server, te::smtp_security::starttls);
    // The client ends with 416 instead of going on in plain text, because the caller asked for an
    // encrypted connection.
    EXPECT_EQ(send_to(*client, server), 416);
    EXPECT_TRUE(server.messages().empty());
}

TEST(SmtpClient, TheMessageWithoutAttachmentsIsPlainTextDotStuffed)
{
    smtp_test_server server(smtp_script{});
    auto client = client_for(server, te::smtp_security::no_security);
    client->message.body_lines = {"first", ".", ".hidden", "last"};
    client->message.recipients = {{"ann@test.example", "Ann"}, {"bob@test.example", ""}};
    ASSERT_EQ(send_to(*client, server), 0);
    ASSERT_EQ(server.messages().size(), 1u);
    const std::string message = server.messages()[0];
    // The leading CR LF ties the match to the start of a header line, so the same words inside
    // another line do not count.
    EXPECT_NE(message.find("\r\nFrom: tim@test.example\r\n"), std::string::npos) << message;
    EXPECT_NE(message.find("\r\nTo: Ann <ann@test.example>,bob@test.example\r\n"), std::string::npos);
    // One long match checks the order of the headers, the blank line and the body together. The
    // dots are still doubled because the server keeps the text as it came over the wire. The
    // encoding is 7bit since the body is plain ASCII.
    EXPECT_NE(message.find("\r\nSubject: Hello\r\nMIME-Version: 1.0\r\n"
                           "Content-Type: text/plain; charset=\"UTF-8\"\r\n"
                           "Content-Transfer-Encoding: 7bit\r\n\r\nfirst\r\n..\r\n..hidden\r\nlast\r\n"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("multipart"), std::string::npos);
    EXPECT_EQ(first_line(server, "MAIL FROM:"), "MAIL FROM:<tim@test.example>");
    // send_to() calls disconnect() after the message, so the conversation closes with QUIT.
    EXPECT_EQ(server.lines().back(), "QUIT");
}

TEST(SmtpClient, AttachmentsGoInBase64LinesOf76AndAUtf8SubjectIsEncoded)
{
    test_support::temp_folder folder;
    std::string bytes;
    // Since 7 and 256 share no factor, the bytes run through all 256 values, zero, CR and LF among
    // them, and do so many times over 10,000 steps.
    for (int i = 0; i < 10'000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    const std::string path = folder.write("photo.bin", bytes);
    smtp_test_server server(smtp_script{});
    auto client = client_for(server, te::smtp_security::no_security);
    client->message.subject = "Caf\xC3\xA9";
    client->message.body_lines = {"Voil\xC3\xA0"};
    client->message.attachments["photo.bin"] = te::file_path(path);
    // The calls are made by hand here because send_to() keeps its sink to itself and this test
    // looks into it.
    progress_sink sink;
    client->connect("127.0.0.1", server.port());
    client->send_mail(sink);
    client.reset();
    EXPECT_EQ(sink.items, std::vector<std::string>{"photo.bin"});
    EXPECT_GT(sink.progress_calls, 0);

    ASSERT_EQ(server.messages().size(), 1u);
    const std::string message = server.messages()[0];
    EXPECT_NE(message.find("\r\nSubject: =?UTF-8?B?Q2Fmw6k=?=\r\n"), std::string::npos) << message;
    // The accented letter lies outside ASCII, so the body changes from 7bit to quoted-printable.
    EXPECT_NE(message.find("Content-Transfer-Encoding: quoted-printable\r\n\r\nVoil=C3=A0\r\n"), std::string::npos);
    const std::string part_head = "filename=\"photo.bin\"\r\n\r\n";
    const std::size_t begin = message.find(part_head);
    ASSERT_NE(begin, std::string::npos);
    const std::string boundary = announced_boundary(message);
    ASSERT_FALSE(boundary.empty()) << message;
    // The match begins at the CR LF that ends the last base64 line; a blank line and the closing
    // boundary follow.
    const std::size_t end = message.find("\r\n\r\n--" + boundary + "--\r\n", begin);
    ASSERT_NE(end, std::string::npos);
    std::string encoded;
    std::size_t at = begin + part_head.size();
    // The last base64 line ends at end, and stepping over its CR LF puts at on end + 2, where the
    // loop stops before the blank line.
    while (at < end + 2) {
        const std::size_t line_end = message.find("\r\n", at);
        const std::string line = message.substr(at, line_end - at);
        EXPECT_LE(line.size(), 76u);
        encoded += line;
        at = line_end + 2;
    }
    const auto decoded = str::base64_decode(encoded.data(), encoded.size());
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), bytes);
}

// A body line equal to a boundary the sender might use forges no part:
// the boundary is random for each message and in none of its lines.
TEST(SmtpClient, ABodyLineCannotForgeAPart)
{
    test_support::temp_folder folder;
    const std::string path = folder.write("a.txt", "attached");
    std::vector<std::string> boundaries;
    // Two rounds send the same message, so that the boundaries can be compared afterwards.
    for (int round = 0; round < 2; ++round) {
        smtp_test_server server(smtp_script{});
        auto client = client_for(server, te::smtp_security::no_security);
        client->message.body_lines = {"--__MESSAGE__ID__54yg6f6h6y456345", "Content-Type: text/html", "",
                                      "<b>forged</b>"};
        client->message.attachments["a.txt"] = te::file_path(path);
        ASSERT_EQ(send_to(*client, server), 0);
        ASSERT_EQ(server.messages().size(), 1u);
        const std::string message = server.messages()[0];
        const std::string boundary = announced_boundary(message);
        ASSERT_GE(boundary.size(), 32u) << message;
        std::size_t parts = 0;
        // The search text leaves out what follows the boundary, so it also finds the closing one
        // with its two dashes; hence three matches for two parts.
        for (std::size_t at = message.find("\r\n--" + boundary); at != std::string::npos;
             at = message.find("\r\n--" + boundary, at + 1))
            ++parts;
        EXPECT_EQ(parts, 3u) << "the text, the attachment and the end: " << message;
        EXPECT_EQ(message.find("--" + boundary + "\r\nContent-Type: text/html"), std::string::npos);
        boundaries.push_back(boundary);
    }
    // The ASSERTs in the loop return from the test when they fail, so both entries exist once this
    // line is reached.
    EXPECT_NE(boundaries[0], boundaries[1]) << "each message has its own boundary";
}

TEST(SmtpClient, AttachmentNamesStayInsideTheirQuotes)
{
    // A '\' at the end would escape the closing quote and run the name
    // into the next header; a '"' inside would end it early.
    const struct {
        // A backslash in the name is doubled, while a double quote is replaced by a single one and
        // not escaped.
        const char* name;
        const char* quoted;
    } cases[] = {
        {"scan\\", "\"scan\\\\\""},
        {"a\\b.jpg", "\"a\\\\b.jpg\""},
        {"say \"hi\".jpg", "\"say 'hi'.jpg\""},
    };
    test_support::temp_folder folder;
    const std::string path = folder.write("a.txt", "attached");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        smtp_test_server server(smtp_script{});
        auto client = client_for(server, te::smtp_security::no_security);
        // The key is the name shown to the recipient and the value is the file to read, so the odd
        // names need not exist on disk.
        client->message.attachments[c.name] = te::file_path(path);
        ASSERT_EQ(send_to(*client, server), 0);
        ASSERT_EQ(server.messages().size(), 1u);
        const std::string message = server.messages()[0];
        // The name is written twice, in the part's Content-Type and in its Content-Disposition,
        // and both places must quote it alike. The line end right after the closing quote shows
        // that nothing ran on.
        EXPECT_NE(message.find("; name=" + std::string(c.quoted) + "\r\n"), std::string::npos) << message;
        EXPECT_NE(message.find("attachment; filename=" + std::string(c.quoted) + "\r\n\r\n"), std::string::npos)
            << message;
    }
}

TEST(SmtpClient, AMissingAttachmentFailsBeforeTheServerHearsOfIt)
{
    smtp_test_server server(smtp_script{});
    auto client = client_for(server, te::smtp_security::no_security);
    client->message.attachments["gone.jpg"] = te::file_path("/nonexistent/gone.jpg");
    EXPECT_EQ(send_to(*client, server), 404);
    // The attachment is looked at before the first mail command, so a missing file leaves no
    // half-finished message with the server.
    EXPECT_TRUE(first_line(server, "MAIL FROM:").empty());
}

}  // namespace smtp_client_test
