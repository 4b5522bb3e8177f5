// web/oauth_listener.cpp: one request over a loopback socket, plain or TLS.
#include "web/oauth_listener.h"

#include "web/listener_certificate.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace te {

namespace {

using steady = std::chrono::steady_clock;
using ssl_context = std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)>;
using ssl_connection = std::unique_ptr<SSL, void (*)(SSL*)>;

// A server context with a new key and certificate; null when the TLS
// library cannot make one.
ssl_context new_server_context()
{
    ssl_context context(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free);
    auto identity = make_listener_identity();
    if (!context || !identity || SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) != 1
        || SSL_CTX_use_certificate(context.get(), identity->certificate.get()) != 1
        || SSL_CTX_use_PrivateKey(context.get(), identity->key.get()) != 1)
        return ssl_context(nullptr, &SSL_CTX_free);
    return context;
}

// One accepted connection while its request arrives.
struct pending_connection {
    platform::socket_handle socket;
    ssl_connection tls{nullptr, &SSL_free};  // null over plain TCP
    bool handshaken = false;
    bool wants_write = false;  // TLS: the library waits to write, not to read
    std::string received;
    steady::time_point deadline;
};

enum class progress { waiting, complete, failed };

steady::time_point after_ms(int ms)
{
    return steady::now() + std::chrono::milliseconds(ms);
}

