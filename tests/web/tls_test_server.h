// tests/web/tls_test_server.h: a one-connection-at-a-time HTTPS server
// on the loopback address for tests of code that fetches by address. It makes
// its own certificate authority and a server certificate for "localhost" and
// 127.0.0.1 at start; clients trust it through ca_file(). Every request gets
// the one canned answer the test set, or, with `answer::silent`, nothing at
// all until the client gives up.
#pragma once

#include "support/temp_folder.h"
#include "web/https_fetch.h"

#include <atomic>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

namespace test_support {

class tls_test_server {
public:
    enum class answer { reply, silent };

    // Starts listening; throws std::runtime_error when it cannot.
    tls_test_server(int status, std::string body, answer mode = answer::reply);
    ~tls_test_server();
    tls_test_server(const tls_test_server&) = delete;
    tls_test_server& operator=(const tls_test_server&) = delete;

    // "https://localhost:<port>" + path.
    std::string url(const std::string& path) const;

    // A PEM file holding the authority that signed the server's certificate.
    std::string ca_file() const { return m_folder / "ca.pem"; }

    // Every request received so far, head and body (as long as its
    // Content-Length says), oldest first.
    std::vector<std::string> requests() const;

private:
    void serve();

    temp_folder m_folder;
    int m_status;
    std::string m_body;
    answer m_mode;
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
