// tests/web/test_certificates.cpp: an authority and a server certificate
// made with OpenSSL's X509 calls.
#include "test_certificates.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/conf.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace test_support {

// Throws on failure, so callers must first release whatever no smart pointer holds, as
// listen_on_loopback() does with its socket.
void test_require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("tls test server: ") + what);
}

namespace {

using key_ptr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using cert_ptr = std::unique_ptr<X509, decltype(&X509_free)>;


void add_extension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are given for extension values that refer to them; no configuration
    // database is attached, so values must be complete in themselves.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    test_require(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_EXTENSION_free(ext);
}

// When a certificate is valid, in seconds from now.
struct validity {
    // Starting an hour back makes a new certificate valid at once, even if the clocks differ a
    // little.
    long from = -3600;
    long until = 86400;
};

// A certificate for `name` (and the alternative names `alt_names`) with
// `key`, signed by `issuer_key` (itself when `issuer` is null).
cert_ptr make_cert(const char* name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key, bool authority,
                   const char* alt_names = "DNS:localhost,IP:127.0.0.1", validity valid = {})
{
    cert_ptr cert(X509_new(), &X509_free);
    test_require(cert != nullptr, "certificate");
    // Versions count from zero, so 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    // Issuer and serial number together identify a certificate, so the authority and the server
    // certificate it signs need different numbers.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), authority ? 1 : 2);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), valid.from);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), valid.until);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    // A self-signed certificate copies its own subject as issuer, so the subject must be filled in
    // before this point.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (authority) {
        add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        add_extension(cert.get(), signer, NID_basic_constraints, "CA:FALSE");
        add_extension(cert.get(), signer, NID_subject_alt_name, alt_names);
    }
    // Signing comes last because the signature covers every field and extension set above.
    // X509_sign returns the signature's length, or 0 on failure, hence the comparison with 0.
    test_require(X509_sign(cert.get(), issuer_key, EVP_sha256()) > 0, "signature");
    return cert;
}

void write_pem(const std::string& path, X509* cert)
{
    FILE* file = std::fopen(path.c_str(), "w");
    test_require(file != nullptr, "ca file");
    PEM_write_X509(file, cert);
    std::fclose(file);
}

}  // namespace

SSL_CTX* make_test_server_context(const std::string& ca_file, test_identity identity)
{
    // Both keys are elliptic curve keys, so the certificates are ECDSA ones; the cipher chosen in
    // allow_old_tls() depends on that.
    key_ptr ca_key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    key_ptr server_key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    test_require(ca_key && server_key, "keys");
    // Each server's authority has its own name, so that a file trusting
    // several of them finds the right one.
    static std::atomic<int> servers{0};
    // The counter is atomic, so servers created on different threads still get different numbers,
    // starting with 1.
    const std::string authority = "Tessavorin test authority " + std::to_string(++servers);
    cert_ptr ca = make_cert(authority.c_str(), ca_key.get(), nullptr, ca_key.get(), true);
    cert_ptr server(nullptr, &X509_free);
    switch (identity) {
    case test_identity::good:
        server = make_cert("localhost", server_key.get(), ca.get(), ca_key.get(), false);
        break;
    case test_identity::wrong_host:
        server = make_cert("other.example", server_key.get(), ca.get(), ca_key.get(), false,
                           "DNS:other.example,IP:192.0.2.7");
        break;
    case test_identity::expired:
        server = make_cert("localhost", server_key.get(), ca.get(), ca_key.get(), false,
                           "DNS:localhost,IP:127.0.0.1", {-3 * 86400, -86400});
        break;
    case test_identity::self_signed:
        server = make_cert("localhost", server_key.get(), nullptr, server_key.get(), false);
        break;
    }
    write_pem(ca_file, ca.get());

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    test_require(ctx != nullptr, "context");
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // The context takes its own references to certificate and key, so the smart pointers may
    // release theirs on return. The context itself is a raw pointer: it is freed here before the
    // throw, and on success the caller must free it.
    if (SSL_CTX_use_certificate(ctx, server.get()) != 1 || SSL_CTX_use_PrivateKey(ctx, server_key.get()) != 1) {
        SSL_CTX_free(ctx);
        test_require(false, "certificate in use");
    }
    return ctx;
}

void allow_old_tls(SSL_CTX* ctx, int max_version)
{
    // TLS 1.0 and 1.1 rely on SHA-1 signatures, which OpenSSL 3 refuses at higher security levels,
    // so lowering the minimum version alone would not be enough.
    SSL_CTX_set_security_level(ctx, 0);
    // The version constants grow with the version, so a maximum of TLS 1.1 goes on to set the
    // cipher list, while TLS 1.2 or later keeps the default one. The cipher is an ECDSA one to
    // suit the server key.
    test_require(SSL_CTX_set_min_proto_version(ctx, TLS1_VERSION) == 1
                     && SSL_CTX_set_max_proto_version(ctx, max_version) == 1
                     && (max_version >= TLS1_2_VERSION
                         || SSL_CTX_set_cipher_list(ctx, "ECDHE-ECDSA-AES128-SHA:@SECLEVEL=0") == 1),
                 "old TLS versions");
}

permissive_tls_defaults::permissive_tls_defaults()
{
    // OpenSSL reads the defaults of new contexts from its configuration's
    // "system_default" section; loading one here stands for a system whose
    // configuration allows the old versions.
    char path[] = "/tmp/tsv-permissive-tls-XXXXXX";
    // mkstemp writes the final name over the X characters, so path has to be a writable array.
    const int fd = mkstemp(path);
    test_require(fd >= 0, "permissive configuration");
    // The sections form a chain: the name tsv_tls, passed to the load below, leads to
    // tsv_tls_section, its ssl_conf to tsv_ssl_section, and system_default there to tsv_defaults
    // with the actual settings. Renaming one link means renaming its target.
    const std::string text = "tsv_tls = tsv_tls_section\n[tsv_tls_section]\nssl_conf = tsv_ssl_section\n"
                             "[tsv_ssl_section]\nsystem_default = tsv_defaults\n"
                             "[tsv_defaults]\nMinProtocol = TLSv1\nCipherString = DEFAULT:@SECLEVEL=0\n";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    // Initialising first gets OpenSSL's automatic load of its own configuration out of the way, so
    // that it cannot come later and replace these defaults.
    OPENSSL_init_ssl(0, nullptr);
    const bool loaded = written && CONF_modules_load_file(path, "tsv_tls", 0) == 1;
    // Removed before the check, so the file does not stay behind when loading failed.
    unlink(path);
    test_require(loaded, "permissive defaults");
}

permissive_tls_defaults::~permissive_tls_defaults()
{
    CONF_modules_unload(0);  // finishes what was loaded; the modules stay for the next load
}

int listen_on_loopback(int& port)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    test_require(listener >= 0, "socket");
    // The port stays zero, which makes the kernel pick a free one, so servers running side by side
    // do not collide. getsockname then reads the choice back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool listening = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                           && listen(listener, 4) == 0
                           && getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    // The socket is a plain descriptor, so it must be closed before test_require() throws.
    if (!listening)
        close(listener);
    test_require(listening, "bind, listen");
    // Set only on success, and converted from network byte order: the bytes 0x1F 0x90 become 8080.
    port = ntohs(address.sin_port);
    return listener;
}

}  // namespace test_support
