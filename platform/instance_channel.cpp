// platform/instance_channel.cpp: the local socket between two starts of the
// program.
#include "platform/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view header = "TSV-OPEN 1\n";
constexpr char socket_name[] = "tessavorin-instance";
constexpr int read_limit_ms = 1000;

// `path` as a socket address; false when it does not fit.
bool address_of(const std::string& path, sockaddr_un& out)
{
    out = {};
    out.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof out.sun_path)
        return false;
    std::memcpy(out.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Writes all of `bytes`; false on any failure.
bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t wrote = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

// Reads from `fd` until the peer closes, at most `limit` bytes, within
// read_limit_ms; nullopt when it sends more, or does not finish in time.
std::optional<std::string> read_until_closed(int fd, std::size_t limit)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(read_limit_ms);
    std::string bytes;
    char buffer[1024];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        pollfd ready{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0)
            return std::nullopt;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        if (bytes.size() + static_cast<std::size_t>(got) > limit)
            return std::nullopt;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// A connected socket to `address`; none when nobody listens there.
file_handle connect_to(const sockaddr_un& address)
{
    file_handle client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!client.is_open())
        return client;
    if (::connect(client.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return file_handle();
    return client;
}

// True when the peer of `fd` runs as this user.
bool peer_is_this_user(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace

std::string instance_socket_path()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return {};
    return std::string(runtime) + "/" + socket_name;
}

std::string encode_instance_message(std::string_view argument)
{
    std::string bytes(header);
    bytes.append(argument);
    return bytes;
}

std::optional<std::string> decode_instance_message(std::string_view bytes)
{
    if (bytes.substr(0, header.size()) != header)
        return std::nullopt;
    bytes.remove_prefix(header.size());
    if (bytes.size() > max_argument_bytes || bytes.find('\0') != std::string_view::npos)
        return std::nullopt;
    return std::string(bytes);
}

instance_channel::instance_channel(std::string path) : m_path(std::move(path)) {}

instance_channel::~instance_channel()
{
    if (m_listener.is_open())
        ::unlink(m_path.c_str());
}

bool instance_channel::hand_over(std::string_view argument) const
{
    sockaddr_un address;
    if (argument.size() > max_argument_bytes || !address_of(m_path, address))
        return false;
    const file_handle client = connect_to(address);
    if (!client.is_open())
        return false;  // nobody listens: a stale file or none
    if (!peer_is_this_user(client.fd()))
        return false;
    return write_all(client.fd(), encode_instance_message(argument));
}

bool instance_channel::listen()
{
    sockaddr_un address;
    if (m_listener.is_open())
        return true;
    if (!address_of(m_path, address))
        return false;
    file_handle server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!server.is_open())
        return false;
    const auto* where = reinterpret_cast<const sockaddr*>(&address);
    const mode_t old_mask = ::umask(077);  // the socket file for this user only
    int bound = ::bind(server.fd(), where, sizeof address);
    if (bound != 0 && errno == EADDRINUSE && !connect_to(address).is_open()) {
        ::unlink(m_path.c_str());  // left by a copy that died
        bound = ::bind(server.fd(), where, sizeof address);
    }
    ::umask(old_mask);
    if (bound != 0 || ::listen(server.fd(), 8) != 0)
        return false;
    m_listener = std::move(server);
    return true;
}

std::optional<std::string> instance_channel::take_message()
{
    if (!m_listener.is_open())
        return std::nullopt;
    // A connection without a message (another start only looking whether
    // this copy listens, a peer of another user) is passed over.
    for (;;) {
        const file_handle peer(::accept4(m_listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!peer.is_open())
            return std::nullopt;  // none waits
        if (!peer_is_this_user(peer.fd()))
            continue;
        const std::optional<std::string> bytes = read_until_closed(peer.fd(), header.size() + max_argument_bytes);
        if (!bytes)
            continue;
        if (std::optional<std::string> argument = decode_instance_message(*bytes))
            return argument;
    }
}

}  // namespace platform
