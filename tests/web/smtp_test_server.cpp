// tests/web/smtp_test_server.cpp: the scripted SMTP peer.
#include "smtp_test_server.h"

#include "foundation/text_codecs.h"
#include "test_certificates.h"
#include "web/smtp_text.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace test_support {

namespace {

// One accepted connection, plain until TLS is started on it.
class smtp_peer_channel {
public:
    // Takes over the socket: the destructor closes it, so the caller must not.
    explicit smtp_peer_channel(int socket) : m_socket(socket) {}
    ~smtp_peer_channel()
    {
        // The order matters: SSL_shutdown still sends its closing alert through the socket, and
        // SSL_free leaves the descriptor open because SSL_set_fd does not hand it over. The close
        // therefore comes last, in plain and TLS mode alike.
        if (m_ssl) {
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        close(m_socket);
    }

    // From SSL_new on, write() and line() go through TLS, so any plain text the client needs first
    // must be sent before this call. False means the handshake failed, and both callers then end
    // the connection.
    bool start_tls(SSL_CTX* context)
    {
        m_ssl = SSL_new(context);
        SSL_set_fd(m_ssl, m_socket);
        m_buffer.clear();  // nothing sent before the handshake counts after it
        return SSL_accept(m_ssl) == 1;
    }

    void write(const std::string& text)
    {
        // MSG_NOSIGNAL only covers the plain branch. SSL_write has no such flag, which is why
        // serve() blocks SIGPIPE for the thread.
        if (m_ssl)
            SSL_write(m_ssl, text.data(), static_cast<int>(text.size()));
        else
            (void)send(m_socket, text.data(), text.size(), MSG_NOSIGNAL);
    }

    // The next line without its CR LF; nullopt when the client went away.
    std::optional<std::string> line()
    {
        // The buffer is searched before the socket is read, so several lines arriving at once come
        // out one per call: after "DATA\r\nHi\r\n" the second call returns "Hi" without reading. A
        // line arriving in parts, "QU" then "IT\r\n", stays in the buffer until its CR LF is
        // there.
        for (;;) {
            const std::size_t end = m_buffer.find("\r\n");
            if (end != std::string::npos) {
                std::string out = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 2);
                return out;
            }
            char piece[8192];
            const int got = m_ssl ? SSL_read(m_ssl, piece, sizeof piece)
                                  : static_cast<int>(recv(m_socket, piece, sizeof piece, 0));
            // Zero (closed) and negative (failed) reads end alike; an unfinished line is not
            // returned.
            if (got <= 0)
                return std::nullopt;
            m_buffer.append(piece, static_cast<std::size_t>(got));
        }
    }

private:
    int m_socket;
    SSL* m_ssl = nullptr;
    std::string m_buffer;
};

std::string smtp_peer_b64(const std::string& text)
{
    return str::base64_encode(text.data(), text.size());
}

std::string smtp_peer_unb64(const std::string& text)
{
    // The string is built from the byte range, not from a C string, so zero bytes survive; the
    // PLAIN token has them between its parts.
    const auto bytes = str::base64_decode(text.data(), text.size());
    return std::string(bytes.begin(), bytes.end());
}

// The value of `name` in a DIGEST-MD5 answer, quoted or not.
std::string smtp_peer_field(const std::string& answer, const std::string& name)
{
    // In username="tim",nc=00000001,qop=auth the name nc is found at 15, its value starts at 18
    // and the comma is at 26, giving 8 characters. For qop no comma follows, so the count becomes
    // huge and substr stops at the end of the text. A missing name gives an empty string.
    std::size_t at = answer.find(name + "=");
    if (at == std::string::npos)
        return {};
    at += name.size() + 1;
    if (at < answer.size() && answer[at] == '"') {
        const std::size_t end = answer.find('"', at + 1);
        return answer.substr(at + 1, end - at - 1);
    }
    return answer.substr(at, answer.find(',', at) - at);
}

// One client's conversation after the greeting, answered by the script:
// each command line heard goes to answer(), which says whether the
// conversation goes on. `note` hears the lines read within a command (AUTH
// answers), `keep` each message's DATA.
class smtp_session {
public:
    // Channel, script and flag are held by reference and must outlive the session; serve_one()
    // keeps the channel on its stack and the server owns the other two.
    smtp_session(smtp_peer_channel& channel, const smtp_script& script, SSL_CTX* context,
                 std::function<void(const std::string&)> note, std::function<void(std::string)> keep,
                 std::atomic<bool>& logged_in)
        : m_channel(channel), m_script(script), m_context(context), m_note(std::move(note)), m_keep(std::move(keep)),
          m_logged_in(logged_in)
    {
    }

