// web/web_connection.h: the program's one HTTP client, on libcurl.
//
// A web_connection sends requests with any verb, header lines and body to a
// host and keeps the connection open between them (keep-alive), or streams
// a GET answer into a file; http_get fetches one complete address. Every
// transfer speaks TLS 1.2 or newer, verifies the peer's certificate and host
// name (`ca_file` names other trusted roots, for tests), has a connect
// time-out, a stall deadline (slower than `low_speed_bytes` a second for
// `low_speed_seconds` ends it) and an overall deadline fit for what it
// fetches: a whole answer held in memory (a JSON page, a token) must come
// within `total_timeout_ms` when the options give one; a download, and any
// request without that, is held to a rate floor (past `rate_grace_ms` the
// bytes moved must keep up with `min_average_bytes` a second on average),
// so a peer that drips bytes just above the stall speed cannot hold it for
// hours. It stops within about a second of its stop token or the thread's
// transfer stop (web/transfer_stop.h) being requested. It caps the bodies
// it holds in memory and the files it writes,
// uses the proxy the environment names (http_proxy, https_proxy, no_proxy),
// identifies itself as "Tessavorin", keeps no cache and never retries.
//
// Failures are results that say why (errno value and a text naming the host,
// never the path or query, which may hold a key or a code):
//   EINVAL        the host, path or address is refused (not https, blanks,
//                 control characters, user information)
//   EHOSTUNREACH  the host name does not resolve
//   ECONNREFUSED  no connection could be made
//   ETIMEDOUT     the connect, stall or total time-out passed, or the
//                 transfer fell behind the rate floor
//   EACCES        no secure connection: the handshake failed or the peer's
//                 certificate or host name did not verify (the text says which)
//   EFBIG         a body held in memory or a download is over its cap
//   EPROTO        (http_get only) the answer's status is not 2xx
//   ECANCELED     the transfer was stopped (its stop token, the thread's
//                 transfer stop, or a download's progress function)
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
#include <stop_token>
#include <string>

namespace platform {
class write_fs_i;
}

namespace te {

// Limits, trust and stop of the transfers of a connection or a fetch.
struct fetch_options {
    long connect_timeout_ms = 10'000;
    long low_speed_bytes = 1024;     // fewer bytes a second than this ...
    long low_speed_seconds = 30;     // ... for this long ends a transfer
    // A request whose answer is held in memory must be done within this;
    // 0: it is held to the rate floor instead. Downloads into files are
    // always held to the rate floor.
    long total_timeout_ms = 0;
    // The rate floor: once `rate_grace_ms` have passed, a transfer whose
    // bytes (sent and received) fall behind `min_average_bytes` a second on
    // average since its start ends. 0 bytes: no floor.
    long min_average_bytes = 32 << 10;
    long rate_grace_ms = 30'000;
    std::size_t max_body = 1 << 20;  // a body held in memory may not be longer
    std::uint64_t max_download = std::uint64_t{8} << 30;  // a downloaded file may not be longer
    std::string ca_file;             // trusted roots; empty: the system's
    // Requested (by any thread): the transfer ends within about a second.
    std::stop_token stop;
};

// The time by which a transfer held to the rate floor of `options` must
// have moved more than `moved` bytes: the grace period and the time
// `moved` bytes take at the floor. Never below the grace period; the
// largest long for no floor.
long rate_floor_deadline_ms(const fetch_options& options, std::uint64_t moved);
// The same for a floor of `min_average_bytes` a second (0 or less: none)
// after `grace_ms`.
long rate_floor_deadline_ms(long min_average_bytes, long grace_ms, std::uint64_t moved);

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
    // `max_download` fails with EFBIG; the transfer is held to the rate
    // floor whatever the total time-out of the options. Any other status
    // removes the temporary file and leaves `target` untouched; the response then holds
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
