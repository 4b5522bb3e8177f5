// The desktop's program registry over a fake set of desktop entries in a
// private XDG_DATA_HOME: the programs that declare a content type, their
// names, the content type of a file name, and a start that hands a file
// with shell characters in its name over as one argument.
#include "platform/application_registry.h"

#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>

namespace application_registry_test {

TEST(ApplicationRegistry, ProgramsOfFakeDesktopEntriesByContentTypeAndTheirStart)
{
    test_support::temp_folder home;
    test_support::temp_folder system;
    test_support::scoped_env env;
    env.set("XDG_DATA_HOME", home.path().c_str());
    // The MIME database stays where the system keeps it.
    env.set("XDG_DATA_DIRS", (system.path() + ":/usr/local/share:/usr/share").c_str());
    const std::string copied = home / "copied.jpg";
    home.write("applications/tsv-fake-viewer.desktop",
               "[Desktop Entry]\nType=Application\nName=Fake Viewer\nExec=/bin/cp %f " + copied +
                   "\nMimeType=image/jpeg;image/png;\nTerminal=false\n");
    home.write("applications/tsv-fake-files.desktop",
               "[Desktop Entry]\nType=Application\nName=Fake Files\nExec=/bin/true %U\n"
               "MimeType=inode/directory;\n");
    // The index the desktop keeps of them (update-desktop-database).
    home.write("applications/mimeinfo.cache", "[MIME Cache]\nimage/jpeg=tsv-fake-viewer.desktop;\n"
                                              "image/png=tsv-fake-viewer.desktop;\n"
                                              "inode/directory=tsv-fake-files.desktop;\n");

    const auto registry = platform::make_desktop_application_registry();
    const std::vector<std::string> viewers = registry->programs_for("image/jpeg");
    ASSERT_NE(std::find(viewers.begin(), viewers.end(), "tsv-fake-viewer.desktop"), viewers.end());
    EXPECT_EQ(std::find(viewers.begin(), viewers.end(), "tsv-fake-files.desktop"), viewers.end());
    const std::vector<std::string> folders = registry->programs_for("inode/directory");
    EXPECT_NE(std::find(folders.begin(), folders.end(), "tsv-fake-files.desktop"), folders.end());
    EXPECT_TRUE(registry->programs_for("application/x-tsv-nothing").empty());
    const std::vector<platform::program_handler> handlers = registry->handlers_for("image/jpeg");
    const auto viewer = std::find_if(handlers.begin(), handlers.end(),
                                     [](const auto& h) { return h.id == "tsv-fake-viewer.desktop"; });
    ASSERT_NE(viewer, handlers.end());
    EXPECT_EQ(viewer->name, "Fake Viewer");
    EXPECT_EQ(registry->launch("tsv-missing.desktop", {}).error, ENOENT);

    // A name a shell would split and expand reaches the program whole.
    const std::string photo = home.write("it's $(touch x) & y.jpg", "jpeg bytes");
    ASSERT_TRUE(registry->launch("tsv-fake-viewer.desktop", {photo}).ok());
    // cp makes the file before it writes it: wait for the whole content.
    const auto copied_whole = [&] {
        std::error_code ec;
        return std::filesystem::file_size(copied, ec) == std::string_view("jpeg bytes").size();
    };
    for (int i = 0; i < 500 && !copied_whole(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(copied));
    EXPECT_EQ(test_support::read_file(copied), "jpeg bytes");
}

TEST(ApplicationRegistry, ContentTypeByNameAlone)
{
    const auto registry = platform::make_desktop_application_registry();
    EXPECT_EQ(registry->content_type_of_name("a.JPG"), "image/jpeg");
    EXPECT_EQ(registry->content_type_of_name("clip.mp4"), "video/mp4");
}

}  // namespace application_registry_test
