// One element of the media display: made for an item, a picture or the
// visualisation; its scaled decode asked once per wanted size with stale
// results dropped; its full picture loaded only when the layout outgrows
// what it has; drawn through the canvas (recording backend) with its
// shadow, cross-fade and the previous picture released at full opacity.
#include "catalogue/async_strategy.h"
#include "catalogue/cloud_item_info.h"
#include "catalogue/cloud_thumbnail_source.h"
#include "catalogue/file_item.h"
#include "catalogue/item_snapshot.h"
#include "foundation/app_context.h"
#include "media/codecs.h"
#include "media/jpeg_encoder.h"
#include "media/surface_transform.h"
#include "metadata/property_key.h"
#include "render/canvas.h"
#include "render/media_canvas.h"
#include "render/recording_backend.h"
#include "support/oriented_jpeg.h"
#include "support/surface_rgb.h"
#include "support/temp_folder.h"
#include "views/texture_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <vector>

namespace {

using test_support::rgb_of;

// Keeps worker and user-interface tasks until the test runs them.
class staged_async final : public te::async_strategy {
public:
    void queue_database(std::function<void(te::database&)>) override {}
    void queue_location(std::function<void(te::location_cache&)>) override {}
    void queue_ui(std::function<void()> task) override { ui.push_back(std::move(task)); }
    void queue_async(std::function<void()> task) override { workers.push_back(std::move(task)); }
    void load_item_flags(std::function<void(te::item_flag_map)>) override {}

    // Runs the worker task at `index`, then every user-interface task.
    void run_worker(std::size_t index)
    {
        auto task = std::move(workers.at(index));
        workers.erase(workers.begin() + static_cast<std::ptrdiff_t>(index));
        task();
        while (!ui.empty()) {
            auto done = std::move(ui.front());
            ui.pop_front();
            done();
        }
    }

    std::deque<std::function<void()>> workers;
    std::deque<std::function<void()>> ui;
};

// A local file item of `path`.
std::shared_ptr<te::file_item> file_at(const std::string& path)
{
    te::listed_file listed;
    listed.path = te::file_path(path);
    return std::make_shared<te::file_item>(listed);
}

// A JPEG of width x height in one grey level.
te::blob jpeg_bytes(int width, int height, std::uint8_t level)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, level);
    pix::jpeg_encoder encoder;
    return encoder.encode(width, height, width * 4, pixels.data(), 90);
}

// An online service that answers with `rendition` (empty: none) and
// remembers what it was asked for.
class recording_cloud final : public te::cloud_thumbnail_source_i {
public:
    pix::image load(const te::file_snapshot& item, int width, int height) override
    {
        asked.push_back(std::string(item.cloud_id.c_str()) + " " + std::to_string(width) + "x" + std::to_string(height));
        return rendition;
    }

    pix::image rendition;
    std::vector<std::string> asked;
};

// A photo of the cloud listing of account "gp-key" with the id `id`.
std::shared_ptr<te::file_item> cloud_photo(const std::string& id)
{
    te::cloud_item_info info;
    info.account_id = "gp-key";
    info.id = id;
    info.properties.set_string(prop::file_name, "harbour.jpg");
    return std::make_shared<te::file_item>(info);
}

class TextureState : public testing::Test {
protected:
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    staged_async async;
    std::atomic<bool> animate{false};  // places jump, fades start opaque
    recording_cloud cloud;
    te::element_services services{async, context.events, animate, cloud};
};

TEST_F(TextureState, ItemElementStandsForItsDimensionsOrientationAndKind)
{
    te::listed_file listed;
    listed.path = te::file_path(te::folder_path("/pictures"), "a.jpg");
    auto photo = std::make_shared<te::file_item>(listed);
    prop::set set;
    set.set_pair(prop::dimensions, 4000, 3000);
    set.set_int(prop::orientation, 6);
    photo->set_properties(set);

    auto element = te::texture_state::make_for_item(photo, false);
    EXPECT_EQ(element->full_size, (pix::sizei{4000, 3000}));
    EXPECT_EQ(element->orientation, 6);
    EXPECT_TRUE(element->placeholder) << "no thumbnail yet: its kind's placeholder stands in";
    EXPECT_EQ(element->picture.width(), 300u);
    EXPECT_TRUE(element->full_picture);
    EXPECT_TRUE(element->needs_scaled);

    listed.path = te::file_path(te::folder_path("/pictures"), "clip.mp4");
    auto clip = std::make_shared<te::file_item>(listed);
    clip->set_thumbnail(pix::image(jpeg_bytes(64, 36, 90)), clip->modified);
    auto video = te::texture_state::make_for_item(clip, false);
    EXPECT_FALSE(video->placeholder);
    EXPECT_FALSE(video->full_picture) << "videos and sound never load a full picture";
    EXPECT_EQ(video->full_size, (pix::sizei{64, 36})) << "no Dimensions: the picture's size";
}

