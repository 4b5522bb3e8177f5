// tests/shell/frame_fixtures.h: what the main-window suites build on: a
// scratch home and the window's content over it, with removable volumes
// the test mounts and unmounts by hand.
#pragma once

#include "foundation/app_context.h"
#include "media/audio_output.h"
#include "platform/removable_volumes.h"
#include "platform/secret_store.h"
#include "shell/app_frame.h"
#include "shell/frame_content.h"
#include "shell/settings_values.h"
#include "shell/version_check.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace frame_test {

// Removable volumes the test mounts and unmounts by hand; none at first.
class frame_test_volumes final : public platform::removable_volumes_i {
public:
    std::vector<platform::removable_volume> list() const override { return mounted; }
    std::vector<platform::removable_volume> mounted;
};

// The window's content and what it is built on, over the "data" and
// "cache" folders of `home`: no removable volume, no update service.
struct window_parts {
    explicit window_parts(const test_support::temp_folder& home)
        : content{{context, values, audio, volumes, te::folder_path(home / "data"), te::folder_path(home / "cache")},
                  /*seed=*/7}
    {
    }

    // What a frame over this content is built on.
    te::app_frame::parts frame_parts() { return {context, values, content.run(), content.delegate(), updates}; }

    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings values;
    te::fake_audio_output audio;
    platform::null_removable_volumes volumes;
    te::null_update_service updates;
    te::frame_content content;
};

// A home folder of this test's own (HOME, its settings and run folders),
// its "data" folder made, and the window's content over it; `photos` is
// the folder a suite fills with its files.
class frame_fixture : public testing::Test {
protected:
    frame_fixture()
    {
        env.set("HOME", home.path().c_str());
        env.set("XDG_CONFIG_HOME", (home / "config").c_str());
        env.set("XDG_RUNTIME_DIR", home.path().c_str());
        std::filesystem::create_directory(home / "data");
    }

    test_support::temp_folder home;
    test_support::scoped_env env;
    std::string photos = home / "photos";
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings values;
    te::fake_audio_output audio;
    frame_test_volumes volumes;
    te::null_update_service updates;
    te::frame_content content{{context, values, audio, volumes, te::folder_path(home / "data"),
                               te::folder_path(home / "cache")}, /*seed=*/7};
};

}  // namespace frame_test
