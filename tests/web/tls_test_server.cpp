// tests/web/tls_test_server.cpp: certificates made with OpenSSL's X509
// calls, and a blocking TLS accept loop on its own thread.
#include "tls_test_server.h"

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
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace test_support {

namespace {

using key_ptr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using cert_ptr = std::unique_ptr<X509, decltype(&X509_free)>;

void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("tls test server: ") + what);
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    require(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `name` with `key`, signed by `issuer_key` (itself when
// `issuer` is null).
cert_ptr make_cert(const char* name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key, bool authority)
{
    cert_ptr cert(X509_new(), &X509_free);
    require(cert != nullptr, "certificate");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), authority ? 1 : 2);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (authority) {
        add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        add_extension(cert.get(), signer, NID_basic_constraints, "CA:FALSE");
        add_extension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    }
    require(X509_sign(cert.get(), issuer_key, EVP_sha256()) > 0, "signature");
    return cert;
}

void write_pem(const std::string& path, X509* cert)
{
    FILE* file = std::fopen(path.c_str(), "w");
    require(file != nullptr, "ca file");
    PEM_write_X509(file, cert);
    std::fclose(file);
}

}  // namespace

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

void tls_test_server::start()
{
    key_ptr ca_key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    key_ptr server_key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    require(ca_key && server_key, "keys");
    // Each server's authority has its own name, so that a file trusting
    // several of them finds the right one.
    static std::atomic<int> servers{0};
    const std::string authority = "Tessavorin test authority " + std::to_string(++servers);
    cert_ptr ca = make_cert(authority.c_str(), ca_key.get(), nullptr, ca_key.get(), true);
    cert_ptr server = make_cert("localhost", server_key.get(), ca.get(), ca_key.get(), false);
    write_pem(ca_file(), ca.get());

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    require(ctx != nullptr, "context");
    m_ssl_ctx = ctx;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    require(SSL_CTX_use_certificate(ctx, server.get()) == 1, "certificate in use");
    require(SSL_CTX_use_PrivateKey(ctx, server_key.get()) == 1, "key in use");

    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    require(m_listener >= 0, "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    require(bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind");
    require(listen(m_listener, 4) == 0, "listen");
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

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

std::vector<std::string> tls_test_server::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

namespace {

// One accepted connection, over TLS or plain.
class test_channel {
public:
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
    std::string head = request.substr(0, head_end);
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t field = head.find("\r\ncontent-length:");
    if (field == std::string::npos)
        return;
    const std::size_t length = std::strtoul(head.c_str() + field + 17, nullptr, 10);
    char buffer[4096];
    while (request.size() - (head_end + 4) < length) {
        const int got = channel.read(buffer, sizeof buffer);
        if (got <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
}

// Sends `reply`, its pattern bytes in pieces when it has them.
void send_reply(test_channel& channel, const test_reply& reply)
{
    const std::uint64_t length = reply.generated_length ? reply.generated_length : reply.body.size();
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Canned\r\n";
    if (!reply.content_type.empty())
        head += "Content-Type: " + reply.content_type + "\r\n";
    head += "Connection: close\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    if (!channel.write(head.data(), head.size()))
        return;
    if (reply.generated_length == 0) {
        channel.write(reply.body.data(), reply.body.size());
        return;
    }
    std::string piece(1 << 16, '\0');
    for (std::size_t i = 0; i < piece.size(); ++i)
        piece[i] = static_cast<char>('a' + i % 26);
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
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!m_stop) {
        pollfd wait{m_listener, POLLIN, 0};
        if (poll(&wait, 1, 50) <= 0)
            continue;
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        test_channel channel(client, m_kind == transport::tls ? static_cast<SSL_CTX*>(m_ssl_ctx) : nullptr);
        if (!channel.open())
            continue;
        char buffer[4096];
        std::string request;
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int got = channel.read(buffer, sizeof buffer);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        read_body(channel, request);
        {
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
