// tests/render_gl/grid_frame_test.cpp: the thumbnail grid drawn on a real
// OpenGL canvas (llvmpipe under Xvfb, the environment of gl_frame_test.cpp)
// and read back: a new thumbnail of an item, as the hover preview of a
// video gives one, is the picture drawn in its cell at the next frame.
#include "catalogue/file_item.h"
#include "catalogue/item_break.h"
#include "media/jpeg_encoder.h"
#include "render/canvas.h"
#include "render/offscreen_target.h"
#include "views/items_source.h"
#include "views/items_view.h"
#include "views/items_fixtures.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <vector>

namespace grid_frame_test {

constexpr int frame_width = 320;
constexpr int frame_height = 200;

// A JPEG of `w` x `h` pixels of one colour.
pix::image solid_jpeg(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
        pixels[i + 3] = 255;
    }
    pix::jpeg_encoder encoder;
    return pix::image(encoder.encode(w, h, w * 4, pixels.data(), 95));
}

// One group of the given items.
class one_group final : public te::items_source_i {
public:
    std::vector<std::shared_ptr<te::item_break>> list;
    std::span<const std::shared_ptr<te::item_break>> groups() const override { return list; }
    bool has_items() const override { return true; }
    std::shared_ptr<te::drawable_item> focused_item() const override { return nullptr; }
    te::sort_order order() const override { return te::sort_order::standard; }
    bool searching() const override { return false; }
    bool answered() const override { return true; }
};

// Full fades, no animation; counts the repaints asked for.
class still_host final : public te::null_view_host {
public:
    int repaints = 0;
    bool animates() const override { return false; }
    void request_repaint() override { ++repaints; }
};

// True when the pixel at (x, y) is within 24 of (r, g, b) in each channel
// (a JPEG of one colour, drawn scaled).
testing::AssertionResult near_colour(const QImage& frame, int x, int y, int r, int g, int b)
{
    const QRgb p = frame.pixel(x, y);
    if (std::abs(qRed(p) - r) <= 24 && std::abs(qGreen(p) - g) <= 24 && std::abs(qBlue(p) - b) <= 24)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << qRed(p) << ", " << qGreen(p)
                                       << ", " << qBlue(p) << ")";
}

TEST(GlGridFrame, ANewThumbnailIsDrawnAtTheNextFrame)
{
    auto made = render::offscreen_target::make(frame_width, frame_height);
    ASSERT_TRUE(made) << made.text();
    std::unique_ptr<render::offscreen_target> target = std::move(*made);
    render::canvas canvas;  // after the target: its textures go while the context exists
    auto backend = target->make_backend();
    ASSERT_TRUE(backend) << backend.text();
    canvas.create_device(std::move(*backend), /*use_gpu=*/false);
    canvas.resize(frame_width, frame_height);

    // A video whose thumbnail is a red frame.
    auto clip = items_test::item("clip.mp4");
    clip->set_thumbnail(solid_jpeg(160, 90, 230, 20, 20), clip->modified);
    clip->fade.current = clip->thumbnail_fade.current = 255;
    items_test::group_maker groups;
    one_group source;
    source.list.push_back(groups.group({clip}));
    items_test::fixed_metrics metrics;
    te::null_thumbnail_requests thumbnails;
    still_host host;
    te::items_view view(host, source, metrics, thumbnails);
    te::items_view_settings settings;
    settings.item_splitter = 0;  // the whole width for the grid
    view.set_settings(settings);
    view.activate({0, 0, frame_width, frame_height});
    view.items_changed(/*reset_scroll=*/false);

    const auto frame = [&](int number) {
        canvas.begin_paint(number);
        host.repaints = 0;
        view.render(canvas, nullptr);
        canvas.render_frame();
        return target->read_back();
    };
    QImage shown = frame(0);
    for (int n = 1; n < 5 && host.repaints > 0; ++n)
        shown = frame(n);
    const pix::recti cell = clip->place.rounded();
    ASSERT_FALSE(cell.is_empty());
    const int x = (cell.left + cell.right) / 2, y = (cell.top + cell.bottom) / 2;
    ASSERT_TRUE(near_colour(shown, x, y, 230, 20, 20)) << "the first frame: red";

    // The hover preview's next frame arrives: blue, the same size.
    clip->set_thumbnail(solid_jpeg(160, 90, 20, 20, 230), clip->modified);
    EXPECT_TRUE(near_colour(frame(10), x, y, 20, 20, 230)) << "the new frame shows at once";
    clip->set_thumbnail(solid_jpeg(160, 90, 20, 200, 20), clip->modified);
    EXPECT_TRUE(near_colour(frame(11), x, y, 20, 200, 20)) << "and the one after it";
    target->make_current();
}

}  // namespace grid_frame_test
