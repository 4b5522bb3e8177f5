// tests/web/tls_test_server.cpp: a blocking TLS accept loop on its own
// thread.
#include "tls_test_server.h"

#include "test_certificates.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace test_support {

// The lambda owns its copy of `body` and ignores the request, so each request gets the same reply.
// Members not set here keep the defaults of the class: TLS with the good certificate.
tls_test_server::tls_test_server(int status, std::string body, answer mode)
    : m_responder([status, body = std::move(body)](const std::string&) { return test_reply{status, body}; }),
      m_mode(mode)
{
    start();
}

tls_test_server::tls_test_server(test_responder responder, transport kind)
    : m_responder(std::move(responder)), m_kind(kind)
{
    start();
}

tls_test_server::tls_test_server(test_identity identity, test_responder responder)
    : m_responder(std::move(responder)), m_identity(identity)
{
    start();
}

tls_test_server::tls_test_server(int max_tls_version, test_responder responder)
    : m_responder(std::move(responder)), m_max_tls_version(max_tls_version)
{
    start();
}

// The constructors call this from their bodies, when every member exists. The thread starts last
// because serve() reads the context and the listener without a lock, so both must be final by
// then.
void tls_test_server::start()
{
    m_ssl_ctx = make_test_server_context(ca_file(), m_identity);
    if (m_max_tls_version != 0)
        allow_old_tls(static_cast<SSL_CTX*>(m_ssl_ctx), m_max_tls_version);

    m_listener = listen_on_loopback(m_port);
    m_thread = std::thread([this] { serve(); });
}

// The thread must have ended before the listener is closed and the context freed, since serve()
// uses both. When idle, the join takes at most about one poll time-out; otherwise it waits for the
// current connection to finish.
tls_test_server::~tls_test_server()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_ssl_ctx));
}

std::string tls_test_server::url(const std::string& path) const
{
    return (m_kind == transport::tls ? "https://" : "http://") + host() + path;
}

std::string tls_test_server::host() const
{
    return "localhost:" + std::to_string(m_port);
}

// Returns a copy made under the lock, because the server thread may append while a test looks at
// the list.
std::vector<std::string> tls_test_server::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

