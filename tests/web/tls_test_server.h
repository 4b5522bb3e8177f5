// tests/web/tls_test_server.h: a one-connection-at-a-time HTTPS (or plain
// HTTP) server on the loopback address for tests of code that talks to web
// services. It makes its own certificate authority and a server certificate
// for "localhost" and 127.0.0.1 at start; clients trust it through
// ca_file(). Each request gets the answer of the test's responder (or one
// canned answer), or, with `answer::silent`, nothing at all until the client
// gives up. Every connection is closed after its answer.
#pragma once

#include "support/temp_folder.h"
#include "test_certificates.h"
#include "web/web_connection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

namespace test_support {

// One answer of the server.
struct test_reply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";  // empty: no Content-Type line
    std::uint64_t generated_length = 0;  // not 0: this many pattern bytes instead of `body`
    std::string headers = {};  // more header lines, each ending in CR LF ("Location: ...\r\n")
    // Not 0: `body` goes in pieces of `drip_bytes` with this pause before
    // each (a slow or dripping peer).
    int drip_ms = 0;
    std::size_t drip_bytes = 1;
    // How the client learns where the body ends: from Content-Length (the
    // body's own length), from the connection's close, or from chunks.
    enum class body_end { length, close, chunked };
    body_end ends_by = body_end::length;
    // Not 0: a Content-Length line of this value is sent beside chunks.
    std::uint64_t announced_length = 0;
};

// The answer to one request (its head and body as received).
using test_responder = std::function<test_reply(const std::string& request)>;

class tls_test_server {
public:
    enum class answer { reply, silent };
    enum class transport { tls, plain };

    // Starts listening; throws std::runtime_error when it cannot.
    tls_test_server(int status, std::string body, answer mode = answer::reply);
    explicit tls_test_server(test_responder responder, transport kind = transport::tls);
    // A TLS server showing a certificate of `identity`.
    tls_test_server(test_identity identity, test_responder responder);
    // A TLS server speaking no newer version than `max_tls_version` (an
    // OpenSSL version constant), down to TLS 1.0 (allow_old_tls).
    tls_test_server(int max_tls_version, test_responder responder);
    ~tls_test_server();
    tls_test_server(const tls_test_server&) = delete;
    tls_test_server& operator=(const tls_test_server&) = delete;

    // "https://localhost:<port>" + path ("http://" for a plain server).
    std::string url(const std::string& path) const;
    // "localhost:<port>".
    std::string host() const;

    // A PEM file holding the authority that signed the server's certificate.
    std::string ca_file() const { return m_folder / "ca.pem"; }

    // Every request received so far, head and body (as long as its
    // Content-Length says), oldest first.
    std::vector<std::string> requests() const;

private:
    void start();
    void serve();

    temp_folder m_folder;
    test_responder m_responder;
    answer m_mode = answer::reply;
    transport m_kind = transport::tls;
    test_identity m_identity = test_identity::good;
    int m_max_tls_version = 0;  // 0: TLS 1.2 and newer
    int m_listener = -1;
    int m_port = 0;
    void* m_ssl_ctx = nullptr;  // SSL_CTX*
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// Fetch options that trust `server`'s authority, with short time-outs.
te::fetch_options trusting_options(const tls_test_server& server);

}  // namespace test_support