TEST_F(TextureState, ScaledDecodeIsAskedOncePerSizeAndStaleResultsAreDropped)
{
    auto element = te::texture_state::make_for_picture(pix::image(jpeg_bytes(400, 300, 120)), false);
    element->set_layout_rect(services, {0, 0, 200, 150});
    element->request_scaled_picture(services);
    element->request_scaled_picture(services);
    element->request_scaled_picture(services);
    ASSERT_EQ(async.workers.size(), 1u) << "one decode per wanted size, however many ticks";

    element->set_layout_rect(services, {0, 0, 100, 75});
    element->request_scaled_picture(services);
    ASSERT_EQ(async.workers.size(), 2u) << "a new size asks again";

    async.run_worker(0);  // the 200 x 150 decode arrives late
    EXPECT_FALSE(element->pending.is_valid()) << "a result for a stale size is dropped";
    EXPECT_TRUE(element->needs_scaled);
    element->request_scaled_picture(services);
    EXPECT_EQ(async.workers.size(), 1u) << "the current size is still in flight";

    async.run_worker(0);
    ASSERT_TRUE(element->pending.is_valid());
    EXPECT_LE(element->pending.width, 100);
    EXPECT_FALSE(element->needs_scaled);
    EXPECT_TRUE(context.events.repaint.try_wait());
    element->request_scaled_picture(services);
    EXPECT_TRUE(async.workers.empty());
}

TEST_F(TextureState, FullPictureLoadsOnceUntilTheFileChanges)
{
    test_support::temp_folder folder;
    const std::string path = folder.write("big.jpg", std::string_view(reinterpret_cast<const char*>(
                                                                          jpeg_bytes(1024, 768, 70).data()),
                                                                      jpeg_bytes(1024, 768, 70).size()));
    auto photo = file_at(path);
    photo->set_thumbnail(pix::image(jpeg_bytes(256, 192, 60)), photo->modified);
    auto element = te::texture_state::make_for_item(photo, false);

    element->set_layout_rect(services, {0, 0, 800, 600});
    ASSERT_EQ(async.workers.size(), 1u) << "wider than the 256-pixel thumbnail";
    async.run_worker(0);
    EXPECT_EQ(element->picture.width(), 1024u);
    EXPECT_FALSE(element->placeholder);
    EXPECT_TRUE(context.events.layout.try_wait());

    element->set_layout_rect(services, {0, 0, 900, 675});
    EXPECT_TRUE(async.workers.empty()) << "asked before and the file did not change";

    photo->modified = te::date_t::now().value() + 10'000'000;  // rewritten since
    element->set_layout_rect(services, {0, 0, 901, 676});
    EXPECT_EQ(async.workers.size(), 1u) << "loaded again";
}

// A photo turned on disk (only its orientation tag changed, or its pixels
// moved and Orientation 1 written) is shown by its new orientation once
// reloaded, not by the one its item was listed with.
TEST_F(TextureState, AReloadedPictureTakesTheFilesOwnOrientation)
{
    test_support::temp_folder folder;
    const std::string path = folder.write("phone.jpg", test_support::oriented_jpeg(1024, 768, 3));
    auto photo = file_at(path);
    photo->properties.set_int(prop::orientation, 6);  // as listed before the turn
    photo->set_thumbnail(pix::image(jpeg_bytes(256, 192, 60)), photo->modified);
    auto element = te::texture_state::make_for_item(photo, false);
    EXPECT_EQ(element->orientation, 6);
    element->set_layout_rect(services, {0, 0, 800, 600});
    ASSERT_EQ(async.workers.size(), 1u);
    async.run_worker(0);
    EXPECT_EQ(element->picture.width(), 1024u);
    EXPECT_EQ(element->orientation, 3);
}

