// Tests of the channel between two starts of the program: the first
// listens, a later one hands its argument over; a socket left by a copy
// that died is taken over; another user is neither heard nor told
// anything; bad messages are refused.
#include "platform/instance_channel.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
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

// The socket file is for its user alone whatever the umask, also where the
// runtime folder itself is open to others.
TEST(InstanceChannel, TheSocketFileIsForItsUserAloneWhateverTheUmask)
{
    test_support::temp_folder runtime;
    ASSERT_EQ(::chmod(runtime.path().c_str(), 0777), 0);
    const std::string path = runtime / "instance";
    platform::instance_channel first(path);
    const mode_t old_mask = ::umask(0);
    const bool listening = first.listen();
    ::umask(old_mask);
    ASSERT_TRUE(listening);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0077, 0u) << std::oct << (st.st_mode & 07777);
    EXPECT_EQ(::umask(old_mask), old_mask) << "the process's umask is given back";
}

// A folder every user may enter and write, in the system's temporary
// folder; removed with what it holds.
struct shared_folder {
    std::string path;
    shared_folder()
    {
        char name[] = "/tmp/tsv-shared-XXXXXX";
        path = ::mkdtemp(name) ? name : "";
        if (!path.empty())
            ::chmod(path.c_str(), 0777);
    }
    ~shared_folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

constexpr uid_t nobody = 65534;

// Runs `body` in a child process as the user "nobody"; its exit status
// (-1 when it could not run).
template <class Body>
int as_another_user(Body body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

sockaddr_un unix_address(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// Even where the socket file is reachable by others (a runtime folder set
// up wrongly), a copy hears only its own user, and a later start hands its
// argument only to a copy of its own user.
TEST(InstanceChannel, AnotherUserIsNeitherHeardNorToldAnything)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const shared_folder shared;
    ASSERT_FALSE(shared.path.empty());
    const std::string path = shared.path + "/instance";
    {
        platform::instance_channel first(path);
        ASSERT_TRUE(first.listen());
        ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
        const std::string message = platform::encode_instance_message("/from/another/user");
        const sockaddr_un address = unix_address(path);
        const int sent = as_another_user([&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                return 1;
            return ::write(fd, message.data(), message.size()) == static_cast<ssize_t>(message.size()) ? 0 : 2;
        });
        ASSERT_EQ(sent, 0) << "the other user reached the socket";
        EXPECT_EQ(next_message(first), std::nullopt) << "another user's message is passed over";
    }

    // Another user's socket at the path: the argument is not handed to it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t squatter = ::fork();
    if (squatter == 0) {
        ::close(ready[0]);
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(100);
        const sockaddr_un address = unix_address(path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::listen(fd, 1) != 0)
            ::_exit(101);
        (void)!::write(ready[1], "r", 1);
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 3000) <= 0)
            ::_exit(0);  // nobody came
        const int peer = ::accept(fd, nullptr, nullptr);
        char byte = 0;
        pollfd bytes{peer, POLLIN, 0};
        const bool heard = ::poll(&bytes, 1, 2000) > 0 && ::read(peer, &byte, 1) == 1;
        ::_exit(heard ? 1 : 0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the squatter listens";
    ::close(ready[0]);
    platform::instance_channel later(path);
    EXPECT_FALSE(later.hand_over("/secret/argument"));
    int status = 0;
    ASSERT_EQ(::waitpid(squatter, &status, 0), squatter);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's socket heard the argument";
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
