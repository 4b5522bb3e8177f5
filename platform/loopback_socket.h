// platform/loopback_socket.h: TCP sockets on the loopback addresses only
// (127.0.0.1, and ::1 where asked for), for the program's short-lived local
// listeners and the calls that wake them. A listener is bound with address reuse, so a port whose
// connections of an earlier run linger (TIME_WAIT) can be bound again at
// once, while a port another socket listens on fails at once (EADDRINUSE).
// Sends never raise SIGPIPE.
// Errors are values; a socket_handle belongs to one thread at a time.
#pragma once

#include "platform/result.h"

#include <cstddef>

struct pollfd;

namespace platform {

// An open socket, closed when the handle goes away.
class socket_handle {
public:
    socket_handle() = default;
    explicit socket_handle(int fd) : m_fd(fd) {}
    ~socket_handle();
    socket_handle(socket_handle&& other) noexcept : m_fd(other.release()) {}
    socket_handle& operator=(socket_handle&& other) noexcept;
    socket_handle(const socket_handle&) = delete;
    socket_handle& operator=(const socket_handle&) = delete;

    bool is_open() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // Gives up ownership: the caller closes the descriptor.
    int release();

private:
    int m_fd = -1;
};

// The loopback address of one family: 127.0.0.1 or ::1.
enum class loopback_family { v4, v6 };

// A socket listening on 127.0.0.1:`port` (or [::1]:`port`, IPv6 only; 0: a
// free port the system picks) with `backlog` pending connections. Without
// an IPv6 loopback the v6 form fails with EAFNOSUPPORT or EADDRNOTAVAIL.
[[nodiscard]] result<socket_handle> listen_on_loopback(int port, int backlog,
                                                       loopback_family family = loopback_family::v4);

// The port `listener` (of either family) is bound to; 0 when it cannot be
// read.
int bound_port(const socket_handle& listener);

// The next connection to `listener`, waiting for it.
[[nodiscard]] result<socket_handle> accept_connection(const socket_handle& listener);

// A connection to 127.0.0.1:`port` (or [::1]:`port`).
[[nodiscard]] result<socket_handle> connect_to_loopback(int port, loopback_family family = loopback_family::v4);

// Receives up to `count` bytes into `into`, waiting for at least one; 0
// when the peer has closed its side.
[[nodiscard]] result<std::size_t> receive_some(const socket_handle& connection, void* into, std::size_t count);

// Sends all `count` bytes.
[[nodiscard]] io_result send_all(const socket_handle& connection, const void* bytes, std::size_t count);

// For a serving loop that never blocks on one socket:
// Makes `fd` (a socket) non-blocking.
[[nodiscard]] io_result set_non_blocking(int fd);
// The next waiting connection of the listener `fd`, itself non-blocking;
// EAGAIN (or EWOULDBLOCK) when none waits.
[[nodiscard]] result<socket_handle> accept_waiting_connection(int fd);
// Sends what `connection` takes of `count` bytes now (one call; EAGAIN when
// it takes nothing yet, EINTR when a signal came first).
[[nodiscard]] result<std::size_t> send_some(const socket_handle& connection, const void* bytes, std::size_t count);
// Waits up to `timeout_ms` (-1: without end) for one of the `count`
// descriptors of `watched` to be ready, as poll(2) does: the number ready,
// 0 at the timeout, -1 with errno set on failure (EINTR after a signal).
int poll_descriptors(pollfd* watched, std::size_t count, int timeout_ms);

// Blocks SIGPIPE on the calling thread, for libraries that write to a
// socket themselves (a TLS library): a peer that hangs up then fails the
// write instead of ending the program.
void block_broken_pipe_signal();

}  // namespace platform
