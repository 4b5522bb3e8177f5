// web/smtp_client.h: sends one e-mail message with file attachments to an
// SMTP server: TLS from the first byte (port 465), TLS after STARTTLS, or
// none; logs in with AUTH LOGIN, PLAIN, CRAM-MD5 or DIGEST-MD5, the first of
// them the server offers in that order, and only when it offers AUTH.
//
// The connection is a platform network socket (IPv4 and IPv6; sends
// never raise SIGPIPE) with OpenSSL 3 over it: TLS 1.2 or newer, the
// server's certificate verified against the system's roots (or `ca_file`)
// and checked to name the server, SNI sent. Every wait has its time-out
// (three minutes for connecting, TLS and most replies; ten minutes for the
// end of the message), and the conversation deadlines (`limits`):
// connecting, the greeting, EHLO and the login within the conversation's
// allowance; the envelope (MAIL FROM, RCPT TO, DATA) within that again. The
// message itself is held to its progress, never to its size: once DATA is
// accepted, the bytes the server takes (those that left the system's send
// queue, not those handed to it) must keep up with the rate floor on
// average (past a grace period), and no wait may pass the stall time
// without a byte taken; once the server has taken the whole message, its
// reply has the conversation's allowance. So a server
// that stalls, reads a message slowly or drips its replies ends the send
// with 402 instead of holding the worker, while a large attachment over a
// steady line goes on as long as it moves. So does a stop (`stop`, or
// the thread's transfer stop, web/transfer_stop.h), within about a quarter
// of a second: the program's exit never waits for a mail server.
//
// The message is UTF-8: the text part is 7bit when it is ASCII and
// quoted-printable otherwise; a non-ASCII subject or display name becomes
// RFC 2047 words; CR and LF are removed from every header value and
// envelope address; each body line that begins with '.' is dot-stuffed.
// Attachments are streamed from their files as base64 in 76-character
// lines, so memory stays flat whatever their size.
//
// Every failure is thrown as an `ECSmtp` whose code names the step; its
// text is what the user reads. The login and password are never logged.
// One client sends one message, on one thread (a worker).
#pragma once

#include "foundation/file_path.h"
#include "foundation/no_copy.h"

#include <ctime>
#include <exception>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace te {

class results_i;

enum class smtp_security { no_security = 0, starttls = 1, tls = 2 };

// The failure of an SMTP send: a code (see `text`).
class ECSmtp : public std::exception {
public:
    explicit ECSmtp(int code) : m_code(code) {}

    int code() const { return m_code; }
    // The user's text of this error ("Server not responding").
    std::string text() const { return text(m_code); }
    // The text of `code`; "Undefined error id" for a code without one.
    static std::string text(int code);
    const char* what() const noexcept override;

private:
    int m_code;
};

// The deadlines of one conversation.
struct smtp_limits {
    long conversation_ms = 120'000;  // connecting to the login; again the envelope; again the final reply
    // The message's bytes: past `rate_grace_ms` after DATA was accepted,
    // those the server took must keep up with `min_average_bytes` a second
    // on average (0: no floor), and no wait for it to take more may last
    // `stall_ms`.
    long min_average_bytes = 32 << 10;
    long rate_grace_ms = 30'000;
    long stall_ms = 30'000;
};

// What one message holds.
struct smtp_message {
    int priority = 3;  // 2 high, 4 low, anything else normal
    bool html = false;
    bool read_receipt = false;
    std::string sender_address;
    std::string sender_name;
    std::map<std::string, std::string> recipients;  // address -> display name
    std::string subject;
    std::vector<std::string> body_lines;
    std::map<std::string, file_path> attachments;  // name the recipient sees -> file sent
    std::string mailer = "Tessavorin";             // "X-Mailer"; empty: none
};

class smtp_client : public no_copy {
public:
    // A client for `server` (a host name or address) on the default port
    // 465 with TLS from the first byte. Throws ECSmtp 107 when the computer's
    // host name cannot be read.
    explicit smtp_client(std::string server);
    // Says QUIT when connected (a failure of that is ignored), closes the
    // connection and frees the TLS state.
    virtual ~smtp_client();

    // Opens the connection to `server`:`port` (0: 25), starts TLS as
    // `security` asks, reads the greeting, says EHLO and logs in when the
    // server offers AUTH. Throws ECSmtp on failure, which closes the
    // connection without QUIT.
    void connect(const std::string& server, int port);

    // Sends `message` (connecting first when not connected), reporting each
    // attachment to `sink` (item_progress) and the bytes sent (progress).
    // Throws ECSmtp; a failure says QUIT when EHLO had succeeded.
    void send_mail(results_i& sink);

    // Says QUIT when connected and closes the connection. Throws ECSmtp 308
    // when the server does not answer 221 (the connection is closed anyway).
    void disconnect();

    // The header block of `message` dated `now`, its parts separated by
    // `boundary` when it has attachments (throws ECSmtp 203 without
    // recipients, 201 without a sender).
    std::string header(std::time_t now, const std::string& boundary) const;

    smtp_security security = smtp_security::tls;
    int port = 465;
    std::string login;
    std::string password;
    std::string ca_file;          // trusted roots (PEM); empty: the system's
    std::string local_host_name;  // the EHLO name; the computer's by default
    smtp_message message;
    smtp_limits limits;
    std::stop_token stop;  // requested (by any thread): the send ends, throwing 402

private:
    struct connection;

    void hello_and_login();
    void log_in(const std::string& ehlo_reply);
    void send_attachment(const std::string& name, const file_path& file, int index, int count,
                         const std::string& boundary, results_i& sink);
    void close_connection();

    std::string m_server;
    std::unique_ptr<connection> m_connection;
    bool m_connected = false;  // EHLO succeeded
};

}  // namespace te
