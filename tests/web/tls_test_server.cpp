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
    : m_status(status), m_body(std::move(body)), m_mode(mode)
{
    key_ptr ca_key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    key_ptr server_key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    require(ca_key && server_key, "keys");
    cert_ptr ca = make_cert("Tessavorin test authority", ca_key.get(), nullptr, ca_key.get(), true);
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
    return "https://localhost:" + std::to_string(m_port) + path;
}

// Accepts connections until the server is destroyed; the poll time-out only
// lets the loop notice the stop flag.
std::vector<std::string> tls_test_server::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

namespace {

// Reads the rest of the body that the head in `request` announces with
// Content-Length, appending it to `request`.
void read_body(SSL* ssl, std::string& request)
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
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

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
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_ssl_ctx));
        SSL_set_fd(ssl, client);
        if (SSL_accept(ssl) == 1) {
            char request[4096];
            std::string head;
            while (head.find("\r\n\r\n") == std::string::npos) {
                const int got = SSL_read(ssl, request, sizeof request);
                if (got <= 0)
                    break;
                head.append(request, static_cast<std::size_t>(got));
            }
            read_body(ssl, head);
            {
                const std::lock_guard lock(m_mutex);
                m_requests.push_back(head);
            }
            if (m_mode == answer::reply) {
                const std::string reply = "HTTP/1.1 " + std::to_string(m_status) + " Canned\r\n"
                    "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
                    + std::to_string(m_body.size()) + "\r\n\r\n" + m_body;
                SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
                SSL_shutdown(ssl);
            } else {
                while (SSL_read(ssl, request, sizeof request) > 0) {
                }  // silent: wait until the client hangs up
            }
        }
        SSL_free(ssl);
        close(client);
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