TEST_F(TextureState, AFullPictureThatDoesNotLoadLeavesTheElementAlone)
{
    auto photo = file_at("/nowhere/gone.jpg");
    auto element = te::texture_state::make_for_item(photo, false);
    element->set_layout_rect(services, {0, 0, 800, 600});
    ASSERT_EQ(async.workers.size(), 1u);
    async.run_worker(0);
    EXPECT_TRUE(element->placeholder);
    EXPECT_TRUE(element->requested);
    element->set_layout_rect(services, {0, 0, 801, 600});
    EXPECT_TRUE(async.workers.empty()) << "no new load until the item changes";
}

// A photo of an online listing shows its service's rendition, asked for
// at most 1920 x 1080, in place of the thumbnail or placeholder; the
// service is never asked for a local photo's picture, and a rendition that
// does not come leaves the element as it was until the item changes.
TEST_F(TextureState, ACloudPhotoShowsItsServicesRendition)
{
    auto photo = cloud_photo("item-7");
    ASSERT_EQ(photo->origin, te::origin_cloud_listing);
    auto element = te::texture_state::make_for_item(photo, false);
    ASSERT_TRUE(element->placeholder) << "no thumbnail yet";
    element->set_layout_rect(services, {0, 0, 800, 600});
    ASSERT_EQ(async.workers.size(), 1u) << "the rendition is loaded on a worker";
    EXPECT_TRUE(cloud.asked.empty()) << "not on the user-interface thread";
    async.run_worker(0);
    EXPECT_EQ(cloud.asked, (std::vector<std::string>{"item-7 1920x1080"}));
    EXPECT_TRUE(element->placeholder) << "the service sent nothing";
    element->set_layout_rect(services, {0, 0, 801, 600});
    EXPECT_TRUE(async.workers.empty()) << "no new load until the item changes";

    cloud.rendition = pix::image(jpeg_bytes(1600, 1200, 80));
    auto shown = te::texture_state::make_for_item(photo, false);
    shown->set_layout_rect(services, {0, 0, 800, 600});
    ASSERT_EQ(async.workers.size(), 1u);
    async.run_worker(0);
    EXPECT_FALSE(shown->placeholder);
    EXPECT_EQ(shown->picture.width(), 1600u);
    EXPECT_EQ(shown->full_size, (pix::sizei{1600, 1200}));
    EXPECT_TRUE(shown->needs_scaled) << "decoded anew at its laid-out size";
    EXPECT_TRUE(context.events.layout.try_wait());

    test_support::temp_folder folder;
    const te::blob local_bytes = jpeg_bytes(1024, 768, 70);
    auto local = file_at(folder.write("local.jpg", std::string_view(reinterpret_cast<const char*>(local_bytes.data()),
                                                                    local_bytes.size())));
    auto local_element = te::texture_state::make_for_item(local, false);
    local_element->set_layout_rect(services, {0, 0, 800, 600});
    ASSERT_EQ(async.workers.size(), 1u);
    async.run_worker(0);
    EXPECT_EQ(local_element->picture.width(), 1024u) << "read from its file";
    EXPECT_EQ(cloud.asked.size(), 2u) << "the service was not asked for a local photo";
}

// What `element` drew last, as pixels: its picture as stored, each stored
// corner placed on the corner of its place whose texture coordinates are
// that corner; empty when it drew nothing.
test_support::rgb_picture drawn_pixels(const te::texture_state& element)
{
    pix::codecs codecs;
    const pix::surface stored = codecs.image_to_surface(element.picture);
    if (!stored.is_valid() || element.last_drawn.texture.is_empty())
        return {};
    const pix::recti r = element.last_drawn.rect;
    const pix::pointd place[4] = {{0, 0}, {double(r.width()), 0}, {double(r.width()), double(r.height())},
                                  {0, double(r.height())}};
    const double sx = double(stored.width) / element.texture.width();
    const double sy = double(stored.height) / element.texture.height();
    const pix::quadd whole = pix::quadd::of_size(stored.width, stored.height);
    pix::quadd placement;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            if (std::abs(element.last_drawn.corners.p[i].x * sx - whole.p[k].x) < 0.5 &&
                std::abs(element.last_drawn.corners.p[i].y * sy - whole.p[k].y) < 0.5)
                placement.p[k] = place[i];
    return rgb_of(pix::draw_placed(stored, placement, r.width(), r.height()));
}

