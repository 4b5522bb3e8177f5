// Tests of the channel between two starts of the program: the first
// listens, a later one hands its argument over; a socket left by a copy
// that died is taken over; bad messages are refused.
#include "platform/instance_channel.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

// The next message that `channel` hears, waiting up to five seconds for a
// connection.
std::optional<std::string> next_message(platform::instance_channel& channel)
{
    pollfd ready{channel.native_handle(), POLLIN, 0};
    if (::poll(&ready, 1, 5000) <= 0)
        return std::nullopt;
    return channel.take_message();
}

TEST(InstanceChannel, ALaterStartHandsItsArgumentToTheFirst)
{
    test_support::temp_folder runtime;
    const std::string path = runtime / "instance";
    platform::instance_channel first(path);
    EXPECT_FALSE(first.hand_over("/x")) << "nobody listens yet";
    ASSERT_TRUE(first.listen());

    for (const std::string argument : {"/photos/a b.jpg", "", "/ünïcode/ordner"}) {
        platform::instance_channel later(path);
        ASSERT_TRUE(later.hand_over(argument));
        EXPECT_EQ(next_message(first), argument);
    }
    EXPECT_EQ(first.take_message(), std::nullopt) << "nothing waits";
}

TEST(InstanceChannel, ASocketLeftByADeadCopyIsTakenOver)
{
    test_support::temp_folder runtime;
    const std::string path = runtime / "instance";
    {
        // A copy that bound the socket and died without removing it.
        const int dead = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(::bind(dead, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(dead);
    }
    platform::instance_channel later(path);
    EXPECT_FALSE(later.hand_over("/x")) << "a stale socket takes nothing";
    ASSERT_TRUE(later.listen());
    platform::instance_channel third(path);
    ASSERT_TRUE(third.hand_over("/y"));
    EXPECT_EQ(next_message(later), "/y");
}

TEST(InstanceChannel, AListeningCopyIsNotReplaced)
{
    test_support::temp_folder runtime;
    const std::string path = runtime / "instance";
    platform::instance_channel first(path);
    ASSERT_TRUE(first.listen());
    platform::instance_channel second(path);
    EXPECT_FALSE(second.listen());
    ASSERT_TRUE(second.hand_over("/z"));
    EXPECT_EQ(next_message(first), "/z");
}

TEST(InstanceChannel, WithoutARuntimeFolderThereIsNoChannel)
{
    platform::instance_channel none("");
    EXPECT_FALSE(none.hand_over("/x"));
    EXPECT_FALSE(none.listen());
    EXPECT_EQ(none.native_handle(), -1);
    platform::instance_channel too_long("/" + std::string(200, 'a'));
    EXPECT_FALSE(too_long.listen());
}

struct message_case {
    const char* name;
    std::string bytes;
    std::optional<std::string> argument;
};

class InstanceMessage : public testing::TestWithParam<message_case> {};

TEST_P(InstanceMessage, IsReadOrRefused)
{
    EXPECT_EQ(platform::decode_instance_message(GetParam().bytes), GetParam().argument);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, InstanceMessage,
    testing::Values(message_case{"Path", platform::encode_instance_message("/a/b.jpg"), "/a/b.jpg"},
                    message_case{"Empty", platform::encode_instance_message(""), ""},
                    message_case{"NoHeader", "/a/b.jpg", std::nullopt},
                    message_case{"OtherVersion", "TSV-OPEN 2\n/a", std::nullopt},
                    message_case{"NulInside", platform::encode_instance_message(std::string("/a\0b", 4)), std::nullopt},
                    message_case{"Longest", platform::encode_instance_message(std::string(platform::max_argument_bytes, 'a')),
                                 std::string(platform::max_argument_bytes, 'a')},
                    message_case{"TooLong",
                                 platform::encode_instance_message(std::string(platform::max_argument_bytes + 1, 'a')),
                                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
