// platform/network_socket.cpp: POSIX sockets (getaddrinfo, non-blocking
// connect, poll, send with MSG_NOSIGNAL).
#include "platform/network_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>

namespace platform {
namespace {

// The outcome of trying one address.
enum class attempt { connected, unreachable, timed_out, wait_failed };

// Tries `address` for up to `seconds`; `socket` holds the connection when
// it is made, `error` the errno of a failed wait.
attempt connect_one(const addrinfo& address, int seconds, socket_handle& socket, int& error)
{
    socket_handle made(
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
    if (!made.is_open())
        return attempt::unreachable;
    if (::connect(made.fd(), address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS)
            return attempt::unreachable;
        const result<socket_wait> waited = wait_for_socket(made, socket_direction::writable, seconds);
        if (!waited) {
            error = waited.error().error;
            return attempt::wait_failed;
        }
        if (*waited == socket_wait::timed_out)
            return attempt::timed_out;
        int refused = 0;
        socklen_t length = sizeof refused;
        if (::getsockopt(made.fd(), SOL_SOCKET, SO_ERROR, &refused, &length) != 0 || refused != 0)
            return attempt::unreachable;
    }
    socket = std::move(made);
    return attempt::connected;
}

// The failure of a call on a non-blocking socket: EAGAIN for "not now".
template <class T>
result<T> socket_failure()
{
    const int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
        return result<T>::failure(EAGAIN);
    return result<T>::failure(error != 0 ? error : EIO);
}

}  // namespace

result<socket_wait> wait_for_socket(const socket_handle& connection, socket_direction direction, int seconds)
{
    pollfd one{connection.fd(), static_cast<short>(direction == socket_direction::readable ? POLLIN : POLLOUT), 0};
    for (;;) {
        const int ready = ::poll(&one, 1, seconds * 1000);
        if (ready > 0)
            return socket_wait::ready;
        if (ready == 0)
            return socket_wait::timed_out;
        if (errno != EINTR)
            return result<socket_wait>::failure(errno);
    }
}

result<socket_handle> connect_to_host(const std::string& host, int port, int seconds)
{
    using outcome = result<socket_handle>;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (host.empty() || ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return outcome::failure(EADDRNOTAVAIL, host + ": no address");
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(found, &::freeaddrinfo);
    for (const addrinfo* at = found; at; at = at->ai_next) {
        socket_handle socket;
        int error = 0;
        switch (connect_one(*at, seconds, socket, error)) {
        case attempt::connected: return socket;
        case attempt::timed_out: return outcome::failure(ETIMEDOUT, host + ": no answer");
        case attempt::wait_failed: return outcome::failure(error);
        case attempt::unreachable: break;
        }
    }
    return outcome::failure(ECONNREFUSED, host + ": no address accepted the connection");
}

result<std::size_t> receive_available(const socket_handle& connection, void* into, std::size_t count)
{
    const ssize_t got = ::recv(connection.fd(), into, count, 0);
    if (got < 0)
        return socket_failure<std::size_t>();
    return static_cast<std::size_t>(got);
}

result<std::string> peer_numeric_address(const socket_handle& connection)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(connection.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return result<std::string>::failure(errno != 0 ? errno : EIO);
    char host[NI_MAXHOST];
    const int named = ::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, nullptr, 0,
                                    NI_NUMERICHOST);
    if (named != 0)
        return result<std::string>::failure(EINVAL, gai_strerror(named));
    return std::string(host);
}

bool is_address_literal(const std::string& host)
{
    unsigned char bytes[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), bytes) == 1 || ::inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

}  // namespace platform
