// web/json_url.h: JSON documents read from an https address: the answer
// fetched by te::https_fetch, read by the JSON reader. Blocking; any thread
// (call it from a worker, never from the user-interface thread).
#pragma once

#include "foundation/json_reader.h"
#include "web/https_fetch.h"

#include <string>

namespace te::util::json {

// The tree of the document at `address`, fetched on the calling thread.
// Only https addresses are fetched, with the peer's certificate and host name
// verified. A refused address, a connection or TLS failure, a time-out, a
// status other than 2xx or a body over the cap fail as https_fetch says; a
// body that is not JSON gives the empty value.
platform::result<value> parse_url(const std::string& address, const fetch_options& options = {});

}  // namespace te::util::json
