// tests/views/edit_orientation_test.cpp: the editor works on a photo as it
// is seen. A portrait phone photo (stored on its side, EXIF Orientation 6
// or 8) or a mirrored one (2, 4, 5, 7) loads unchanged, upright and the
// right way round, its size shown as seen; the top handle crops what is
// seen at the top, and the saved file, read by ImageMagick with
// -auto-orient, is the bottom of the photo as seen.
#include "views/edit_view.h"

#include "edit_fixtures.h"
#include "support/oriented_jpeg.h"
#include "support/temp_folder.h"
#include "views/edit_save.h"
#include "views/edit_state.h"

#include <gtest/gtest.h>

#include <string>

namespace edit_orientation_test {

using edit_test::edit_view_host;
using edit_test::queued_host;

struct rig {
    edit_view_host host;
    queued_host edit_host;
    te::edit_state state;
    te::edit_view view{host, edit_host, state};
};

class EditOrientation : public testing::TestWithParam<int> {};

TEST_P(EditOrientation, ShowsAndCropsThePhotoAsSeen)
{
    const int orientation = GetParam();
    test_support::temp_folder folder;
    const std::string source = folder.write("phone.jpg", test_support::oriented_jpeg(800, 600, orientation));
    rig r;
    te::edit_item item;
    item.path = te::file_path(source);
    item.kind = 1;
    r.edit_host.item = item;
    r.view.activate({0, 0, 1000, 1000});
    r.view.update_marks();
    ASSERT_TRUE(r.view.photo_loaded());

    const bool sideways = orientation >= 5;
    const int seen_width = sideways ? 600 : 800;
    const int seen_height = sideways ? 800 : 600;
    EXPECT_FALSE(r.view.has_modifications()) << "loading changes nothing";
    EXPECT_EQ(static_cast<int>(r.view.marks().size.x), seen_width) << "the size as seen";
    EXPECT_EQ(static_cast<int>(r.view.marks().size.y), seen_height);
    const pix::recti shown = r.view.marks().selection;
    EXPECT_EQ(shown.right - shown.left < shown.bottom - shown.top, sideways) << "upright";

    // The top edge dragged down to the middle of what is seen.
    const pix::rectd whole = r.view.selection_bounds();
    r.view.drag_crop({whole.x, whole.y + whole.height / 2, whole.width, whole.height / 2}, /*fit_inside=*/true,
                     /*move_inside=*/false);
    EXPECT_TRUE(r.view.has_modifications());
    r.view.update_marks();
    EXPECT_NEAR(r.view.marks().size.x, seen_width, 1);
    EXPECT_NEAR(r.view.marks().size.y, seen_height / 2, 1);

    te::save_request request;
    request.source = te::file_path(source);
    request.destination = te::file_path(folder / "cropped.jpg");
    request.edits = r.state.edits;
    request.has_picture = true;
    request.picture_size = r.view.picture_size();
    request.shown = r.state.shown;
    request.quality = 95;
    ASSERT_TRUE(te::run_save(request).ok());

    const test_support::rgb_picture saved = test_support::magick_upright(folder / "cropped.jpg");
    ASSERT_NEAR(saved.width, seen_width, 1);
    ASSERT_NEAR(saved.height, seen_height / 2, 1);
    const test_support::rgb_picture bottom = test_support::magick_upright(
        source, {"-gravity", "South", "-crop", std::to_string(saved.width) + "x" + std::to_string(saved.height) + "+0+0",
                 "+repage"});
    const test_support::picture_difference d = test_support::difference(saved, bottom);
    EXPECT_LT(d.whole, 4) << "the top as seen was cut";
}

INSTANTIATE_TEST_SUITE_P(TurnedAndMirroredPhotos, EditOrientation, testing::Values(2, 4, 5, 6, 7, 8),
                         [](const auto& info) { return "Orientation" + std::to_string(info.param); });

}  // namespace edit_orientation_test
