// tests/web/loopback_client.cpp: blocking sockets and an OpenSSL client.
#include "loopback_client.h"

#include "platform/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <vector>

namespace test_support {

namespace {

// A connected socket to the loopback address of `family` at `port`, or -1.
int connect_loopback(int port, platform::loopback_family family)
{
    auto connected = platform::connect_to_loopback(port, family);
    // release() gives up ownership, so the caller has to close the descriptor.
    return connected ? connected->release() : -1;
}

void describe_peer(SSL* ssl, loopback_exchange& out)
{
    // get1 returns a counted reference, which X509_free below gives back. Without a peer
    // certificate the fields of `out` keep their defaults.
    X509* peer = SSL_get1_peer_certificate(ssl);
    if (!peer)
        return;
    char line[256];
    X509_NAME_oneline(X509_get_subject_name(peer), line, sizeof line);
    out.certificate_subject = line;
    int digest = 0;
    int key_type = 0;
    int bits = 0;
    std::uint32_t flags = 0;
    // The digest name stays empty unless OpenSSL could read the signature details.
    if (X509_get_signature_info(peer, &digest, &key_type, &bits, &flags) == 1)
        out.signature_digest = OBJ_nid2sn(digest);
    out.key_bits = EVP_PKEY_get_bits(X509_get0_pubkey(peer));
    X509_free(peer);
}

}  // namespace

loopback_exchange plain_request(int port, const std::vector<std::string>& pieces, platform::loopback_family family)
{
    loopback_exchange out;
    const int fd = connect_loopback(port, family);
    if (fd < 0)
        return out;
    out.connected = true;
    // Separate sends let the listener see an incomplete request first. MSG_NOSIGNAL turns a write
    // to a closed peer into an error instead of a SIGPIPE that would end the test program.
    for (const std::string& piece : pieces)
        send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
    char buffer[4096];
    // Only the peer's close (0) or an error (-1) ends the loop, so a listener that keeps the
    // connection open blocks the caller here.
    for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        out.answer.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return out;
}

loopback_exchange tls_request(int port, const std::string& request, int max_version,
                              platform::loopback_family family)
{
    loopback_exchange out;
    // OpenSSL writes to the socket itself and takes no MSG_NOSIGNAL, so the signal is blocked
    // beforehand.
    platform::block_broken_pipe_signal();
    const int fd = connect_loopback(port, family);
    if (fd < 0)
        return out;
    const std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> context(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    if (max_version != 0) {
        // Let the client offer the old versions at all, so that the server
        // is the one that refuses them.
        SSL_CTX_set_security_level(context.get(), 0);
        SSL_CTX_set_cipher_list(context.get(), "DEFAULT:@SECLEVEL=0");
        SSL_CTX_set_min_proto_version(context.get(), TLS1_VERSION);
        SSL_CTX_set_max_proto_version(context.get(), max_version);
    }
    // Declared after the context, so it is freed before it. SSL_set_fd leaves the descriptor with
    // the caller, hence the close() below.
    const std::unique_ptr<SSL, void (*)(SSL*)> ssl(SSL_new(context.get()), &SSL_free);
    SSL_set_fd(ssl.get(), fd);
    // Here `connected` needs the finished handshake, whereas plain_request sets it for the TCP
    // connection alone; a refused protocol version therefore shows as false.
    if (SSL_connect(ssl.get()) == 1) {
        out.connected = true;
        describe_peer(ssl.get(), out);
        SSL_write(ssl.get(), request.data(), static_cast<int>(request.size()));
        char buffer[4096];
        for (int got; (got = SSL_read(ssl.get(), buffer, sizeof buffer)) > 0;)
            out.answer.append(buffer, static_cast<std::size_t>(got));
    }
    // A refused handshake leaves entries in this thread's OpenSSL error queue, which could be
    // mistaken for the result of a later call.
    ERR_clear_error();
    close(fd);
    return out;
}

}  // namespace test_support
