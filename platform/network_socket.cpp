// platform/network_socket.cpp: POSIX sockets (getaddrinfo, non-blocking
// connect, poll, send with MSG_NOSIGNAL).
#include "platform/network_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

namespace platform {
namespace {

// The outcome of trying one address.
enum class attempt { connected, unreachable, timed_out, wait_failed, stopped };

// The longest single wait of a connect, so that a stop is seen soon.
constexpr std::chrono::milliseconds stop_check_period{250};

// Waits for `made` to connect, up to `timeout`, in short periods while
// `stop` is not requested.
attempt wait_connected(const socket_handle& made, std::chrono::milliseconds timeout, const std::stop_token& stop,
                       int& error)
{
    // A steady-clock deadline, so setting the system time neither stretches nor cuts the wait.
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Looked at before the time left, so a stop wins over a timeout when both hold.
        if (stop.stop_requested())
            return attempt::stopped;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // The rest is cut to whole milliseconds, so less than one counts as none. A `timeout` of 0
        // ends here without a single poll.
        if (left.count() <= 0)
            return attempt::timed_out;
        // With a timeout of 600 ms the waits are about 250, 250 and 100 ms. A period that runs out
        // only leads to the next pass, where the stop and the deadline are checked again.
        const result<socket_wait> waited =
            wait_for_socket(made, socket_direction::writable, std::min(left, stop_check_period));
        if (!waited) {
            error = waited.error().error;
            return attempt::wait_failed;
        }
        // Writable means only that the attempt has ended, well or badly; connect_one reads
        // SO_ERROR to tell which.
        if (*waited == socket_wait::ready)
            return attempt::connected;
    }
}

// Tries `address` for up to `timeout`; `socket` holds the connection when
// it is made, `error` the errno of a failed wait.
attempt connect_one(const addrinfo& address, std::chrono::milliseconds timeout, const std::stop_token& stop,
                    socket_handle& socket, int& error)
{
    // Non-blocking from the start, so that connect returns at once and the waiting is done in
    // wait_connected, where it can be stopped.
    socket_handle made(
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
    if (!made.is_open())
        return attempt::unreachable;
    if (::connect(made.fd(), address.ai_addr, address.ai_addrlen) != 0) {
        // EINPROGRESS means the attempt goes on in the background; other errors rule this address
        // out, and the caller tries the next.
        if (errno != EINPROGRESS)
            return attempt::unreachable;
        if (const attempt waited = wait_connected(made, timeout, stop, error); waited != attempt::connected)
            return waited;
        // Receives the error the finished attempt left on the socket, such as ECONNREFUSED; 0
        // means connected.
        int refused = 0;
        socklen_t length = sizeof refused;
        if (::getsockopt(made.fd(), SOL_SOCKET, SO_ERROR, &refused, &length) != 0 || refused != 0)
            return attempt::unreachable;
    }
    // `socket` is set only here; on the other paths `made` closes the descriptor as it goes out of
    // scope.
    socket = std::move(made);
    return attempt::connected;
}

// The failure of a call on a non-blocking socket: EAGAIN for "not now".
template <class T>
result<T> socket_failure()
{
    // EINTR is folded into EAGAIN, so a caller has one code for "wait and try again".
    const int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
        return result<T>::failure(EAGAIN);
    return result<T>::failure(error != 0 ? error : EIO);
}

}  // namespace

result<socket_wait> wait_for_socket(const socket_handle& connection, socket_direction direction,
                                    std::chrono::milliseconds timeout)
{
    // poll takes an int and reads a negative value as "without end". A negative timeout therefore
    // becomes 0, and 30 days (2592000000 ms) is cut to INT_MAX, about 24.8 days.
    const int milliseconds = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, INT_MAX));
    pollfd one{connection.fd(), static_cast<short>(direction == socket_direction::readable ? POLLIN : POLLOUT), 0};
    for (;;) {
        const int ready = ::poll(&one, 1, milliseconds);
        // Errors and hang-ups count as ready too, so the caller's next receive or send brings out
        // the actual error.
        if (ready > 0)
            return socket_wait::ready;
        if (ready == 0)
            return socket_wait::timed_out;
        if (errno != EINTR)
            return result<socket_wait>::failure(errno);
    }
}

result<socket_handle> connect_to_host(const std::string& host, int port, std::chrono::milliseconds timeout,
                                      const std::stop_token& stop)
{
    using outcome = result<socket_handle>;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type, or the lookup could list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // The lookup blocks for as long as the resolver takes; `timeout` and `stop` govern only the
    // connects below.
    if (host.empty() || ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return outcome::failure(EADDRNOTAVAIL, host + ": no address");
    // Frees the whole list on each way out, including the returns from inside the loop.
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(found, &::freeaddrinfo);
    // Addresses are tried in the resolver's order, each with the full `timeout`. Only an
    // unreachable one leads on to the next: a timeout, a stop or a failed wait ends the call with
    // later addresses untried.
    for (const addrinfo* at = found; at; at = at->ai_next) {
        socket_handle socket;
        int error = 0;
        switch (connect_one(*at, timeout, stop, socket, error)) {
        case attempt::connected: return socket;
        case attempt::stopped: return outcome::failure(ECANCELED, host + ": stopped");
        case attempt::timed_out: return outcome::failure(ETIMEDOUT, host + ": no answer");
        case attempt::wait_failed: return outcome::failure(error);
        case attempt::unreachable: break;
        }
    }
    // Stands for whatever made the addresses unreachable; their own error codes aren't kept.
    return outcome::failure(ECONNREFUSED, host + ": no address accepted the connection");
}

result<std::size_t> receive_available(const socket_handle& connection, void* into, std::size_t count)
{
    // 0 bytes is a success and means the peer has closed its side; "nothing yet" comes back as the
    // failure EAGAIN.
    const ssize_t got = ::recv(connection.fd(), into, count, 0);
    if (got < 0)
        return socket_failure<std::size_t>();
    return static_cast<std::size_t>(got);
}

result<std::size_t> unacknowledged_bytes(const socket_handle& connection)
{
    // For TCP, SIOCOUTQ counts the bytes in the send queue, both those not sent yet and those sent
    // but not acknowledged.
    int queued = 0;
    if (::ioctl(connection.fd(), SIOCOUTQ, &queued) != 0)
        return result<std::size_t>::failure(errno != 0 ? errno : EIO);
    return static_cast<std::size_t>(std::max(queued, 0));
}

result<std::string> peer_numeric_address(const socket_handle& connection)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(connection.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return result<std::string>::failure(errno != 0 ? errno : EIO);
    char host[NI_MAXHOST];
    // NI_NUMERICHOST formats the address without a name lookup; the null service leaves the port
    // out.
    const int named = ::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, nullptr, 0,
                                    NI_NUMERICHOST);
    // getnameinfo returns codes of its own rather than errno values, so the failure carries EINVAL
    // and the text for the code.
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