    // Answers the command `l`; false when the conversation ends.
    bool answer(const std::string& l)
    {
        // Matching is case-sensitive and, apart from the prefixes, on the whole line, so "AUTH
        // LOGIN" with anything after it gets the 500 reply. No order between commands is enforced:
        // MAIL is accepted without a login. The PLAIN token starts after the 11 characters of
        // "AUTH PLAIN ".
        if (l.starts_with("EHLO"))
            ehlo();
        else if (l == "STARTTLS")
            return start_tls();
        else if (l == "AUTH LOGIN")
            return auth_login();
        else if (l.starts_with("AUTH PLAIN "))
            accept_login(smtp_peer_unb64(l.substr(11)) == te::plain_token(m_script.user, m_script.password));
        else if (l == "AUTH CRAM-MD5")
            return auth_cram_md5();
        else if (l == "AUTH DIGEST-MD5")
            return auth_digest_md5();
        else if (l.starts_with("MAIL FROM:") || l.starts_with("RCPT TO:"))
            m_channel.write("250 2.1.0 Ok\r\n");
        else if (l == "DATA")
            data();
        else if (l == "QUIT")
            return quit();
        else
            m_channel.write("500 5.5.2 Error: command not recognized\r\n");
        return true;
    }

private:
    // The script's EHLO answer, in two writes 50 ms apart when it splits it.
    void ehlo()
    {
        // With a split of 5, "250-test.example" goes out as "250-t" and, after the pause,
        // "est.example", so a client has to join a reply line across reads. The split must not
        // exceed the reply's length, or substr throws.
        const std::size_t split = m_script.ehlo_split;
        if (split == 0) {
            m_channel.write(m_script.ehlo);
            return;
        }
        m_channel.write(m_script.ehlo.substr(0, split));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_channel.write(m_script.ehlo.substr(split));
    }

    bool start_tls()
    {
        // This reply has to leave in plain text, since the client starts its handshake only after
        // reading it.
        m_channel.write("220 2.0.0 Ready to start TLS\r\n");
        return m_channel.start_tls(m_context);
    }

    // The next line of the client, noted; nothing when it hung up.
    std::optional<std::string> noted_line()
    {
        auto line = m_channel.line();
        if (line)
            m_note(*line);
        return line;
    }

    bool auth_login()
    {
        m_channel.write("334 VXNlcm5hbWU6\r\n");
        const auto user = m_channel.line();
        m_channel.write("334 UGFzc3dvcmQ6\r\n");
        const auto password = m_channel.line();
        // Both lines are checked before either is noted, so an exchange broken off halfway leaves
        // no answers in lines(). This is why noted_line() is not used here.
        if (!user || !password)
            return false;
        m_note(*user);
        m_note(*password);
        accept_login(smtp_peer_unb64(*user) == m_script.user && smtp_peer_unb64(*password) == m_script.password);
        return true;
    }

    bool auth_cram_md5()
    {
        m_channel.write("334 " + smtp_peer_b64(m_script.cram_challenge) + "\r\n");
        const auto answer = noted_line();
        if (!answer)
            return false;
        // The challenge travels in base64, but the digest is computed over its raw text, so the
        // expected answer uses the script's string as it stands.
        accept_login(smtp_peer_unb64(*answer) ==
                     te::cram_md5_answer(m_script.user, m_script.password, m_script.cram_challenge));
        return true;
    }

    // The response a client's DIGEST-MD5 answer `text` should carry, from
    // its own fields and the script's login.
    std::string digest_response(const std::string& text) const
    {
        // The client picks values such as cnonce and nc itself, so they are read back from its
        // answer. Login and password come from the script, so the result matches only when the
        // client used the same ones.
        te::digest_answer_values values;
        values.login = m_script.user;
        values.password = m_script.password;
        values.realm = smtp_peer_field(text, "realm");
        values.nonce = smtp_peer_field(text, "nonce");
        values.cnonce = smtp_peer_field(text, "cnonce");
        values.nc = smtp_peer_field(text, "nc");
        values.qop = smtp_peer_field(text, "qop");
        values.digest_uri = smtp_peer_field(text, "digest-uri");
        return te::digest_md5_response(values);
    }

