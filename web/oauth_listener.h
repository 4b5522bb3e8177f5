// web/oauth_listener.h: the short-lived local web server that answers the
// redirect a service's consent page sends the browser to at the end of a
// sign-in. It listens on both loopback addresses, 127.0.0.1 and ::1 (the
// redirect names "localhost", which a browser may try as ::1 first), and on
// nothing else, and serves the connections that arrive, several at once:
// each must bring its whole request (until the end of its head and the body
// its Content-Length announces, at most 4,095 bytes; over TLS its handshake
// first) within its own deadline, else it is closed; the request goes to a handler whose answer (its `headers` text,
// then its `body`) is sent back before the connection closes. A stray,
// idle or refused connection therefore never keeps the awaited redirect
// out. The listener ends when the caller's `finished` says so after an
// answer, when its stop event is set (at once, whatever the connections
// do), or when its whole wait runs out. Two variants: plain HTTP (port 8119)
// and HTTPS (port 9119, with TLS 1.2 or newer and a key and certificate
// made for the run).
//
// The listeners run on the thread of one sign-in; the stop event is set on
// any thread. Nothing here throws except std::bad_alloc and what the
// handler throws.
#pragma once

#include "platform/event.h"
#include "platform/loopback_socket.h"
#include "platform/result.h"
#include "web/web_connection.h"
#include "web/web_request.h"

#include <cstddef>
#include <functional>
#include <string>

namespace te {

inline constexpr int oauth_http_port = 8119;
inline constexpr int oauth_https_port = 9119;

// The most bytes of one request that are read.
inline constexpr std::size_t max_request_bytes = 4095;

// "http://localhost:8119" for the default port; the base of the redirect
// address a provider registers with its service.
std::string oauth_http_base(int port = oauth_http_port);
// "https://localhost:9119" for the default port.
std::string oauth_https_base(int port = oauth_https_port);

// The answer to one received request.
using web_handler = std::function<web_response(const web_request&)>;

// The addresses the answer page links to: a web-font stylesheet service and
// the program's web site.
struct reply_page_links {
    std::string font_service = "https://fonts.googleapis.com";
    std::string web_site = "https://tessavorin.org";
};

// A complete answer page showing `message` (HTML, inserted as it is): the
// head has `status_line`, Content-Type text/html, the body's Content-Length,
// Referrer-Policy: no-referrer (the page's links never carry the redirect
// address, with its code, to another site) and Connection: close, each line
// ended by "\r\n", then an empty line.
web_response make_reply_page(const std::string& message, const reply_page_links& links = {},
                             const std::string& status_line = "HTTP/1.1 200 OK");

// How long and on what a listener serves.
struct listener_limits {
    // Set (by any thread): the listener ends at once with ECANCELED. Null:
    // none. Not reset by the listener.
    const platform::event* stop = nullptr;
    // The same for a second event (the program's exit). Null: none.
    const platform::event* closing = nullptr;
    // Asked after every answer sent: true ends the listener with success.
    // Empty: the first answer ends it.
    std::function<bool()> finished;
    // Each connection's handshake and request must arrive within this.
    int connection_ms = 10'000;
    // The whole wait; past it the listener ends with ETIMEDOUT. Negative:
    // no limit (the stop event or `finished` end it).
    int total_ms = -1;
    // Connections served at once; a further one closes the oldest.
    std::size_t max_connections = 8;
};

// The sockets of one redirect listener, on one port: 127.0.0.1 and ::1
// (closed only where the system has no IPv6 loopback, so that no one else
// can listen there either).
struct redirect_listener {
    platform::socket_handle v4;
    platform::socket_handle v6;

    // The port both listen on.
    int port() const { return platform::bound_port(v4); }
};

// Serves the connections to `listener` (listening already) with `handler`
// until `limits` end it: success when `finished` said so after an answer;
// ECANCELED when stopped, ETIMEDOUT when the whole wait ran out, another
// errno value when the listener itself failed. A connection that fails
// (receive, handshake, deadline, nothing received) is closed without
// calling the handler, and the listener goes on.
[[nodiscard]] platform::io_result serve_http_once(const redirect_listener& listener, const web_handler& handler,
                                                  const listener_limits& limits = {});
[[nodiscard]] platform::io_result serve_https_once(const redirect_listener& listener, const web_handler& handler,
                                                   const listener_limits& limits = {});

// A listener for serve_http_once or serve_https_once on `port` (0: a free
// one) of both loopback addresses, with address reuse: EADDRINUSE at once
// when another socket listens on either address at that port, since the
// browser's redirect could reach that one.
[[nodiscard]] platform::result<redirect_listener> listen_for_redirect(int port, bool https);

}  // namespace te