// The picture `element` drew last is the photo `path` upright, as
// ImageMagick's -auto-orient shows it.
void expect_drawn_as_magick_shows(const te::texture_state& element, const std::string& path)
{
    const test_support::rgb_picture seen = drawn_pixels(element);
    const test_support::rgb_picture expected = test_support::magick_upright(path);
    ASSERT_EQ(seen.width, expected.width);
    ASSERT_EQ(seen.height, expected.height);
    EXPECT_LT(test_support::difference(seen, expected).whole, 4);
}

// Draws on a canvas with a recording backend.
class TextureDrawing : public TextureState {
protected:
    TextureDrawing()
    {
        auto backend = std::make_unique<render::recording_backend>(/*software=*/true);
        recorder = backend.get();
        canvas.create_device(std::move(backend), /*use_gpu=*/true);
        canvas.resize(640, 480);
    }

    render::canvas canvas;
    render::recording_backend* recorder = nullptr;
};

TEST_F(TextureDrawing, DrawsTheTextureWithAShadowAndReleasesThePreviousAtFullFade)
{
    auto element = te::texture_state::make_for_picture(pix::image(jpeg_bytes(80, 60, 100)), false);
    element->placeholder = false;
    element->set_layout_rect(services, {10, 10, 170, 130});
    canvas.begin_paint(0);
    element->render(canvas, /*show_rotated=*/true);
    EXPECT_FALSE(element->texture.is_empty()) << "made from the picture at the laid-out size";
    EXPECT_EQ(canvas.batches().size(), 2u) << "the shadow, then the picture";
    EXPECT_FALSE(element->last_drawn.texture.is_empty());

    element->keep_last_drawn_as_previous();
    element->fade = {128, 255, 365};
    canvas.begin_paint(0);
    element->render(canvas, true);
    EXPECT_FALSE(element->previous.texture.is_empty()) << "still fading out";
    element->fade.current = 255;
    canvas.begin_paint(0);
    element->render(canvas, true);
    EXPECT_TRUE(element->previous.texture.is_empty()) << "released once the new one is opaque";
}

// The large view shows a photo of each of the eight orientations as
// ImageMagick's -auto-orient does, the mirrored ones mirrored: the texture
// corners drawn on the element's place, applied to the stored pixels, give
// the photo as seen.
TEST_F(TextureDrawing, TheLargeViewShowsEachOrientationAsSeen)
{
    test_support::temp_folder folder;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const std::string path = folder.write("photo" + std::to_string(orientation) + ".jpg",
                                              test_support::oriented_jpeg(120, 80, orientation));
        auto photo = file_at(path);
        photo->properties.set_int(prop::orientation, orientation);
        photo->properties.set_pair(prop::dimensions, 120, 80);
        photo->set_thumbnail(pix::image(jpeg_bytes(12, 8, 60)), photo->modified);
        const bool sideways = orientation >= 5;
        auto element = te::texture_state::make_for_item(photo, false);
        element->set_layout_rect(services, {0, 0, sideways ? 80 : 120, sideways ? 120 : 80});
        ASSERT_EQ(async.workers.size(), 1u);
        async.run_worker(0);
        canvas.begin_paint(0);
        element->render(canvas, /*show_rotated=*/true);
        ASSERT_FALSE(element->last_drawn.texture.is_empty());

        const test_support::rgb_picture seen = drawn_pixels(*element);
        const test_support::rgb_picture expected = test_support::magick_upright(path);
        ASSERT_EQ(seen.width, expected.width);
        ASSERT_EQ(seen.height, expected.height);
        const test_support::picture_difference d = test_support::difference(seen, expected);
        EXPECT_LT(d.whole, 4);
        EXPECT_LT(d.edges, 8);
    }
}

