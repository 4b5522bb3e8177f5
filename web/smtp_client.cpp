// web/smtp_client.cpp: the SMTP conversation over a network socket
// (platform/network_socket.h) and OpenSSL, with a time-out on every wait.
#include "web/smtp_client.h"

#include "foundation/status.h"
#include "foundation/text_codecs.h"
#include "platform/file_handle.h"
#include "platform/network_socket.h"
#include "web/mime_boundary.h"
#include "web/smtp_text.h"
#include "web/transfer_stop.h"
#include "web/web_connection.h"

#include <unistd.h>

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>

namespace te {
namespace {

// One step of the conversation: its time-outs, the reply code it expects
// and the error thrown for any other.
struct smtp_command {
    int send_seconds;
    int receive_seconds;
    int expected;
    int error;
};

enum command_id {
    greeting,
    ehlo,
    auth_plain,
    auth_login,
    auth_cram_md5,
    auth_digest_md5,
    digest_md5_reply,
    user_name,
    final_auth_line,
    mail_from,
    rcpt_to,
    data,
    message_block,
    end_of_message,
    quit,
    starttls,
};

constexpr smtp_command commands[] = {
    {0, 300, 220, 402},   {300, 300, 250, 301}, {300, 300, 235, 302}, {300, 300, 334, 303},
    {300, 300, 334, 304}, {300, 300, 334, 305}, {300, 300, 334, 306}, {300, 300, 334, 407},
    {300, 300, 235, 406}, {300, 300, 250, 300}, {300, 300, 250, 309}, {300, 120, 354, 307},
    {180, 0, 0, 415},     {180, 600, 250, 310}, {300, 300, 221, 308}, {300, 300, 220, 413},
};

constexpr int connect_seconds = 180;
constexpr int tls_seconds = 180;
constexpr std::size_t reply_limit = 1 << 20;  // longer replies are no SMTP server's
constexpr std::size_t tls_piece = 16 * 1024;
constexpr std::size_t base64_chunk = 57 * 1024;  // whole 57-byte groups: whole lines

// The longest single wait, so that a stop is seen soon.
constexpr std::chrono::milliseconds stop_check_period{250};

using steady = std::chrono::steady_clock;

[[noreturn]] void fail(int code)
{
    throw ECSmtp(code);
}

// A connected socket to `server`:`port`, trying each address the name
// resolves to (IPv4 and IPv6), until `deadline` at the latest. Throws 105
// when it resolves to none, 104 when none accepted, 403 on a time-out, 402
// when `stop` or the thread's transfer stop was requested and 109 when
// waiting failed.
platform::socket_handle open_socket(const std::string& server, int port, steady::time_point deadline,
                                    const std::stop_token& stop)
{
    std::stop_source either;  // the client's stop or the thread's
    const auto request = [&either] { either.request_stop(); };
    const std::stop_callback on_own(stop, request);
    const std::stop_callback on_thread(thread_transfer_stop(), request);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now());
    platform::result<platform::socket_handle> connected = platform::connect_to_host(
        server, port, std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(connect_seconds * 1000)),
        either.get_token());
    if (connected)
        return std::move(connected).value();
    switch (connected.error().error) {
    case EADDRNOTAVAIL: fail(105);
    case ECANCELED: fail(402);
    case ETIMEDOUT: fail(403);
    case ECONNREFUSED: fail(104);
    default: fail(109);
    }
}

}  // namespace

// The socket and the TLS state over it.
struct smtp_client::connection {
    platform::socket_handle socket;
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    steady::time_point deadline = steady::time_point::max();  // of the exchanges now
    std::stop_token stop;                                     // the client's own

    // The progress of the message's bytes, from DATA to the reply to its
    // end. The server has taken what was handed to the system and left its
    // send queue: bytes waiting there are no progress, however many.
    struct message_pace {
        smtp_limits limits;
        steady::time_point start;          // DATA was accepted
        steady::time_point last_progress;  // the server last took bytes
        std::uint64_t handed = 0;          // bytes handed to the system
        std::uint64_t taken = 0;           // of those, the bytes the server took
        bool ended = false;                // the whole message is handed over
        steady::time_point drained = steady::time_point::max();  // ... and was taken then
    };
    std::optional<message_pace> pace;

    ~connection()
    {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        if (context)
            SSL_CTX_free(context);
    }

