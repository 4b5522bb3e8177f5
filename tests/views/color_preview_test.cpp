// tests/views/color_preview_test.cpp: the editor's colour preview: built at
// view size off the calling thread, the decoded picture reused by later
// steps, only the newest request's result taken whatever order results
// come back in, nothing of a previous picture taken, and nothing posted
// when no colour changes.
#include "views/color_preview.h"

#include "edit_fixtures.h"

#include <gtest/gtest.h>

namespace {

using edit_test::queued_host;

pix::image_edits brightened(double amount)
{
    pix::image_edits e;
    e.brightness = amount;
    return e;
}

// The blue byte of the first pixel of `s`.
int first_blue(const pix::surface& s)
{
    return s.row(0)[0];
}

TEST(ColorPreview, BuiltAtViewSizeAndReusesTheDecodedPicture)
{
    queued_host poster;
    int changes = 0;
    te::color_preview preview(poster, [&] { ++changes; });
    preview.set_picture(edit_test::picture_of(400, 200), {100, 100});
    ASSERT_TRUE(preview.request(brightened(0.5)));
    EXPECT_FALSE(preview.preview().is_valid());  // nothing until the job ran
    poster.run_all();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(preview.preview().width, 100);
    EXPECT_EQ(preview.preview().height, 50);

    // A second step adjusts the copy decoded by the first.
    ASSERT_TRUE(preview.request(brightened(0.6)));
    poster.run_all();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(preview.preview().width, 100);
}

TEST(ColorPreview, OnlyTheNewestResultIsTaken)
{
    queued_host poster;
    int changes = 0;
    te::color_preview preview(poster, [&] { ++changes; });
    preview.set_picture(edit_test::picture_of(64, 64, QColor(100, 100, 100)), {64, 64});
    ASSERT_TRUE(preview.request(brightened(-0.8)));
    ASSERT_TRUE(preview.request(brightened(0.8)));
    ASSERT_EQ(poster.jobs.size(), 2u);
    // The later job finishes first; the earlier one's result comes last.
    auto early = std::move(poster.jobs.front());
    auto late = std::move(poster.jobs.back());
    poster.jobs.clear();
    late();
    early();
    ASSERT_EQ(poster.ui_tasks.size(), 2u);
    poster.run_all();
    EXPECT_EQ(changes, 1);
    EXPECT_GT(first_blue(preview.preview()), 100);  // brightened, not darkened
}

TEST(ColorPreview, ResultOfAPreviousPictureIsDropped)
{
    queued_host poster;
    te::color_preview preview(poster);
    preview.set_picture(edit_test::picture_of(64, 64), {64, 64});
    ASSERT_TRUE(preview.request(brightened(0.5)));
    preview.set_picture(edit_test::picture_of(32, 16), {64, 64});
    poster.run_all();
    EXPECT_FALSE(preview.preview().is_valid());
    ASSERT_TRUE(preview.request(brightened(0.5)));
    poster.run_all();
    EXPECT_EQ(preview.preview().width, 32);
}

TEST(ColorPreview, NoColourChangePostsNothingAndClears)
{
    queued_host poster;
    te::color_preview preview(poster);
    preview.set_picture(edit_test::picture_of(64, 64), {64, 64});
    ASSERT_TRUE(preview.request(brightened(0.5)));
    poster.run_all();
    ASSERT_TRUE(preview.preview().is_valid());
    pix::image_edits crop_only;
    crop_only.quad = pix::quadd::of_size(10, 10);
    EXPECT_FALSE(preview.request(crop_only));
    EXPECT_TRUE(poster.jobs.empty());
    EXPECT_FALSE(preview.preview().is_valid());
}

TEST(ColorPreview, ResultsAfterTheObjectIsGoneAreDropped)
{
    queued_host poster;
    {
        te::color_preview preview(poster);
        preview.set_picture(edit_test::picture_of(64, 64), {64, 64});
        ASSERT_TRUE(preview.request(brightened(0.5)));
    }
    poster.run_all();  // must not touch the destroyed object
    SUCCEED();
}

}  // namespace
