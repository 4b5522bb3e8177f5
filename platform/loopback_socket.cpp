// platform/loopback_socket.cpp: POSIX sockets.
#include "platform/loopback_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

namespace {

// The loopback address of `family` at `port`, and its length.
struct loopback_address {
    // Zeroed and large enough for either family, so the fields the constructor leaves alone (the
    // IPv6 flow label and scope) are 0.
    sockaddr_storage storage{};
    // The size of the family's own address type, not of the storage: bind and connect get exactly
    // this length.
    socklen_t length = 0;

    loopback_address(int port, loopback_family family)
    {
        // Ports travel in network byte order: 8080 is 0x1F90 and is stored as the bytes 1F 90.
        const auto port_bytes = htons(static_cast<std::uint16_t>(port));
        if (family == loopback_family::v6) {
            auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
            v6.sin6_family = AF_INET6;
            v6.sin6_addr = in6addr_loopback;
            v6.sin6_port = port_bytes;
            length = sizeof v6;
        } else {
            auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
            v4.sin_family = AF_INET;
            // INADDR_LOOPBACK is a host-order number and needs htonl, while in6addr_loopback above
            // is already a byte array in network order.
            v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            v4.sin_port = port_bytes;
            length = sizeof v4;
        }
    }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    int domain() const { return storage.ss_family; }
};

// Takes errno while the caller's return value is built, before the caller's local socket_handle
// closes its descriptor and could overwrite it. An errno of 0 becomes EIO, so a failure never
// carries the code for success.
template <class T>
result<T> last_failure()
{
    return result<T>::failure(errno != 0 ? errno : EIO);
}

}  // namespace

socket_handle::~socket_handle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Closes the descriptor held so far, then takes the other's. Without the self-check, moving a
// handle onto itself would close the descriptor and keep its dead number.
socket_handle& socket_handle::operator=(socket_handle&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

int socket_handle::release()
{
    const int fd = m_fd;
    // -1 marks the handle as empty, so the destructor of a moved-from handle closes nothing.
    m_fd = -1;
    return fd;
}

result<socket_handle> listen_on_loopback(int port, int backlog, loopback_family family)
{
    // Checked before the address narrows the port to 16 bits: 65536 would otherwise turn into 0
    // and bind to a free port of the system's choice.
    if (port < 0 || port > 65535)
        return result<socket_handle>::failure(EINVAL, "loopback: no such port");
    const loopback_address address(port, family);
    socket_handle listener(::socket(address.domain(), SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener.is_open())
        return last_failure<socket_handle>();
    // Address reuse lets a new listener take a port whose last connections
    // still linger (TIME_WAIT) after an earlier run; a port another socket
    // listens on stays taken.
    const int reuse = 1;
    if (::setsockopt(listener.fd(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0)
        return last_failure<socket_handle>();
    // Has to come before bind, since Linux refuses to change this option on a socket that already
    // has a port.
    const int v6_only = 1;
    if (family == loopback_family::v6
        && ::setsockopt(listener.fd(), IPPROTO_IPV6, IPV6_V6ONLY, &v6_only, sizeof v6_only) != 0)
        return last_failure<socket_handle>();
    if (::bind(listener.fd(), address.get(), address.length) != 0)
        return last_failure<socket_handle>();
    if (::listen(listener.fd(), backlog) != 0)
        return last_failure<socket_handle>();
    return listener;
}

// Asks the socket itself, which is how a caller learns the port after listening on port 0.
int bound_port(const socket_handle& listener)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    return 0;
}

// Starts again after a signal; other errors go to the caller, including EAGAIN if the listener was
// made non-blocking.
result<socket_handle> accept_connection(const socket_handle& listener)
{
    for (;;) {
        const int fd = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            return socket_handle(fd);
        if (errno != EINTR)
            return last_failure<socket_handle>();
    }
}

result<socket_handle> connect_to_loopback(int port, loopback_family family)
{
    const loopback_address address(port, family);
    socket_handle connection(::socket(address.domain(), SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connection.is_open())
        return last_failure<socket_handle>();
    // The socket is blocking, so this returns with the outcome already known; a port without a
    // listener gives ECONNREFUSED.
    if (::connect(connection.fd(), address.get(), address.length) != 0)
        return last_failure<socket_handle>();
    return connection;
}

result<std::size_t> receive_some(const socket_handle& connection, void* into, std::size_t count)
{
    for (;;) {
        const ssize_t got = ::recv(connection.fd(), into, count, 0);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return last_failure<std::size_t>();
    }
}

// Repeats send until nothing is left, since one call may take only part: of 10000 bytes a first
// call may take 4096, and the next starts there with 5904 to go. On failure the caller doesn't
// learn how many bytes went out.
io_result send_all(const socket_handle& connection, const void* bytes, std::size_t count)
{
    const auto* next = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t sent = ::send(connection.fd(), next, count, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        // A send of 0 bytes sets no errno, so it is reported as EIO; looping on it could go on
        // without end.
        if (sent <= 0)
            return io_result{sent < 0 ? errno : EIO};
        next += sent;
        count -= static_cast<std::size_t>(sent);
    }
    return io_result::success();
}

io_result set_non_blocking(int fd)
{
    // The present flags are read first and kept, because F_SETFL replaces the whole set.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return io_result{errno != 0 ? errno : EIO};
    return io_result::success();
}

result<socket_handle> accept_waiting_connection(int fd)
{
    // On Linux an accepted socket doesn't inherit the listener's non-blocking mode, so it is asked
    // for here. There is no retry: an EINTR reaches the caller, unlike in accept_connection.
    const int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0)
        return last_failure<socket_handle>();
    return socket_handle(connection);
}

result<std::size_t> send_some(const socket_handle& connection, const void* bytes, std::size_t count)
{
    // May take fewer than `count` bytes; the caller keeps the rest and sends it when the socket is
    // writable again.
    const ssize_t sent = ::send(connection.fd(), bytes, count, MSG_NOSIGNAL);
    if (sent < 0)
        return last_failure<std::size_t>();
    return static_cast<std::size_t>(sent);
}

int poll_descriptors(pollfd* watched, std::size_t count, int timeout_ms)
{
    return ::poll(watched, static_cast<nfds_t>(count), timeout_ms);
}

// The mask belongs to the calling thread and is inherited by threads it starts later; threads
// already running are unaffected. A SIGPIPE raised meanwhile stays pending, so unblocking it later
// would deliver it.
void block_broken_pipe_signal()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

}  // namespace platform