    // Waits until the socket is ready in `direction`, for up to `seconds`
    // and never past the deadline, in short periods while no stop is
    // requested. Throws 402 on a time-out, the deadline or a stop, 109
    // when waiting failed.
    void wait_for(platform::socket_direction direction, int seconds)
    {
        const steady::time_point wait_end = std::min(deadline, steady::now() + std::chrono::seconds(seconds));
        for (;;) {
            if (is_transfer_stopped(stop))
                fail(402);
            const steady::time_point end = std::min(wait_end, pace_deadline());
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - steady::now());
            if (left.count() <= 0)
                fail(402);
            const platform::result<platform::socket_wait> waited =
                platform::wait_for_socket(socket, direction, std::min(left, stop_check_period));
            if (!waited)
                fail(109);
            if (*waited == platform::socket_wait::ready)
                return;
        }
    }

    // Counts what the server has taken of the bytes handed over so far.
    void update_progress()
    {
        const platform::result<std::size_t> waiting = platform::unacknowledged_bytes(socket);
        const std::uint64_t unsent = waiting ? std::min<std::uint64_t>(*waiting, pace->handed) : 0;
        const steady::time_point now = steady::now();
        if (pace->handed - unsent > pace->taken) {
            pace->taken = pace->handed - unsent;
            pace->last_progress = now;
        }
        if (pace->ended && pace->taken == pace->handed && pace->drained == steady::time_point::max())
            pace->drained = now;
    }

    // While the message goes, when the server must have taken more of it:
    // the stall time after its last progress, or the rate floor's time for
    // the bytes it took, whichever comes first. Once the whole message was
    // taken, the reply has the conversation's allowance from then.
    steady::time_point pace_deadline()
    {
        if (!pace)
            return steady::time_point::max();
        update_progress();
        if (pace->drained != steady::time_point::max())
            return pace->drained + std::chrono::milliseconds(pace->limits.conversation_ms);
        const steady::time_point stalled = pace->last_progress + std::chrono::milliseconds(pace->limits.stall_ms);
        const long floor_ms =
            rate_floor_deadline_ms(pace->limits.min_average_bytes, pace->limits.rate_grace_ms, pace->taken);
        constexpr long a_year_ms = 365L * 24 * 3'600'000;
        if (floor_ms > a_year_ms)
            return stalled;  // no floor, or one far beyond any wait
        return std::min(stalled, pace->start + std::chrono::milliseconds(floor_ms));
    }

    // Holds the message's bytes, and the reply to its end, to their
    // progress (`limits`) in place of the conversation's deadline.
    void start_message(const smtp_limits& limits)
    {
        const steady::time_point now = steady::now();
        pace = message_pace{limits, now, now};
        deadline = steady::time_point::max();
    }

    // The whole message is handed over: the reply to its end waits for the
    // server to take the rest, and then has the conversation's allowance.
    void end_message() { pace->ended = true; }

    // After the reply to the message's end: what follows has the
    // conversation's allowance.
    void close_message()
    {
        deadline = steady::now() + std::chrono::milliseconds(pace->limits.conversation_ms);
        pace.reset();
    }

    // Counts `count` bytes handed to the system.
    void note_sent(std::size_t count)
    {
        if (pace)
            pace->handed += count;
    }

    // Waits for what the TLS layer asked for after `result`; false when
    // that was no wait but an error.
    bool wait_tls(int result, int seconds)
    {
        const int reason = SSL_get_error(ssl, result);
        platform::socket_direction direction;
        if (reason == SSL_ERROR_WANT_READ)
            direction = platform::socket_direction::readable;
        else if (reason == SSL_ERROR_WANT_WRITE)
            direction = platform::socket_direction::writable;
        else
            return false;
        wait_for(direction, seconds);
        return true;
    }

    // Makes the client context: TLS 1.2 at least, peers verified against
    // `ca_file` or the system's roots. Throws 414.
    void make_context(const std::string& ca_file)
    {
        context = SSL_CTX_new(TLS_client_method());
        if (!context)
            fail(414);
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        const int trusted = ca_file.empty() ? SSL_CTX_set_default_verify_paths(context)
                                            : SSL_CTX_load_verify_locations(context, ca_file.c_str(), nullptr);
        if (trusted != 1)
            fail(414);
    }

    // The TLS handshake with `server`, whose certificate must verify and
    // name it. Throws 414, or 402 on a time-out.
    void start_tls(const std::string& server)
    {
        if (!context)
            fail(414);
        ssl = SSL_new(context);
        if (!ssl || SSL_set_fd(ssl, socket.fd()) != 1)
            fail(414);
        SSL_set_mode(ssl, SSL_MODE_AUTO_RETRY);
        if (platform::is_address_literal(server)) {
            if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), server.c_str()) != 1)
                fail(414);
        } else if (SSL_set_tlsext_host_name(ssl, server.c_str()) != 1 || SSL_set1_host(ssl, server.c_str()) != 1) {
            fail(414);
        }
        for (;;) {
            const int result = SSL_connect(ssl);
            if (result == 1)
                break;
            if (!wait_tls(result, tls_seconds))
                fail(414);
        }
        if (SSL_get_verify_result(ssl) != X509_V_OK || !SSL_get0_peer_certificate(ssl))
            fail(414);
    }

    // Sends all of `bytes`, reporting (sent, total) to `progress` after
    // each piece. Throws 102 (plain) or 414 (TLS), 402 on a time-out.
    void send(std::string_view bytes, int seconds, progess_i& progress)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const std::size_t piece = std::min(bytes.size() - sent, tls_piece);
            if (ssl) {
                const int wrote = SSL_write(ssl, bytes.data() + sent, static_cast<int>(piece));
                if (wrote <= 0) {
                    if (!wait_tls(wrote, seconds))
                        fail(414);
                    continue;
                }
                sent += static_cast<std::size_t>(wrote);
                note_sent(static_cast<std::size_t>(wrote));
            } else {
                const platform::result<std::size_t> wrote = platform::send_some(socket, bytes.data() + sent, piece);
                if (!wrote && wrote.error().error == EAGAIN) {
                    wait_for(platform::socket_direction::writable, seconds);
                    continue;
                }
                if (!wrote || *wrote == 0)
                    fail(102);
                sent += *wrote;
                note_sent(*wrote);
            }
            progress.progress(static_cast<int>(std::min<std::size_t>(sent, INT_MAX)),
                              static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX)));
        }
    }

    // Appends what arrives next to `text`, waiting up to `seconds`. Throws
    // 400 when the server closed, 402 on a time-out, 103 or 414 on errors.
    void receive(std::string& text, int seconds)
    {
        char buffer[4096];
        for (;;) {
            if (ssl) {
                const int got = SSL_read(ssl, buffer, sizeof buffer);
                if (got > 0) {
                    text.append(buffer, static_cast<std::size_t>(got));
                    return;
                }
                const int reason = SSL_get_error(ssl, got);
                if (reason == SSL_ERROR_ZERO_RETURN || (reason == SSL_ERROR_SYSCALL && ERR_peek_error() == 0))
                    fail(400);
                if (!wait_tls(got, seconds))
                    fail(414);
                continue;
            }
            const platform::result<std::size_t> got = platform::receive_available(socket, buffer, sizeof buffer);
            if (got && *got > 0) {
                text.append(buffer, *got);
                return;
            }
            if (got)
                fail(400);
            if (got.error().error != EAGAIN)
                fail(103);
            wait_for(platform::socket_direction::readable, seconds);
        }
    }

    // The whole reply to `id`, when its code is the expected one; else
    // throws the row's error.
    std::string reply(command_id id)
    {
        const smtp_command& row = commands[id];
        std::string text;
        for (;;) {
            receive(text, row.receive_seconds);
            if (const auto code = smtp_reply_code(text)) {
                if (*code != row.expected)
                    fail(row.error);
                return text;
            }
            if (text.size() > reply_limit)
                fail(408);
        }
    }

    // Sends `line` for step `id` and reads its reply.
    std::string exchange(command_id id, std::string_view line)
    {
        null_progess quiet;
        send(line, commands[id].send_seconds, quiet);
        return reply(id);
    }

    // The peer's address as numbers ("127.0.0.1", "::1"); throws 208.
    std::string peer_address() const
    {
        platform::result<std::string> address = platform::peer_numeric_address(socket);
        if (!address)
            fail(208);
        return std::move(address).value();
    }
};

