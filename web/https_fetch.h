// web/https_fetch.h: the body of a small answer fetched by address: the JSON
// documents and other texts the program reads from the web. A caller of
// http_get (web/web_connection.h), with its verification, time-outs and cap.
// Blocking; any thread (call it from a worker, never from the user-interface
// thread).
#pragma once

#include "platform/result.h"
#include "web/web_connection.h"

#include <string>

namespace te {

// The body of the 2xx answer to a GET of the https address `address`,
// following up to 5 https redirects; the failures of http_get (EINVAL for
// an address that is not https, EPROTO for another status, ...), naming the
// host but never the rest of the address.
platform::result<std::string> https_fetch(const std::string& address, const fetch_options& options = {});

}  // namespace te