// Milliseconds from now until `deadline`, at least 0.
int ms_until(steady::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

bool would_block(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// What a TLS call that did not succeed means: waiting (for a read or a
// write, noted in `c`) or failed.
progress tls_wait_or_fail(pending_connection& c, int returned)
{
    const int why = SSL_get_error(c.tls.get(), returned);
    ERR_clear_error();
    if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) {
        c.wants_write = why == SSL_ERROR_WANT_WRITE;
        return progress::waiting;
    }
    return progress::failed;
}

// Up to `count` bytes of `c` without blocking: the count, 0 at the peer's
// end, -1 when nothing is there yet (progress in `state`), -2 on failure.
long read_some(pending_connection& c, char* into, std::size_t count, progress& state)
{
    if (c.tls) {
        const int got = SSL_read(c.tls.get(), into, static_cast<int>(count));
        if (got > 0)
            return got;
        if (SSL_get_error(c.tls.get(), got) == SSL_ERROR_ZERO_RETURN) {
            ERR_clear_error();
            return 0;
        }
        state = tls_wait_or_fail(c, got);
        return state == progress::waiting ? -1 : -2;
    }
    const auto got = platform::receive_some(c.socket, into, count);
    if (got)
        return static_cast<long>(*got);
    return would_block(got.error().error) ? -1 : -2;
}

// Takes what `c` has received without blocking: its handshake first (TLS),
// then request bytes until the request is complete, max_request_bytes long
// or the peer ends its side.
progress read_available(pending_connection& c)
{
    if (c.tls && !c.handshaken) {
        const int done = SSL_do_handshake(c.tls.get());
        if (done != 1)
            return tls_wait_or_fail(c, done);
        c.handshaken = true;
    }
    c.wants_write = false;
    char buffer[max_request_bytes];
    while (c.received.size() < max_request_bytes && !is_request_complete(c.received)) {
        progress state = progress::waiting;
        const long got = read_some(c, buffer, max_request_bytes - c.received.size(), state);
        if (got == -1)
            return state;
        if (got < 0)
            return progress::failed;
        if (got == 0)
            return c.received.empty() ? progress::failed : progress::complete;
        c.received.append(buffer, static_cast<std::size_t>(got));
    }
    return progress::complete;
}

// The descriptor of `e` for poll; -1 (ignored by poll) without one.
int fd_of(const platform::event* e)
{
    return e ? e->native_handle() : -1;
}

// Waits until `fd` is ready for `events`: true when it is; false when one
// of the limits' events is set or `deadline` passed.
bool wait_ready(int fd, short events, const listener_limits& limits, steady::time_point deadline)
{
    for (;;) {
        pollfd watched[3] = {{fd, events, 0}, {fd_of(limits.stop), POLLIN, 0}, {fd_of(limits.closing), POLLIN, 0}};
        const int ready = platform::poll_descriptors(watched, 3, ms_until(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || watched[1].revents != 0 || watched[2].revents != 0)
            return false;
        if (watched[0].revents != 0)
            return true;
    }
}

// Sends `answer` on `c`, waiting for the peer to take it until the
// connection's deadline or one of the limits' events.
void send_answer(pending_connection& c, const std::string& answer, const listener_limits& limits)
{
    std::size_t sent = 0;
    while (sent < answer.size()) {
        const std::size_t left = answer.size() - sent;
        short wait_for = POLLOUT;
        if (c.tls) {
            const int wrote = SSL_write(c.tls.get(), answer.data() + sent, static_cast<int>(left));
            if (wrote > 0) {
                sent += static_cast<std::size_t>(wrote);
                continue;
            }
            if (tls_wait_or_fail(c, wrote) == progress::failed)
                return;
            wait_for = c.wants_write ? POLLOUT : POLLIN;
        } else {
            const platform::result<std::size_t> wrote = platform::send_some(c.socket, answer.data() + sent, left);
            if (wrote && *wrote > 0) {
                sent += *wrote;
                continue;
            }
            if (wrote || !would_block(wrote.error().error))
                return;
        }
        if (!wait_ready(c.socket.fd(), wait_for, limits, c.deadline))
            return;
    }
    if (c.tls) {
        SSL_shutdown(c.tls.get());
        ERR_clear_error();
    }
}

// The next waiting connection of `listener`, non-blocking, with its TLS
// object when `context` is given; null when none is waiting or it cannot
// be served.
std::unique_ptr<pending_connection> accept_waiting(int listener, SSL_CTX* context, int connection_ms)
{
    platform::result<platform::socket_handle> accepted = platform::accept_waiting_connection(listener);
    if (!accepted)
        return nullptr;
    auto c = std::make_unique<pending_connection>();
    c->socket = std::move(*accepted);
    const int fd = c->socket.fd();
    c->deadline = after_ms(connection_ms);
    if (context) {
        c->tls.reset(SSL_new(context));
        if (!c->tls || SSL_set_fd(c->tls.get(), fd) != 1) {
            ERR_clear_error();
            return nullptr;
        }
        SSL_set_accept_state(c->tls.get());
    }
    return c;
}

// True when one of the limits' events is set (none is cleared).
bool is_stopped(const listener_limits& limits)
{
    pollfd watched[2] = {{fd_of(limits.stop), POLLIN, 0}, {fd_of(limits.closing), POLLIN, 0}};
    return platform::poll_descriptors(watched, 2, 0) > 0;
}

// When the poll should wake at the latest: the earliest connection
// deadline or `end`.
int poll_timeout(const std::vector<std::unique_ptr<pending_connection>>& open, std::optional<steady::time_point> end)
{
    std::optional<steady::time_point> first = end;
    for (const auto& c : open)
        if (!first || c->deadline < *first)
            first = c->deadline;
    return first ? ms_until(*first) : -1;
}

// Adds the next waiting connection of `listener` to `open`; when that
// holds as many as the limits allow already, the oldest is closed.
void accept_into(std::vector<std::unique_ptr<pending_connection>>& open, int listener, SSL_CTX* context,
                 const listener_limits& limits)
{
    auto c = accept_waiting(listener, context, limits.connection_ms);
    if (!c)
        return;
    if (open.size() >= std::max<std::size_t>(limits.max_connections, 1))
        open.erase(open.begin());
    open.push_back(std::move(c));
}

// The serving loop of both listeners (`context` null: plain HTTP).
platform::io_result serve(const redirect_listener& listener, const web_handler& handler,
                          const listener_limits& limits, SSL_CTX* context)
{
    if (const platform::io_result v4 = platform::set_non_blocking(listener.v4.fd()); !v4)
        return v4;
    if (listener.v6.is_open())
        if (const platform::io_result v6 = platform::set_non_blocking(listener.v6.fd()); !v6)
            return v6;
    const std::optional<steady::time_point> end =
        limits.total_ms >= 0 ? std::optional(after_ms(limits.total_ms)) : std::nullopt;
    std::vector<std::unique_ptr<pending_connection>> open;
    constexpr std::size_t first_connection = 4;  // after the two events and the two listeners
    for (;;) {
        const auto now = steady::now();
        std::erase_if(open, [&](const auto& c) { return c->deadline <= now; });
        if (end && now >= *end)
            return platform::io_result{ETIMEDOUT};
        std::vector<pollfd> watched;
        watched.push_back({fd_of(limits.stop), POLLIN, 0});
        watched.push_back({fd_of(limits.closing), POLLIN, 0});
        watched.push_back({listener.v4.fd(), POLLIN, 0});
        watched.push_back({listener.v6.fd(), POLLIN, 0});  // -1 when closed: not watched
        for (const auto& c : open)
            watched.push_back({c->socket.fd(), static_cast<short>(c->wants_write ? POLLOUT : POLLIN), 0});
        if (platform::poll_descriptors(watched.data(), watched.size(), poll_timeout(open, end)) < 0) {
            if (errno == EINTR)
                continue;
            return platform::io_result{errno};
        }
        if (watched[0].revents != 0 || watched[1].revents != 0)
            return platform::io_result{ECANCELED};
        bool answered_last = false;
        for (std::size_t i = 0; i < open.size() && !answered_last; ++i) {
            if (watched[i + first_connection].revents == 0)
                continue;
            pending_connection& c = *open[i];
            const progress state = read_available(c);
            if (state == progress::waiting)
                continue;
            if (state == progress::complete) {
                const web_response response = handler(web_request::parse(c.received));
                c.deadline = after_ms(limits.connection_ms);  // the answer gets a deadline of its own
                send_answer(c, response.headers + response.body, limits);
                answered_last = !limits.finished || limits.finished();
            }
            open[i].reset();
        }
        if (answered_last)
            return platform::io_result::success();
        std::erase(open, nullptr);
        if (is_stopped(limits))
            return platform::io_result{ECANCELED};
        for (const std::size_t at : {std::size_t{2}, std::size_t{3}})
            if ((watched[at].revents & POLLIN) != 0)
                accept_into(open, watched[at].fd, context, limits);
    }
}

}  // namespace

std::string oauth_http_base(int port)
{
    return "http://localhost:" + std::to_string(port);
}

std::string oauth_https_base(int port)
{
    return "https://localhost:" + std::to_string(port);
}

web_response make_reply_page(const std::string& message, const reply_page_links& links, const std::string& status_line)
{
    web_response page;
    const std::string& site = links.web_site;
    page.body = "<!DOCTYPE HTML>\n<html>\n<head>\n"
                "<link rel = 'stylesheet' type = 'text/css' href = '" + links.font_service + "/css?family=Open Sans'>\n"
                "<link rel = 'stylesheet' type = 'text/css' media = 'screen' href = '" + site + "/static/css/reset.css' / >\n"
                "<link rel = 'stylesheet' type = 'text/css' media = 'screen' href = '" + site + "/static/css/screen.css' / >\n"
                "</head>\n<body>\n<div id = 'content-bg'>\n<div id = 'content'>\n"
                "<div class = 'header'><a href = '" + site + "'><img src = '" + site
                + "/static/images/title.png' border = '0' / ></a></div>\n"
                + message + "\n</div></div>\n</body>\n</html>";
    page.headers = status_line + "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.body.size())
        + "\r\nReferrer-Policy: no-referrer\r\nConnection: close\r\n\r\n";
    return page;
}

platform::result<redirect_listener> listen_for_redirect(int port, bool https)
{
    using bound = platform::result<redirect_listener>;
    (void)https;  // both variants queue a few connections: a browser may open several
    constexpr int backlog = 8;
    // A free port picked for 127.0.0.1 may be taken on ::1: a few tries.
    for (int attempt = 0; attempt < (port == 0 ? 8 : 1); ++attempt) {
        auto v4 = platform::listen_on_loopback(port, backlog);
        if (!v4)
            return bound::failure(v4.error().error, v4.text());
        auto v6 = platform::listen_on_loopback(platform::bound_port(*v4), backlog, platform::loopback_family::v6);
        if (v6)
            return redirect_listener{std::move(*v4), std::move(*v6)};
        const int error = v6.error().error;
        if (error == EAFNOSUPPORT || error == EADDRNOTAVAIL)
            return redirect_listener{std::move(*v4), {}};  // no IPv6 loopback: no one can listen there
        if (error != EADDRINUSE || port != 0)
            return bound::failure(error, "[::1]: " + v6.text());
    }
    return bound::failure(EADDRINUSE, "no port was free on both loopback addresses");
}

platform::io_result serve_http_once(const redirect_listener& listener, const web_handler& handler,
                                    const listener_limits& limits)
{
    return serve(listener, handler, limits, nullptr);
}

platform::io_result serve_https_once(const redirect_listener& listener, const web_handler& handler,
                                     const listener_limits& limits)
{
    platform::block_broken_pipe_signal();
    const ssl_context context = new_server_context();
    if (!context)
        return platform::io_result{EIO};
    return serve(listener, handler, limits, context.get());
}

}  // namespace te
