// tests/web/loopback_client.h: the browser's side of a local listener in
// tests: one request sent to 127.0.0.1 (or ::1) over plain TCP or TLS (the listener's
// certificate is looked at, not trusted), and the whole answer read until
// the listener closes.
#pragma once

#include "platform/loopback_socket.h"

#include <string>
#include <vector>

namespace test_support {

// What one exchange gave.
struct loopback_exchange {
    bool connected = false;   // TCP connection (and TLS handshake) made
    std::string answer;       // every byte received
    std::string certificate_subject;  // TLS: the peer's subject, one line
    std::string signature_digest;     // TLS: e.g. "SHA256"
    int key_bits = 0;                 // TLS: the peer key's size
};

// Sends `request` in the pieces given (one after the other) over plain TCP.
loopback_exchange plain_request(int port, const std::vector<std::string>& pieces,
                                platform::loopback_family family = platform::loopback_family::v4);

// Sends `request` over TLS; `max_version` (an OpenSSL version constant, 0:
// none) limits what the client offers.
loopback_exchange tls_request(int port, const std::string& request, int max_version = 0,
                              platform::loopback_family family = platform::loopback_family::v4);

}  // namespace test_support
