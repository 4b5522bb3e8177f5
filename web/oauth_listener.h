// web/oauth_listener.h: the short-lived local web server that answers the
// one redirect a service's consent page sends the browser to at the end of
// a sign-in. It listens on 127.0.0.1 only, accepts one connection, reads one
// request (until the end of its head and the body its Content-Length
// announces, at most 4,095 bytes), hands it to a handler and sends the
// handler's answer (its `headers` text, then its `body`), then closes
// everything. Two variants: plain HTTP (port 8119) and HTTPS (port 9119, with
// TLS 1.2 or newer and a key and certificate made for the run). A listener
// waiting for its connection is released by wake_oauth_listener.
//
// The listeners run on the thread of one sign-in; the wake call on any
// thread. Nothing here throws except std::bad_alloc and what the handler
// throws.
#pragma once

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
// head has `status_line`, Content-Type text/html, the body's Content-Length
// and Connection: close, each line ended by "\n", then an empty line.
web_response make_reply_page(const std::string& message, const reply_page_links& links = {},
                             const std::string& status_line = "HTTP/1.1 200 OK");

// Answers one request on `listener` (listening already) with `handler`.
// Success when an answer was sent; otherwise why not (accept, receive or
// handshake failure, or nothing received), and the handler was not called.
[[nodiscard]] platform::io_result serve_http_once(const platform::socket_handle& listener, const web_handler& handler);
[[nodiscard]] platform::io_result serve_https_once(const platform::socket_handle& listener, const web_handler& handler);

// A listener for serve_http_once (backlog 1) or serve_https_once (backlog 2)
// on `port`: EADDRINUSE at once when another program holds the port.
[[nodiscard]] platform::result<platform::socket_handle> listen_for_redirect(int port, bool https);

// Makes a listener waiting on `port` return: connects and sends the 18
// bytes "GET / HTTP/1.1\r\n\r\n" (an HTTP listener answers that path with
// its handler, an HTTPS listener's handshake fails on them). Does nothing
// when no connection can be made.
void wake_oauth_listener(int port);

}  // namespace te
