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

TEST(ColorPreview, BuiltAtViewSizeForEveryStep)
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

    // A second step (which adjusts the copy the first decoded) keeps the size.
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
    // Two requests whose jobs both ran; the later result is applied first
    // and the earlier one, arriving last, is dropped.
    ASSERT_TRUE(preview.request(brightened(-0.8)));
    ASSERT_EQ(poster.jobs.size(), 1u);
    poster.jobs.front()();
    poster.jobs.clear();
    ASSERT_TRUE(preview.request(brightened(0.8)));
    poster.jobs.front()();
    poster.jobs.clear();
    ASSERT_EQ(poster.ui_tasks.size(), 2u);
    std::swap(poster.ui_tasks.front(), poster.ui_tasks.back());
    poster.run_all();
    EXPECT_EQ(changes, 1);
    EXPECT_GT(first_blue(preview.preview()), 100);  // brightened, not darkened

    // Jobs overtaken before they started do no work and post nothing.
    for (const double amount : {-0.5, -0.4, 0.3})
        ASSERT_TRUE(preview.request(brightened(amount)));
    ASSERT_EQ(poster.jobs.size(), 3u);
    while (!poster.jobs.empty()) {
        poster.jobs.front()();
        poster.jobs.pop_front();
    }
    EXPECT_EQ(poster.ui_tasks.size(), 1u);
    poster.run_all();
    EXPECT_EQ(changes, 2);
    EXPECT_GT(first_blue(preview.preview()), 100);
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
    int changes = 0;
    {
        te::color_preview preview(poster, [&] { ++changes; });
        preview.set_picture(edit_test::picture_of(64, 64), {64, 64});
        ASSERT_TRUE(preview.request(brightened(0.5)));
    }
    poster.run_all();  // must not touch the destroyed object
    EXPECT_EQ(changes, 0) << "no change is reported for a preview that is gone";
}

}  // namespace
