// web/web_connection.h: the program's one HTTP client, on libcurl.
//
// A web_connection sends requests with any verb, header lines and body to a
// host and keeps the connection open between them (keep-alive), or streams
// a GET answer into a file; http_get fetches one complete address. Every
// transfer speaks TLS 1.2 or newer, verifies the peer's certificate and host
// name (`ca_file` names other trusted roots, for tests), has a connect
// time-out, a stall deadline (slower than `low_speed_bytes` a second for
// `low_speed_seconds` ends it, so a peer that drips bytes cannot hold it
// open) and a total deadline fitting its size (the one given, else the time
// the body's cap takes at the stall speed, for a download the announced
// length's), caps the bodies it holds in memory and the files it writes,
// uses the proxy the environment names (http_proxy, https_proxy, no_proxy),
// identifies itself as "Tessavorin", keeps no cache and never retries.
//
// Failures are results that say why (errno value and a text naming the host,
// never the path or query, which may hold a key or a code):
//   EINVAL        the host, path or address is refused (not https, blanks,
//                 control characters, user information)
//   EHOSTUNREACH  the host name does not resolve
//   ECONNREFUSED  no connection could be made
//   ETIMEDOUT     the connect, low-speed or total time-out passed
//   EACCES        no secure connection: the handshake failed or the peer's
//                 certificate or host name did not verify (the text says which)
//   EFBIG         a body held in memory or a download is over its cap
//   EPROTO        (http_get only) the answer's status is not 2xx
//   ECANCELED     a download's progress function stopped it
//   EIO           any other transfer failure, or a file write failure
//
// Blocking, on the calling thread (a worker, never the user-interface
// thread). A web_connection belongs to one thread; http_get may be called by
// any number of threads at once.
#pragma once

#include "foundation/file_path.h"
#include "platform/result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class write_fs_i;
}

namespace te {

// Limits and trust of the transfers of a connection or a fetch.
struct fetch_options {
    long connect_timeout_ms = 10'000;
    long low_speed_bytes = 1024;     // fewer bytes a second than this ...
    long low_speed_seconds = 30;     // ... for this long ends a transfer
    long total_timeout_ms = 0;       // 0: the time the size takes at the stall speed
    std::size_t max_body = 1 << 20;  // a body held in memory may not be longer
    std::uint64_t max_download = std::uint64_t{8} << 30;  // a downloaded file may not be longer
    std::string ca_file;             // trusted roots; empty: the system's
};

// The total deadline of a transfer of at most `size` bytes under
// `options`: the given total time-out, else the connect time-out, one
// stall period and the time `size` takes at the stall speed.
long total_deadline_ms(const fetch_options& options, std::uint64_t size);

// An HTTP answer. `headers` is filled only by the local listener's handlers
// (web/oauth_listener.h): the status line and header lines to send.
struct web_response {
    std::string headers;
    std::string body;            // the answer's bytes as received
    int status = 0;              // the HTTP status code
    std::string content_type;    // the "Content-Type" value; empty when absent
};

// The answer of http_get.
struct http_answer {
    std::string body;
    int status = 0;
};

// Called after each piece of a download with the bytes written so far and
// the length the server announced (0 when none); false stops the download.
using download_progress = std::function<bool(std::uint64_t written, std::uint64_t announced)>;

class web_connection {
public:
    explicit web_connection(fetch_options options = {});
    ~web_connection();
    web_connection(const web_connection&) = delete;
    web_connection& operator=(const web_connection&) = delete;

    // Sends `verb` with the header lines `header_text` (lines separated by
    // "\r\n" or "\n"; may be empty) and `body` (may be empty: then nothing
    // is written after the head) to https://`host``path`. `host` may carry a
    // port ("example.org:8443"); `path` begins with "/" and holds the query.
    // The answer, whatever its status (the caller decides), or why no answer
    // came. A request that names another host than the one before reaches
    // that host: the connection is opened anew.
    [[nodiscard]] platform::result<web_response> send(const std::string& host, const std::string& path,
                                                      const std::string& verb, const std::string& header_text,
                                                      const std::string& body);

    // GETs `path` from `host` (https, or http when `secure` is false) and
    // streams the answer into a temporary file beside `target`, renamed over
    // it only when the status is 200: the response then has its status and
    // content type and an empty body. A file announced or grown past
    // `max_download` fails with EFBIG; without a total time-out of the
    // options the deadline follows the announced length (else the cap). Any other status removes the
    // temporary file and leaves `target` untouched; the response then holds
    // the status, content type and the (capped) body. `progress` may be
    // empty. A transfer failure, a stop by `progress` or a file that cannot
    // be written is a failure, and `target` is untouched.
    [[nodiscard]] platform::result<web_response> download_to_file(const std::string& host, const std::string& path,
                                                                  const std::string& header_text,
                                                                  const std::string& body, const file_path& target,
                                                                  download_progress progress, bool secure = true);

    // Closes the connection; the next request opens a new one. Closing twice
    // does nothing the second time.
    void close();

    // The file system downloads write through (the real one by default).
    void set_write_fs(platform::write_fs_i& fs) { m_fs = &fs; }

private:
    struct handle;
    fetch_options m_options;
    std::unique_ptr<handle> m_handle;
    platform::write_fs_i* m_fs;
};

// GETs the https address `address` (following up to 5 https redirects) with
// the header lines `header_text`. The body and status of a 2xx answer;
// another status is a failure (EPROTO, "answered status 404"), as is every
// failure listed above.
[[nodiscard]] platform::result<http_answer> http_get(const std::string& address, const std::string& header_text = {},
                                                     const fetch_options& options = {});

}  // namespace te