std::string ECSmtp::text(int code)
{
    switch (code) {
    case 0: return "";
    case 100: return "Unable to initialise winsock2";
    case 101: return "Wrong version of the winsock2";
    case 102: return "Function send() failed";
    case 103: return "Function recv() failed";
    case 104: return "Function connect failed";
    case 105: return "Unable to determine remote server";
    case 106: return "Invalid winsock2 socket";
    case 107: return "Function hostname() failed";
    case 108: return "Function ioctlsocket() failed";
    case 110: return "Improper IPv4 search";
    case 200: return "Undefined message header";
    case 201: return "Undefined mail sender";
    case 202: return "Undefined message subject";
    case 203: return "Undefined at least one recipient";
    case 204: return "Undefined user login";
    case 205: return "Undefined user password";
    case 206: return "Invalid user login or password";
    case 207: return "Server returned a bad digest MD5 response";
    case 208: return "Unable to determine server name for digest MD5 response";
    case 209: return "Undefined recipient mail";
    case 300: return "Server returned error after sending MAIL FROM";
    case 301: return "Server returned error after sending EHLO";
    case 302: return "Server returned error after sending AUTH PLAIN";
    case 303: return "Server returned error after sending AUTH LOGIN";
    case 304: return "Server returned error after sending AUTH CRAM-MD5";
    case 305: return "Server returned error after sending AUTH DIGEST-MD5";
    case 306: return "Server returned error after sending MD5 DIGEST";
    case 307: return "Server returned error after sending DATA";
    case 308: return "Server returned error after sending QUIT";
    case 309: return "Server returned error after sending RCPT TO";
    case 310: return "Error in message body";
    case 400: return "Server has closed the connection";
    case 401: return "Server is not ready";
    case 402: return "Server not responding";
    case 404: return "Attachment file does not exist";
    case 405: return "Message is too big";
    case 406: return "Bad login or password";
    case 407: return "Undefined xyz SMTP response";
    case 408: return "Lack of memory";
    case 409: return "time() error";
    case 410: return "RecvBuf is empty";
    case 411: return "SendBuf is empty";
    case 412: return "Specified line number is out of message size";
    case 413: return "Server returned error after sending STARTTLS";
    case 414: return "SSL problem";
    case 415: return "Failed to send data block";
    case 416: return "The STARTTLS command is not supported by the server";
    case 417: return "AUTH LOGIN is not supported by the server";
    default: return "Undefined error id";
    }
}