namespace {

// One accepted connection, over TLS or plain.
class test_channel {
public:
    // Takes over `socket` and closes it at the end. A null `tls` leaves m_ssl null, which is how
    // every method picks plain socket calls.
    test_channel(int socket, SSL_CTX* tls) : m_socket(socket), m_ssl(tls ? SSL_new(tls) : nullptr)
    {
        if (m_ssl)
            SSL_set_fd(m_ssl, socket);
    }
    ~test_channel()
    {
        if (m_ssl)
            SSL_free(m_ssl);
        close(m_socket);
    }
    bool open() { return !m_ssl || SSL_accept(m_ssl) == 1; }
    int read(char* into, int count)
    {
        return m_ssl ? SSL_read(m_ssl, into, count) : static_cast<int>(recv(m_socket, into, count, 0));
    }
    // A write may take fewer bytes than offered, so this goes on from where the last one stopped.
    // Pieces of at most 65536 bytes keep the count within an int: 150000 bytes are offered as
    // 65536, 65536 and 18928 if each is taken whole.
    bool write(const char* bytes, std::size_t count)
    {
        while (count > 0) {
            const int chunk = static_cast<int>(std::min<std::size_t>(count, 1 << 16));
            const int wrote = m_ssl ? SSL_write(m_ssl, bytes, chunk)
                                    : static_cast<int>(send(m_socket, bytes, chunk, MSG_NOSIGNAL));
            if (wrote <= 0)
                return false;
            bytes += wrote;
            count -= static_cast<std::size_t>(wrote);
        }
        return true;
    }
    // Sends the TLS close notice without waiting for the client's. A body that ends with the
    // connection needs it, so that the client can tell the end from a cut.
    void finish()
    {
        if (m_ssl)
            SSL_shutdown(m_ssl);
    }

private:
    int m_socket;
    SSL* m_ssl;
};

// Reads the rest of the body that the head in `request` announces with
// Content-Length, appending it to `request`.
void read_body(test_channel& channel, std::string& request)
{
    const std::size_t head_end = request.find("\r\n\r\n");
    if (head_end == std::string::npos)
        return;
    // Header names may come in any letter case, so the search runs on a lowered copy and `request`
    // keeps its bytes as received.
    std::string head = request.substr(0, head_end);
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t field = head.find("\r\ncontent-length:");
    if (field == std::string::npos)
        return;
    // 17 is the length of "\r\ncontent-length:". strtoul skips the blanks after the colon and
    // stops at the line's end.
    const std::size_t length = std::strtoul(head.c_str() + field + 17, nullptr, 10);
    char buffer[4096];
    // The reads for the head may already have brought part of the body. With head_end 100 and 150
    // bytes received, 46 are body, so a length of 60 leaves 14 to read.
    while (request.size() - (head_end + 4) < length) {
        const int got = channel.read(buffer, sizeof buffer);
        if (got <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
}

// The head of `reply` for a body of `length` bytes.
std::string reply_head(const test_reply& reply, std::uint64_t length)
{
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Canned\r\n";
    if (!reply.content_type.empty())
        head += "Content-Type: " + reply.content_type + "\r\n";
    head += reply.headers;
    head += "Connection: close\r\n";
    using body_end = test_reply::body_end;
    if (reply.ends_by == body_end::length)
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    if (reply.ends_by == body_end::chunked) {
        head += "Transfer-Encoding: chunked\r\n";
        if (reply.announced_length != 0)
            head += "Content-Length: " + std::to_string(reply.announced_length) + "\r\n";
    }
    return head + "\r\n";
}

// 64 KiB of the pattern bytes of a generated body.
std::string pattern_piece()
{
    std::string piece(1 << 16, '\0');
    // The letters start again at 'a' with each piece: 65536 is 2520 times 26 plus 16, so a full
    // piece ends in 'p'.
    for (std::size_t i = 0; i < piece.size(); ++i)
        piece[i] = static_cast<char>('a' + i % 26);
    return piece;
}

// Sends `piece` as one chunk.
bool write_chunk(test_channel& channel, const char* piece, std::size_t count)
{
    char size[32];
    // The chunk size is written in hexadecimal: 65536 bytes are announced as "10000".
    const int size_length = std::snprintf(size, sizeof size, "%zx\r\n", count);
    return channel.write(size, static_cast<std::size_t>(size_length)) && channel.write(piece, count)
           && channel.write("\r\n", 2);
}

// Sends `reply`, its pattern bytes in pieces when it has them.
void send_reply(test_channel& channel, const test_reply& reply)
{
    const std::uint64_t length = reply.generated_length ? reply.generated_length : reply.body.size();
    const std::string head = reply_head(reply, length);
    if (!channel.write(head.data(), head.size()))
        return;
    // Chunks carry pattern bytes only.
    if (reply.ends_by == test_reply::body_end::chunked) {
        const std::string piece = pattern_piece();
        for (std::uint64_t left = length; left > 0;) {
            // Never 0 while bytes are left, which matters because a chunk of size 0 would end the
            // body early.
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
            if (!write_chunk(channel, piece.data(), count))
                return;
            left -= count;
        }
        channel.write("0\r\n\r\n", 5);
        return;
    }
    // The head has already gone out; the pause comes before every piece, the first too. Ten bytes
    // with drip_bytes 4 go as 4, 4 and 2. drip_bytes must be above 0 for the loop to advance.
    if (reply.generated_length == 0 && reply.drip_ms > 0) {
        for (std::size_t at = 0; at < reply.body.size(); at += reply.drip_bytes) {
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.drip_ms));
            if (!channel.write(reply.body.data() + at, std::min(reply.drip_bytes, reply.body.size() - at)))
                return;
        }
        return;
    }
    if (reply.generated_length == 0) {
        channel.write(reply.body.data(), reply.body.size());
        return;
    }
    const std::string piece = pattern_piece();
    for (std::uint64_t left = length; left > 0;) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
        if (!channel.write(piece.data(), count))
            return;
        left -= count;
    }
}

}  // namespace

// Accepts connections until the server is destroyed; the poll time-out only
// lets the loop notice the stop flag.
void tls_test_server::serve()
{
    // A client that hangs up early must not end the test program.
    sigset_t pipe;
    // Blocked for this thread only. Plain sends pass MSG_NOSIGNAL, but SSL_write has no such flag
    // and relies on this mask.
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!m_stop) {
        pollfd wait{m_listener, POLLIN, 0};
        if (poll(&wait, 1, 50) <= 0)
            continue;
        // Close-on-exec keeps programs that a test starts from inheriting the connection and
        // holding it open after the server closes it.
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        test_channel channel(client, m_kind == transport::tls ? static_cast<SSL_CTX*>(m_ssl_ctx) : nullptr);
        // A client that refuses the certificate or the version ends here: nothing is recorded, and
        // the channel's destructor closes the socket.
        if (!channel.open())
            continue;
        char buffer[4096];
        std::string request;
        // Searches the whole text each time, since the blank line may be split between two reads.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int got = channel.read(buffer, sizeof buffer);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        read_body(channel, request);
        {
            // Recorded before the answer is sent, so a client that has its reply finds its request
            // in requests(). The lock is released before the responder runs.
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        if (m_mode == answer::reply) {
            send_reply(channel, m_responder(request));
            channel.finish();
        } else {
            while (channel.read(buffer, sizeof buffer) > 0) {
            }  // silent: wait until the client hangs up
        }
    }
}

te::fetch_options trusting_options(const tls_test_server& server)
{
    te::fetch_options options;
    options.ca_file = server.ca_file();
    options.connect_timeout_ms = 5'000;
    options.total_timeout_ms = 10'000;
    return options;
}

}  // namespace test_support
