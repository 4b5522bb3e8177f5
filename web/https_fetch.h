// web/https_fetch.h: the program's HTTPS client for small answers: one GET
// on the calling thread, with the peer's certificate and host name verified,
// connect and total time-outs and a cap on the body. Blocking; any thread
// (call it from a worker, never from the user-interface thread).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace te {

// Limits of one fetch.
struct fetch_options {
    long connect_timeout_ms = 10'000;
    long total_timeout_ms = 30'000;
    std::size_t max_body = 1 << 20;  // a longer body fails the fetch
    std::string ca_file;             // trusted roots; empty: the system's
};

// The body of the answer to a GET of `address`, following up to 5 https
// redirects. Only https addresses are fetched. nullopt for a refused
// address, a connection or TLS failure (an unverified peer included), a
// time-out, a status other than 2xx or a body over the cap.
std::optional<std::string> https_fetch(const std::string& address, const fetch_options& options = {});

}  // namespace te
