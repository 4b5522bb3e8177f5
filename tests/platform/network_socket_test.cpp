// tests/platform/network_socket_test.cpp: connections to a named host
// against a loopback listener of this test: a conversation both ways, the
// "not now" of a non-blocking socket, and the errors a caller maps to its
// own (no address, nothing listening).
#include "platform/network_socket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace network_socket_test {

TEST(NetworkSocket, ConnectsByNameAndTalksBothWays)
{
    auto listener = platform::listen_on_loopback(0, 1);
    ASSERT_TRUE(listener) << listener.text();
    auto client = platform::connect_to_host("localhost", platform::bound_port(*listener), std::chrono::seconds(10));
    ASSERT_TRUE(client) << client.text();
    auto server = platform::accept_connection(*listener);
    ASSERT_TRUE(server) << server.text();

    char buffer[16];
    const auto nothing = platform::receive_available(*client, buffer, sizeof buffer);
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error().error, EAGAIN) << "a socket with nothing to read says so at once";

    ASSERT_TRUE(platform::send_all(*server, "220 ready\r\n", 11).ok());
    auto ready = platform::wait_for_socket(*client, platform::socket_direction::readable, std::chrono::seconds(10));
    ASSERT_TRUE(ready);
    EXPECT_EQ(*ready, platform::socket_wait::ready);
    const auto got = platform::receive_available(*client, buffer, sizeof buffer);
    ASSERT_TRUE(got) << got.text();
    EXPECT_EQ(std::string(buffer, *got), "220 ready\r\n");

    const auto sent = platform::send_some(*client, "EHLO x\r\n", 8);
    ASSERT_TRUE(sent) << sent.text();
    EXPECT_EQ(*sent, 8u);
    const auto address = platform::peer_numeric_address(*client);
    ASSERT_TRUE(address) << address.text();
    EXPECT_TRUE(*address == "127.0.0.1" || *address == "::1") << *address;

    // Read all the server was sent: a close then ends the connection cleanly.
    char heard[8];
    for (std::size_t read = 0; read < sizeof heard;) {
        const auto part = platform::receive_some(*server, heard + read, sizeof heard - read);
        ASSERT_TRUE(part && *part > 0);
        read += *part;
    }
    server = platform::socket_handle();
    ASSERT_EQ(*platform::wait_for_socket(*client, platform::socket_direction::readable, std::chrono::seconds(10)),
              platform::socket_wait::ready);
    const auto closed = platform::receive_available(*client, buffer, sizeof buffer);
    ASSERT_TRUE(closed) << closed.text();
    EXPECT_EQ(*closed, 0u) << "the peer's close reads as no bytes";
}

TEST(NetworkSocket, ReportsNoAddressAndNoListenerApart)
{
    EXPECT_EQ(platform::connect_to_host("", 25, std::chrono::seconds(10)).error().error, EADDRNOTAVAIL);
    EXPECT_EQ(platform::connect_to_host("no-such-host.invalid", 25, std::chrono::seconds(10)).error().error, EADDRNOTAVAIL);

    // A port that was just free: nothing listens there.
    int port = 0;
    {
        auto listener = platform::listen_on_loopback(0, 1);
        ASSERT_TRUE(listener);
        port = platform::bound_port(*listener);
    }
    EXPECT_EQ(platform::connect_to_host("127.0.0.1", port, std::chrono::seconds(10)).error().error, ECONNREFUSED);

    EXPECT_TRUE(platform::is_address_literal("127.0.0.1"));
    EXPECT_TRUE(platform::is_address_literal("::1"));
    EXPECT_FALSE(platform::is_address_literal("mail.example.org"));
}

}  // namespace network_socket_test
