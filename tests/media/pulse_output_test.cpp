// Integration test of the PulseAudio output: a private sound server with a
// null sink, started by the test in its own runtime folder, plays a short
// clip through the player's three threads. Skips only when no PulseAudio
// server is installed.
#include "media/pulse_audio_output.h"

#include "foundation/app_context.h"
#include "media/av_clock.h"
#include "media/av_player.h"
#include "player_rig.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// The installed server binary, empty when there is none.
std::string pulseaudio_binary()
{
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string path = std::string(dir) + "/pulseaudio";
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

// `pulseaudio -n --daemonize=no` with a null sink and a socket in `folder`;
// stopped and reaped by the destructor.
class private_server {
public:
    private_server(const std::string& binary, const std::string& folder) : m_socket(folder + "/native")
    {
        const std::vector<std::string> argv{
            binary, "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "--log-target=stderr",
            "--log-level=error", "--load=module-null-sink sink_name=tsv_null",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + m_socket};
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        ::setenv("HOME", folder.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        ::setenv("PULSE_RUNTIME_PATH", folder.c_str(), 1);
        ::unsetenv("LD_PRELOAD");
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }

    ~private_server()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }

    // Waits (at most `limit`) until the socket exists; false when the
    // server ended or never made it.
    bool wait_ready(std::chrono::seconds limit) const
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (std::filesystem::exists(m_socket))
                return true;
            int status = 0;
            if (m_pid <= 0 || ::waitpid(m_pid, &status, WNOHANG) == m_pid)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string server() const { return "unix:" + m_socket; }

private:
    std::string m_socket;
    pid_t m_pid = -1;
};

// Waits (at most `limit`) for `done`, looking every 20 ms.
template <typename Pred>
bool wait_for(Pred done, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(PulseOutput, PlaysAClipIntoAPrivateNullSink)
{
    const std::string binary = pulseaudio_binary();
    if (binary.empty())
        GTEST_SKIP() << "no PulseAudio server binary (pulseaudio) is installed";
    test_support::temp_folder folder;
    private_server server(binary, folder.path());
    ASSERT_TRUE(server.wait_ready(std::chrono::seconds(20))) << "the private PulseAudio server did not start";
    test_support::scoped_env env;
    env.set("PULSE_SERVER", server.server().c_str());
    env.set("PULSE_COOKIE", (folder / "cookie").c_str());

    const std::vector<te::audio_device> devices = te::list_audio_devices();
    ASSERT_GE(devices.size(), 2u);
    EXPECT_EQ(devices[0].description, "Default");
    bool listed = false;
    for (const te::audio_device& d : devices)
        listed = listed || d.name == "tsv_null";
    EXPECT_TRUE(listed);

    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::av_clock clock;
    clock.volume = 1000;
    te::pulse_audio_output output;
    te::av_player player(context, clock, {}, output);
    player.select_audio_device("tsv_null");
    te::av_player_threads threads(context, player);
    player.post_command(te::av_player::open_command(player_fixture("clip.mp4"), 0, true, {}));

    // Two halves are filled at the start; the third fill needs the card to
    // have played a whole second.
    EXPECT_TRUE(wait_for([&] { return clock.audio_time >= 2.9; }, std::chrono::seconds(30)))
        << "audio time " << clock.audio_time.load();
    EXPECT_FALSE(clock.hold);
    EXPECT_GT(clock.time(), 0.5);
    EXPECT_FALSE(player.ring().is_stopped());
}

}  // namespace