// A phone photo and its embedded thumbnail, each with every orientation
// its own directory may give (IFD0 1, 6, 8; IFD1 none, 1, 6): the photo's
// orientation is IFD0's, and the grid's thumbnail (the EXIF one as read,
// and one decoded from the photo, as for a photo without it), the element
// drawn from it (a slide before its photo has loaded) and the large view
// of the loaded photo all show the photo upright, as ImageMagick's
// -auto-orient.
TEST_F(TextureDrawing, ThumbnailSlideAndLargeViewAreUprightWhateverEachDirectorySays)
{
    test_support::temp_folder folder;
    for (const int photo : {1, 6, 8}) {
        for (const int thumbnail : {0, 1, 6}) {
            SCOPED_TRACE(testing::Message() << "IFD0 " << photo << " IFD1 " << thumbnail);
            const std::string path = folder / ("photo" + std::to_string(photo) + std::to_string(thumbnail) + ".jpg");
            ASSERT_TRUE(test_support::write_photo_with_thumbnail(path, 120, 80, photo, thumbnail));
            pix::codecs codecs;
            pix::image grid;
            prop::set properties;
            ASSERT_TRUE(codecs.scan_metadata(te::file_path(path), grid, properties));
            EXPECT_EQ(properties.get_int(prop::orientation, 0), photo);
            // How far a picture is from the photo seen upright at its size
            // (a large number when either is missing).
            const auto off_upright = [&](const test_support::rgb_picture& p) {
                const std::string size = std::to_string(p.width) + "x" + std::to_string(p.height) + "!";
                const double d = test_support::difference(p, test_support::magick_upright(path, {"-resize", size})).whole;
                return d < 0 ? 1e9 : d;
            };

            EXPECT_LT(off_upright(rgb_of(codecs.image_to_surface(grid))), 10) << "grid, from the EXIF thumbnail";
            prop::set decoded_properties;
            const auto decoded = codecs.thumbnail(te::file_path(path), decoded_properties, {60, 60});
            ASSERT_TRUE(decoded.ok()) << decoded.text();
            EXPECT_LT(off_upright(rgb_of(*decoded)), 10) << "grid, decoded from the photo";

            auto item = file_at(path);
            item->set_properties(properties);
            item->set_thumbnail(grid, item->modified);
            const bool sideways = photo >= 5;
            auto element = te::texture_state::make_for_item(item, false);
            element->set_layout_rect(services, {0, 0, sideways ? 80 : 120, sideways ? 120 : 80});
            ASSERT_EQ(async.workers.size(), 1u) << "the photo itself is loaded";
            canvas.begin_paint(0);
            element->render(canvas, /*show_rotated=*/true);
            EXPECT_LT(off_upright(drawn_pixels(*element)), 14) << "slide";

            async.run_worker(0);
            canvas.begin_paint(0);
            element->render(canvas, /*show_rotated=*/true);
            EXPECT_LT(off_upright(drawn_pixels(*element)), 4) << "large view";
        }
    }
}

// A slide of a phone photo (Orientation 6) shows its upright thumbnail
// first; the scaled decode of that thumbnail, asked for on a timer tick,
// may arrive after the photo itself has loaded. It must not stand in for
// the photo: drawn with the photo's turn it would lie on its side.
TEST_F(TextureDrawing, ALateDecodeOfTheThumbnailNeverStandsInForTheLoadedPhoto)
{
    test_support::temp_folder folder;
    const std::string path = folder / "portrait.jpg";
    ASSERT_TRUE(test_support::write_photo_with_thumbnail(path, 120, 80, 6, 0));
    pix::codecs codecs;
    pix::image thumbnail;
    prop::set properties;
    ASSERT_TRUE(codecs.scan_metadata(te::file_path(path), thumbnail, properties));
    auto item = file_at(path);
    item->set_properties(properties);
    item->set_thumbnail(thumbnail, item->modified);

    auto element = te::texture_state::make_for_item(item, false);
    element->set_layout_rect(services, {0, 0, 80, 120});  // posts the photo's load
    element->request_scaled_picture(services);            // and the thumbnail's decode
    ASSERT_EQ(async.workers.size(), 2u);
    async.run_worker(0);  // the photo arrives first
    async.run_worker(0);  // then the thumbnail's decode
    EXPECT_FALSE(element->pending.is_valid()) << "the thumbnail's decode was dropped";
    EXPECT_TRUE(element->wants_scaled_request()) << "the photo's own decode is still to come";

    element->request_scaled_picture(services);
    ASSERT_EQ(async.workers.size(), 1u);
    async.run_worker(0);
    ASSERT_TRUE(element->pending.is_valid());
    canvas.begin_paint(0);
    element->render(canvas, /*show_rotated=*/true);
    expect_drawn_as_magick_shows(*element, path);
}

