// platform/instance_channel.h: one running copy of the program per user.
// The first copy listens on a local socket in the user's runtime folder
// ($XDG_RUNTIME_DIR, private to the user); a later start connects to it,
// hands over its start argument and ends, and the running copy opens that
// argument in its own window. A socket file left by a copy that died is
// taken over. Only connections of the same user are heard; a message is
// one header line and the argument, at most max_argument_bytes, read
// within a second. One thread at a time.
#pragma once

#include "platform/file_handle.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The longest argument a message carries (a path the system could open).
inline constexpr std::size_t max_argument_bytes = 4096;

// The socket of this user's running copy: "tessavorin-instance" in
// $XDG_RUNTIME_DIR when that is an absolute path; empty (no hand-over, each
// start opens its own window) otherwise.
std::string instance_socket_path();

// The bytes that hand `argument` over: the header line "TSV-OPEN 1" and the
// argument.
std::string encode_instance_message(std::string_view argument);

// The argument in `bytes`; nullopt when the header is wrong, the argument
// holds a NUL byte or is longer than max_argument_bytes.
[[nodiscard]] std::optional<std::string> decode_instance_message(std::string_view bytes);

class instance_channel final {
public:
    // A channel on the socket at `path` (empty: a channel that never hands
    // over and never listens). Opens nothing yet.
    explicit instance_channel(std::string path);
    // Stops listening and removes the socket file it made.
    ~instance_channel();
    instance_channel(const instance_channel&) = delete;
    instance_channel& operator=(const instance_channel&) = delete;

    // Connects to a running copy and hands it `argument`: true when the
    // message went out (the caller ends). False when no copy listens there
    // (no socket, a stale one, a path too long for a socket).
    [[nodiscard]] bool hand_over(std::string_view argument) const;

    // Listens on the path, replacing a stale socket file: false when it
    // cannot (the program runs on without hearing later starts).
    [[nodiscard]] bool listen();

    // The listening descriptor to poll for readability; -1 when not
    // listening.
    int native_handle() const { return m_listener.fd(); }

    // Accepts the waiting connections until one brings a valid message
    // within a second, and returns its argument; nullopt when none (left)
    // does. Connections of other users are closed unread.
    [[nodiscard]] std::optional<std::string> take_message();

private:
    std::string m_path;
    file_handle m_listener;  // the listening socket; none while not listening
};

}  // namespace platform