const char* ECSmtp::what() const noexcept
{
    return "smtp error";
}

smtp_client::smtp_client(std::string server) : m_server(std::move(server))
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        fail(107);
    local_host_name = name;
}

smtp_client::~smtp_client()
{
    try {
        if (m_connected)
            disconnect();
    } catch (const ECSmtp&) {
        // The message is sent or failed already; a lost QUIT changes nothing.
    }
    close_connection();
}

void smtp_client::close_connection()
{
    m_connected = false;
    m_connection.reset();
}

void smtp_client::connect(const std::string& server, int port_number)
{
    close_connection();
    m_server = server;
    auto opened = std::make_unique<connection>();
    opened->deadline = steady::now() + std::chrono::milliseconds(limits.conversation_ms);
    opened->stop = stop;
    opened->socket = open_socket(server, port_number > 0 ? port_number : 25, opened->deadline, stop);
    m_connection = std::move(opened);
    try {
        if (security != smtp_security::no_security)
            m_connection->make_context(ca_file);
        if (security == smtp_security::tls)
            m_connection->start_tls(m_server);
        m_connection->reply(greeting);
        hello_and_login();
    } catch (const ECSmtp&) {
        close_connection();
        throw;
    }
}

void smtp_client::hello_and_login()
{
    const std::string hello = "EHLO " + single_line(local_host_name.empty() ? "domain" : local_host_name) + "\r\n";
    std::string reply = m_connection->exchange(ehlo, hello);
    m_connected = true;
    if (security == smtp_security::starttls) {
        if (!smtp_has_keyword(reply, "STARTTLS"))
            fail(416);
        m_connection->exchange(starttls, "STARTTLS\r\n");
        m_connection->start_tls(m_server);
        reply = m_connection->exchange(ehlo, hello);
    }
    if (smtp_has_keyword(reply, "AUTH"))
        log_in(reply);
}

