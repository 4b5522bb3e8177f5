// web/https_fetch.h: the program's HTTPS client for small answers: one GET
// or POST on the calling thread, with the peer's certificate and host name verified,
// connect and total time-outs and a cap on the body. Blocking; any thread
// (call it from a worker, never from the user-interface thread).
#pragma once

#include "platform/result.h"

#include <cstddef>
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
// redirects. Only https addresses are fetched. A failure says why, naming
// the host but never the rest of the address (a query may hold a key):
//   EINVAL        the address is not an https address
//   EHOSTUNREACH  the host name does not resolve
//   ECONNREFUSED  no connection could be made
//   ETIMEDOUT     the connect or total time-out passed
//   EACCES        no secure connection: the TLS handshake failed or the
//                 peer's certificate or host name did not verify
//   EFBIG         the body is over the cap
//   EPROTO        the answer's status is not 2xx ("... answered status 404")
//   EIO           any other transfer or TLS failure
platform::result<std::string> https_fetch(const std::string& address, const fetch_options& options = {});

// The body of the answer to a POST of `body` (sent with the Content-Type
// `content_type`) to `address`; no redirect is followed. Failures as
// https_fetch's.
platform::result<std::string> https_post(const std::string& address, const std::string& content_type,
                                         const std::string& body, const fetch_options& options = {});

}  // namespace te
