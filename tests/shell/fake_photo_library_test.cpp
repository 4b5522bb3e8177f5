// The running window against the photo library the program is tried with
// by hand (tsv-fake-photos, started beside this suite's executable): the
// account signed in at it is listed into the grid, and Desktop Background
// on a listed photo takes that photo's original from the library.
#include "shell/frame_content.h"
#include "shell/run_services.h"
#include "shell/view_state.h"

#include "catalogue/file_item.h"
#include "commands/command.h"
#include "commands/current_image.h"
#include "commands/picture_handoff_commands.h"
#include "media/audio_output.h"
#include "platform/removable_volumes.h"
#include "shell/app_frame.h"
#include "shell/cloud_providers.h"
#include "shell/settings_values.h"
#include "shell/version_check.h"
#include "frame_fixtures.h"
#include "support/event_pump.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

namespace fake_library_test {

// tsv-fake-photos serving `photos`, its services configuration written
// under `config`; it ends when its standard input closes.
class fake_photo_library {
public:
    fake_photo_library(const std::string& config, const std::vector<std::string>& photos)
    {
        const std::string program =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tsv-fake-photos";
        // Made before the fork: the child of a threaded process may only
        // exec.
        std::vector<std::string> argv{program, config};
        argv.insert(argv.end(), photos.begin(), photos.end());
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        int input[2];
        int output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::close(input[1]);
            ::close(output[0]);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        m_output = output[0];
    }

    ~fake_photo_library()
    {
        if (m_input >= 0)
            ::close(m_input);  // the library ends
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
        if (m_output >= 0)
            ::close(m_output);
    }

    // True once the library says it serves (its configuration is written),
    // within half a minute.
    bool serving()
    {
        std::string said;
        while (said.find("serving") == std::string::npos || said.find('\n') == std::string::npos) {
            pollfd ready{m_output, POLLIN, 0};
            if (m_output < 0 || ::poll(&ready, 1, 30'000) != 1)
                return false;
            char buffer[512];
            const ssize_t got = ::read(m_output, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            said.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

private:
    pid_t m_child = -1;
    int m_input = -1;
    int m_output = -1;
};

class FakePhotoLibrary : public frame_test::frame_fixture {
protected:
    FakePhotoLibrary()
    {
        std::filesystem::create_directory(home / "photos");
        std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg", home / "lighthouse.jpg");
        // Any refresh token: the library renews every one.
        values.change_texts([](te::settings::texts& t) {
            t.cloud_accounts[0] = {te::cloud_account_key("gp", "walk-refresh"), "Walk", "gp", "walk-refresh",
                                   "photos", ""};
        });
    }

    ~FakePhotoLibrary() override { content.run().stop(); }

    bool pump_at_most(const std::function<bool()>& done)
    {
        return test_support::pump_until(done, 60'000);
    }

    std::shared_ptr<te::file_item> listed_cloud_item()
    {
        for (const auto& file : content.state().selection().items().files)
            if (file->origin == te::origin_cloud_listing)
                return file;
        return nullptr;
    }
};

TEST_F(FakePhotoLibrary, DesktopBackgroundTakesTheOriginalOfAListedPhoto)
{
    fake_photo_library library(home / "config", {home / "lighthouse.jpg"});
    ASSERT_TRUE(library.serving()) << "tsv-fake-photos is built beside this suite";
    te::app_frame frame({context, values, content.run(), content.delegate(), updates}, home / "photos", false, false);
    content.attach(frame);
    frame.open();
    ASSERT_TRUE(pump_at_most([&] { return content.run().index.cloud_count() == 1; }));
    ASSERT_TRUE(content.state().navigation().navigate(te::search_t::parse("lighthouse")));
    ASSERT_TRUE(pump_at_most([&] { return listed_cloud_item() != nullptr; }));
    content.state().selection().select(listed_cloud_item(), /*toggle=*/false, /*extend=*/false);
    EXPECT_TRUE(te::make_desktop_background_command()->enabled(content.state()));

    std::optional<pix::image> handed;
    te::with_current_image(content.state(), [&handed](pix::image picture) { handed = std::move(picture); });
    ASSERT_TRUE(pump_at_most([&] { return handed.has_value(); }));
    const std::string original = test_support::read_file(home / "lighthouse.jpg");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(handed->bytes().data()), handed->bytes().size()), original);
    frame.close();
}

}  // namespace fake_library_test
