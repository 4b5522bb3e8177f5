// tests/web/smtp_test_server.h: a scripted SMTP server on 127.0.0.1 for
// tests of the mail client: plain, TLS from the first byte, or STARTTLS,
// with a certificate of its own authority (test_certificates.h). It speaks
// just enough SMTP (EHLO, STARTTLS, AUTH LOGIN/PLAIN/CRAM-MD5/DIGEST-MD5,
// MAIL, RCPT, DATA, QUIT), answers from its script and records every line
// it was sent and every message's DATA as received. One connection at a
// time, on its own thread.
#pragma once

#include "support/temp_folder.h"
#include "test_certificates.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

struct smtp_script {
    enum class transport { plain, tls, starttls };
    transport kind = transport::plain;
    std::string greeting = "220 test.example ESMTP\r\n";
    // The EHLO reply; the split point cuts it into two writes (0: one).
    std::string ehlo = "250-test.example\r\n250 SIZE 1000000\r\n";
    std::size_t ehlo_split = 0;
    std::string cram_challenge = "<1896.697170952@postoffice.reston.mci.net>";
    std::string digest_challenge = "realm=\"test.example\",nonce=\"OA6MG9tEQGm2hh\",qop=\"auth\",charset=utf-8";
    std::string user = "tim";          // the login AUTH accepts
    std::string password = "tanstaaftanstaaf";
    test_identity identity = test_identity::good;  // the certificate TLS shows
    // Not 0: the newest TLS version the server speaks (an OpenSSL version
    // constant), down to TLS 1.0 (allow_old_tls).
    int max_tls_version = 0;
};

class smtp_test_server {
public:
    // Starts listening; throws std::runtime_error when it cannot.
    explicit smtp_test_server(smtp_script script);
    ~smtp_test_server();
    smtp_test_server(const smtp_test_server&) = delete;
    smtp_test_server& operator=(const smtp_test_server&) = delete;

    int port() const { return m_port; }
    std::string ca_file() const { return m_folder / "ca.pem"; }

    // Every command line received (without CR LF), in order; AUTH answers
    // as sent (base64).
    std::vector<std::string> lines() const;
    // The DATA of each message, up to and without the final ".".
    std::vector<std::string> messages() const;
    // True once a login was accepted.
    bool logged_in() const { return m_logged_in; }

private:
    void serve();
    void serve_one(int client);

    temp_folder m_folder;
    smtp_script m_script;
    SSL_CTX* m_context = nullptr;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_logged_in{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_messages;
    std::thread m_thread;
};

}  // namespace test_support
