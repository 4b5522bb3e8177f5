// Tests of how the picture save dialog starts for a path.
#include "ui/save_file_dialog.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveFileDialog, FilterAndDefaultExtensionFollowThePath)
{
    struct setup_case {
        const char* path;
        int selected;
        const char* suffix;
    };
    const setup_case cases[] = {
        {"/photos/a.jpg", 0, "jpg"},   {"/photos/a.PNG", 1, "PNG"},      {"/photos/a.png.jpeg", 0, "jpeg"},
        {"/photos/noext", 0, ""},      {"/photos/my file. old", 0, ""}, {"/photos/a.pngx", 0, "pngx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ui::save_dialog_setup setup = ui::setup_save_dialog(te::file_path(c.path));
        ASSERT_EQ(setup.filters.size(), 2u);
        EXPECT_NE(setup.filters[0].find("(*.jpg *.jpe *.jpeg)"), std::string::npos);
        EXPECT_NE(setup.filters[1].find("(*.png)"), std::string::npos);
        EXPECT_EQ(setup.selected, c.selected);
        EXPECT_EQ(setup.default_suffix, c.suffix);
    }
}

}  // namespace