    bool auth_digest_md5()
    {
        m_channel.write("334 " + smtp_peer_b64(m_script.digest_challenge) + "\r\n");
        const auto answer = noted_line();
        if (!answer)
            return false;
        const std::string text = smtp_peer_unb64(*answer);
        // A refused login still returns true: the client gets the 535 reply and may try again on
        // the same connection.
        if (smtp_peer_field(text, "username") != m_script.user ||
            smtp_peer_field(text, "response") != digest_response(text)) {
            accept_login(false);
            return true;
        }
        m_channel.write("334 " + smtp_peer_b64("rspauth=ok") + "\r\n");
        const auto empty = noted_line();
        if (!empty)
            return false;
        // After the rspauth step the client has to send an empty line; anything else, such as "*",
        // is refused.
        accept_login(empty->empty());
        return true;
    }

    void data()
    {
        m_channel.write("354 End data with <CR><LF>.<CR><LF>\r\n");
        std::string data;
        // "Hi", then "." stores "Hi\r\n"; a lone "." stores an empty message. Lines are kept as
        // received, so a doubled leading dot stays doubled. A client that hangs up also ends the
        // loop.
        for (auto body = m_channel.line(); body && *body != "."; body = m_channel.line())
            data += *body + "\r\n";
        // Stored before the reply goes out, so a test that has seen the 250 finds the message in
        // messages().
        m_keep(std::move(data));
        m_channel.write("250 2.0.0 Ok: queued\r\n");
    }

    bool quit()
    {
        m_channel.write("221 2.0.0 Bye\r\n");
        return false;
    }

    void accept_login(bool ok)
    {
        // Once true the flag stays true, even if a later login fails. It is set before the reply,
        // so a client that has read the 235 can rely on logged_in().
        m_logged_in = m_logged_in || ok;
        m_channel.write(ok ? "235 2.7.0 Accepted\r\n" : "535 5.7.8 Bad credentials\r\n");
    }

    smtp_peer_channel& m_channel;
    const smtp_script& m_script;
    SSL_CTX* m_context;
    std::function<void(const std::string&)> m_note;
    std::function<void(std::string)> m_keep;
    std::atomic<bool>& m_logged_in;
};

}  // namespace

smtp_test_server::smtp_test_server(smtp_script script) : m_script(std::move(script))
{
    m_context = make_test_server_context(ca_file(), m_script.identity);
    // Must follow make_test_server_context(), whose minimum of TLS 1.2 it lowers.
    if (m_script.max_tls_version != 0)
        allow_old_tls(m_context, m_script.max_tls_version);
    m_listener = listen_on_loopback(m_port);
    // The thread starts last because serve() uses the context and the listener at once. Clients
    // may connect as soon as the constructor returns; the kernel queues them until the thread
    // accepts.
    m_thread = std::thread([this] { serve(); });
}

smtp_test_server::~smtp_test_server()
{
    // An idle thread sees the flag within about 50 ms, but it is not looked at during a
    // conversation, so join() waits until the current client is done. Listener and context are
    // released only afterwards, as the thread uses both.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
    SSL_CTX_free(m_context);
}

std::vector<std::string> smtp_test_server::lines() const
{
    // Returns a copy made under the lock, so a test may call this while the server thread is still
    // adding lines.
    const std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<std::string> smtp_test_server::messages() const
{
    const std::lock_guard lock(m_mutex);
    return m_messages;
}

void smtp_test_server::serve()
{
    // Writing to a client that has gone would otherwise raise SIGPIPE and kill the test process.
    // The mask applies to this thread only.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!m_stop) {
        pollfd wait{m_listener, POLLIN, 0};
        // A timeout and a failed poll both lead back to the check of m_stop; without the 50 ms
        // limit an idle server would never notice it.
        if (poll(&wait, 1, 50) <= 0)
            continue;
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            serve_one(client);
    }
}

void smtp_test_server::serve_one(int client)
{
    // The channel owns the socket from here, so each return below closes the connection.
    smtp_peer_channel channel(client);
    // Only the tls kind shakes hands before the greeting; plain and starttls run the same way from
    // here.
    if (m_script.kind == smtp_script::transport::tls && !channel.start_tls(m_context))
        return;
    channel.write(m_script.greeting);
    // A script can refuse clients with a greeting such as "554 no service": it is sent and the
    // connection closes.
    if (!m_script.greeting.starts_with("220"))
        return;
    const auto note = [this](const std::string& line) {
        const std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
    };
    const auto keep = [this](std::string message) {
        const std::lock_guard lock(m_mutex);
        m_messages.push_back(std::move(message));
    };
    smtp_session session{channel, m_script, m_context, note, keep, m_logged_in};
    while (auto line = channel.line()) {
        // Noted before it is answered, so a client that has the reply finds its command in
        // lines().
        note(*line);
        if (!session.answer(*line))
            return;
    }
}

}  // namespace test_support
