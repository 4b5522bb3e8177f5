// tests/web/test_certificates.h: the TLS identity of the loopback test
// servers: a fresh certificate authority and a certificate for "localhost"
// and 127.0.0.1 signed by it, made at test time. Clients trust the server
// through the authority's PEM file.
#pragma once

#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace test_support {

// Throws std::runtime_error naming `what` unless `ok`.
void test_require(bool ok, const char* what);

// Which certificate a test server shows: one a client must accept, or one
// it must refuse although the authority in the client's trust file is the
// server's (another host's name, expired, or signed by the server itself).
enum class test_identity { good, wrong_host, expired, self_signed };

// A TLS server context (TLS 1.2 or newer) holding a new server certificate
// of `identity` and its key; its authority is written to `ca_file`. The
// caller frees it (SSL_CTX_free). Throws std::runtime_error.
SSL_CTX* make_test_server_context(const std::string& ca_file, test_identity identity = test_identity::good);

// Lets the server context `ctx` speak TLS 1.0 up to `max_version` (an
// OpenSSL version constant): below TLS 1.2 with the one old cipher its key
// can use, at OpenSSL's lowest security level, so that a client that
// allows the old version gets through and only a client's own minimum can
// refuse it. Throws std::runtime_error.
void allow_old_tls(SSL_CTX* ctx, int max_version);

// While it lives, every TLS context made in this process starts from
// defaults that allow TLS 1.0 and 1.1 at OpenSSL's lowest security level,
// as some systems' OpenSSL configurations do: a client then refuses an old
// version only by its own minimum. The defaults return at its end. Throws
// std::runtime_error when the defaults cannot be changed.
class permissive_tls_defaults {
public:
    permissive_tls_defaults();
    ~permissive_tls_defaults();
    permissive_tls_defaults(const permissive_tls_defaults&) = delete;
    permissive_tls_defaults& operator=(const permissive_tls_defaults&) = delete;
};

// A listening TCP socket on 127.0.0.1 at a port the system picks, which
// goes to `port`; throws (test_require) when one cannot be made.
int listen_on_loopback(int& port);

}  // namespace test_support