// A photo turned losslessly on disk (its orientation tag alone rewritten)
// keeps the texture made of its pixels when it is loaded again: it is drawn
// upright by its new orientation at once, with no decode. A photo whose
// pixels changed is decoded anew.
TEST_F(TextureDrawing, ATurnThatKeepsThePixelsKeepsTheTexture)
{
    test_support::temp_folder folder;
    const std::string path = folder.write("phone.jpg", test_support::oriented_jpeg(120, 80, 6));
    auto photo = file_at(path);
    photo->properties.set_int(prop::orientation, 6);
    photo->properties.set_pair(prop::dimensions, 120, 80);
    photo->set_thumbnail(pix::image(jpeg_bytes(12, 8, 60)), photo->modified);
    auto element = te::texture_state::make_for_item(photo, false);
    element->set_layout_rect(services, {0, 0, 80, 120});
    ASSERT_EQ(async.workers.size(), 1u);
    async.run_worker(0);
    canvas.begin_paint(0);
    element->render(canvas, /*show_rotated=*/true);
    const std::shared_ptr<render::gpu_texture> made = element->texture.gpu();
    ASSERT_TRUE(made);

    const auto reload = [&](const std::string& bytes) {
        while (!async.workers.empty())
            async.run_worker(0);  // the decodes asked for meanwhile
        folder.write("phone.jpg", bytes);
        (void)context.events.repaint.try_wait();
        photo->modified = te::date_t::now().value() + 10'000'000;  // rewritten since
        element->request_full_picture(services);
        ASSERT_EQ(async.workers.size(), 1u);
        async.run_worker(0);
    };
    reload(test_support::oriented_jpeg(120, 80, 3));  // a quarter turn clockwise
    EXPECT_EQ(element->orientation, 3);
    EXPECT_EQ(element->texture.gpu(), made) << "the same pixels: nothing decoded again";
    EXPECT_TRUE(context.events.repaint.try_wait());
    element->set_layout_rect(services, {0, 0, 120, 80});
    canvas.begin_paint(0);
    element->render(canvas, /*show_rotated=*/true);
    expect_drawn_as_magick_shows(*element, path);

    reload(test_support::oriented_jpeg(120, 80, 3, /*quality=*/60));  // pixels encoded anew
    EXPECT_TRUE(element->texture.is_empty()) << "other pixels: decoded again";
}

TEST_F(TextureDrawing, AnEmptyPlaceDrawsNothingButStillReleasesThePrevious)
{
    auto element = te::texture_state::make_for_picture(pix::image(jpeg_bytes(80, 60, 100)), false);
    element->previous.texture = canvas.create_texture(pix::image(jpeg_bytes(8, 8, 1)), {8, 8});
    canvas.begin_paint(0);
    element->render(canvas, true);
    EXPECT_TRUE(canvas.batches().empty());
    EXPECT_TRUE(element->previous.texture.is_empty());
}

TEST_F(TextureDrawing, VideoFramesReplaceTheStandInAndAreNeverReplacedByItsDecode)
{
    auto element = te::texture_state::make_for_picture(pix::image(jpeg_bytes(80, 60, 100)), false);
    element->set_layout_rect(services, {0, 0, 160, 120});
    te::video_frame_buffer frame;
    frame.width = 64;
    frame.height = 48;
    frame.stride = 64 * 4;
    ASSERT_TRUE(frame.reserve(frame.stride * frame.height));
    render::media_canvas sink(canvas);

    element->update_video_texture(sink, frame, {64, 48}, services);
    EXPECT_EQ(element->texture.width(), 64);
    EXPECT_EQ(element->full_size, (pix::sizei{64, 48})) << "the video's own shape";
    EXPECT_TRUE(context.events.layout.try_wait());
    EXPECT_FALSE(element->placeholder);

    element->set_layout_rect(services, {0, 0, 320, 240});
    element->request_scaled_picture(services);
    EXPECT_TRUE(async.workers.empty()) << "a paused frame stays when the panel is resized";
}

}  // namespace
