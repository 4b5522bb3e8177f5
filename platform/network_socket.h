// platform/network_socket.h: TCP connections to a named host (IPv4 and
// IPv6) for clients that hold a conversation with a server over them (mail).
// The sockets are non-blocking: every wait is an explicit wait_for_socket
// with its own time-out, so a stalled server never holds the caller longer
// than that. Sends never raise SIGPIPE. A TLS library may run over the
// socket's descriptor (socket_handle::fd) and wait with wait_for_socket.
// Errors are values; a socket_handle belongs to one thread at a time.
#pragma once

#include "platform/loopback_socket.h"
#include "platform/result.h"

#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string>

namespace platform {

enum class socket_direction { readable, writable };
enum class socket_wait { ready, timed_out };

// Waits up to `timeout` until `connection` can be read or written (or has
// an error or a hang-up to report, which the next call then shows). Fails
// only when waiting itself fails (the errno of poll).
[[nodiscard]] result<socket_wait> wait_for_socket(const socket_handle& connection, socket_direction direction,
                                                  std::chrono::milliseconds timeout);

// A non-blocking connection to `host`:`port`, trying each address the name
// resolves to in turn, each for up to `timeout`. Fails with EADDRNOTAVAIL
// when the name is empty or resolves to no address, ETIMEDOUT when an
// address did not answer in time (no later address is tried then),
// ECONNREFUSED when every address refused or could not be reached,
// ECANCELED within about a quarter of a second of `stop` being requested
// (the name's lookup itself is not stopped), and with the errno of poll
// when waiting failed.
[[nodiscard]] result<socket_handle> connect_to_host(const std::string& host, int port,
                                                    std::chrono::milliseconds timeout,
                                                    const std::stop_token& stop = {});

// Sends without waiting: send_some of platform/loopback_socket.h (EAGAIN
// when none can go now: wait_for_socket writable).

// Receives up to `count` bytes into `into` without waiting; 0 when the
// peer has closed its side. Fails with EAGAIN when nothing has arrived
// (wait_for_socket readable), else with the errno of the receive.
[[nodiscard]] result<std::size_t> receive_available(const socket_handle& connection, void* into, std::size_t count);

// The bytes sent on `connection` that the peer has not yet acknowledged
// (still in the system's send queue): what was handed over but has not
// reached the peer. Fails with the errno of the query.
[[nodiscard]] result<std::size_t> unacknowledged_bytes(const socket_handle& connection);

// The peer's address as numbers ("127.0.0.1", "::1").
[[nodiscard]] result<std::string> peer_numeric_address(const socket_handle& connection);

// True when `host` is an IPv4 or IPv6 address written as numbers, not a
// name.
bool is_address_literal(const std::string& host);

}  // namespace platform