void smtp_client::log_in(const std::string& ehlo_reply)
{
    if (login.empty())
        fail(204);
    if (password.empty())
        fail(205);
    connection& c = *m_connection;
    const auto line = [](std::string_view bytes) { return str::base64_encode(bytes.data(), bytes.size()) + "\r\n"; };
    if (smtp_has_keyword(ehlo_reply, "LOGIN")) {
        c.exchange(auth_login, "AUTH LOGIN\r\n");
        c.exchange(user_name, line(login));
        c.exchange(final_auth_line, line(password));
        return;
    }
    if (smtp_has_keyword(ehlo_reply, "PLAIN")) {
        const std::string token = plain_token(login, password);
        c.exchange(auth_plain, "AUTH PLAIN " + str::base64_encode(token.data(), token.size()) + "\r\n");
        return;
    }
    if (smtp_has_keyword(ehlo_reply, "CRAM-MD5")) {
        const std::string challenge = smtp_challenge(c.exchange(auth_cram_md5, "AUTH CRAM-MD5\r\n"));
        if (challenge.empty())
            fail(206);
        c.exchange(final_auth_line, line(cram_md5_answer(login, password, challenge)));
        return;
    }
    if (smtp_has_keyword(ehlo_reply, "DIGEST-MD5")) {
        const auto challenge = parse_digest_challenge(smtp_challenge(c.exchange(auth_digest_md5, "AUTH DIGEST-MD5\r\n")));
        if (!challenge)
            fail(207);
        unsigned char random[16];
        if (RAND_bytes(random, sizeof random) != 1)
            fail(414);
        digest_answer_values values;
        values.login = login;
        values.realm = challenge->realm;
        values.password = password;
        values.nonce = challenge->nonce;
        values.cnonce = str::to_hex(random, sizeof random);
        values.digest_uri = "smtp/" + c.peer_address();
        if (values.realm.empty() || values.nonce.empty())
            fail(206);
        c.exchange(digest_md5_reply, line(digest_md5_answer(values)));
        c.exchange(final_auth_line, "\r\n");
        return;
    }
    fail(417);
}

namespace {

// True when the text part goes as 7bit: ASCII lines short enough for SMTP
// and without a CR or LF of their own (quoted-printable escapes those).
bool plain_body(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (!is_ascii(line) || line.size() > 998 || line.find_first_of("\r\n") != std::string::npos)
            return false;
    return true;
}

}  // namespace

std::string smtp_client::header(std::time_t now, const std::string& boundary) const
{
    if (now <= 0)
        fail(409);
    if (message.recipients.empty())
        fail(203);
    if (message.sender_address.empty())
        fail(201);
    std::string out = "Date: " + rfc5322_date(now) + "\r\n";
    out += "From: " + format_address(message.sender_name, message.sender_address) + "\r\n";
    if (!message.mailer.empty())
        out += "X-Mailer: " + header_words(message.mailer) + "\r\n";
    out += "Reply-To: " + single_line(message.sender_address) + "\r\n";
    if (message.read_receipt)
        out += "Disposition-Notification-To: " + single_line(message.sender_address) + "\r\n";
    out += message.priority == 2   ? "X-Priority: 2 (High)\r\n"
           : message.priority == 4 ? "X-Priority: 4 (Low)\r\n"
                                   : "X-Priority: 3 (Normal)\r\n";
    std::string to;
    for (const auto& [address, name] : message.recipients)
        to += (to.empty() ? "" : ",") + format_address(name, address);
    out += "To: " + to + "\r\n";
    out += "Subject: " + header_words(message.subject) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    const char* type = message.html ? "text/html" : "text/plain";
    if (!message.attachments.empty()) {
        out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
        out += "--" + boundary + "\r\n";
    }
    out += std::string("Content-Type: ") + type + "; charset=\"UTF-8\"\r\n";
    out += plain_body(message.body_lines) ? "Content-Transfer-Encoding: 7bit\r\n"
                                          : "Content-Transfer-Encoding: quoted-printable\r\n";
    out += "\r\n";
    return out;
}

void smtp_client::send_mail(results_i& sink)
{
    // Every attachment must be readable before the server hears of the
    // message: a missing one would otherwise go as an empty part.
    for (const auto& [name, file] : message.attachments) {
        if (!platform::file_handle::open_read(file.str(), true))
            fail(404);
    }
    if (!m_connection)
        connect(m_server, port);
    try {
        connection& c = *m_connection;
        c.deadline = steady::now() + std::chrono::milliseconds(limits.conversation_ms);
        if (message.sender_address.empty())
            fail(201);
        c.exchange(mail_from, "MAIL FROM:<" + single_line(message.sender_address) + ">\r\n");
        if (message.recipients.empty())
            fail(203);
        for (const auto& [address, name] : message.recipients)
            c.exchange(rcpt_to, "RCPT TO:<" + single_line(address) + ">\r\n");
        c.exchange(data, "DATA\r\n");
        c.start_message(limits);
        null_progess quiet;
        const int block_seconds = commands[message_block].send_seconds;
        // The boundary is random and in no body line (attachments go in
        // base64, which holds no "-").
        const std::string boundary =
            new_mime_boundary(std::vector<std::string_view>(message.body_lines.begin(), message.body_lines.end()));
        c.send(header(std::time(nullptr), boundary), block_seconds, quiet);
        std::string text;
        if (message.body_lines.empty())
            text = "\r\n";
        const bool plain = plain_body(message.body_lines);
        for (const std::string& line : message.body_lines)
            text += plain ? dot_stuffed(line) + "\r\n" : quoted_printable(line);
        c.send(text, block_seconds, quiet);
        int index = 0;
        for (const auto& [name, file] : message.attachments)
            send_attachment(name, file, index++, static_cast<int>(message.attachments.size()), boundary, sink);
        if (!message.attachments.empty())
            c.send("\r\n--" + boundary + "--\r\n", block_seconds, quiet);
        c.send("\r\n.\r\n", commands[end_of_message].send_seconds, quiet);
        c.end_message();
        c.reply(end_of_message);
        c.close_message();
    } catch (const ECSmtp&) {
        try {
            disconnect();
        } catch (const ECSmtp&) {
            // The first failure is the one the user reads.
        }
        close_connection();
        throw;
    }
}

void smtp_client::send_attachment(const std::string& name, const file_path& file, int index, int count,
                                  const std::string& boundary, results_i& sink)
{
    sink.item_progress(name, index, count, 0, 0);
    const std::string shown = header_words(name);
    // Inside the quoted name a '"' becomes '\'' as always, and a '\' is
    // escaped: a name ending in '\' would otherwise escape the closing quote.
    std::string quoted;
    for (char c : shown) {
        if (c == '\\')
            quoted += '\\';
        quoted += c == '"' ? '\'' : c;
    }
    const std::string head = "--" + boundary + "\r\n" +
                             "Content-Type: application/octet-stream; name=\"" + quoted + "\"\r\n" +
                             "Content-Transfer-Encoding: base64\r\n" +
                             "Content-Disposition: attachment; filename=\"" + quoted + "\"\r\n\r\n";
    const int seconds = commands[message_block].send_seconds;
    null_progess quiet;
    m_connection->send(head, seconds, quiet);
    platform::result<platform::file_handle> source = platform::file_handle::open_read(file.str(), true);
    if (!source)
        fail(404);
    const platform::result<std::uint64_t> size = source->size();
    const std::int64_t total = std::max<std::int64_t>(size ? static_cast<std::int64_t>(*size) : 0, 1);
    // Progress in KiB keeps large files within an int.
    const auto report = [&](std::int64_t done) {
        sink.progress(static_cast<int>(std::min<std::int64_t>(done / 1024, INT_MAX)),
                      static_cast<int>(std::min<std::int64_t>(total / 1024 + 1, INT_MAX)));
    };
    std::string raw(base64_chunk, '\0');
    std::string encoded;
    std::int64_t done = 0;
    for (;;) {
        // Fill whole 57-byte groups unless the file ends.
        std::size_t filled = 0;
        while (filled < raw.size()) {
            const platform::result<std::size_t> got = source->read(raw.data() + filled, raw.size() - filled);
            if (!got)
                fail(415);
            if (*got == 0)
                break;
            filled += *got;
        }
        if (filled == 0)
            break;
        encoded.clear();
        append_base64_lines(encoded, raw.data(), filled);
        m_connection->send(encoded, seconds, quiet);
        done += static_cast<std::int64_t>(filled);
        report(done);
        if (filled < raw.size())
            break;
    }
    m_connection->send("\r\n", seconds, quiet);
}

void smtp_client::disconnect()
{
    if (!m_connection)
        return;
    if (!m_connected) {
        close_connection();
        return;
    }
    m_connected = false;
    try {
        m_connection->exchange(quit, "QUIT\r\n");
    } catch (const ECSmtp&) {
        close_connection();
        throw;
    }
    close_connection();
}

}  // namespace te
