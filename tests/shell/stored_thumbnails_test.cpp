// Stored thumbnails for the files the grid asks for: read on the database
// thread from a real database file, given to the items only on the
// user-interface thread, and the files without one handed on to be made
// from their files.
#include "shell/stored_thumbnails.h"

#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "metadata/picture_size.h"
#include "metadata/property_key.h"
#include "platform/file_system.h"
#include "support/oriented_jpeg.h"
#include "support/png_bytes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stored_thumbnails_test {

// Keeps the user-interface tasks until the test runs them.
class held_ui_async final : public te::async_strategy {
public:
    void queue_database(std::function<void(te::database&)>) override {}
    void queue_location(std::function<void(te::location_cache&)>) override {}
    void queue_ui(std::function<void()> task) override { ui_tasks.push_back(std::move(task)); }
    void queue_async(std::function<void()> task) override { task(); }
    void load_item_flags(std::function<void(te::item_flag_map)> done) override { done({}); }

    void run_ui()
    {
        for (auto& task : ui_tasks)
            task();
        ui_tasks.clear();
    }

    std::vector<std::function<void()>> ui_tasks;
};

constexpr std::uint64_t written = 133'000'000'000'000'000;  // a last-write time in 2022 (FILETIME)

pix::image png_picture(std::uint32_t width)
{
    const std::string bytes = test_support::png_bytes(width, 1);
    te::blob blob;
    blob.assign(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
    return pix::image(std::move(blob));
}

std::shared_ptr<te::file_item> photo(const test_support::temp_folder& folder, const char* name, std::uint64_t size)
{
    return std::make_shared<te::file_item>(
        te::listed_file{te::file_path(folder / name), 0, size, te::date_t(written), te::date_t(written)});
}

// A metadata cache opened in a folder of its own, and a folder for the
// photos whose rows it stores.
struct cache_with_photos {
    cache_with_photos() { db.open(te::folder_path(data.path()), te::metadata_cache_name); }

    test_support::temp_folder data;
    test_support::temp_folder photos;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    te::database db{index, context, platform::system_write_fs(), nullptr};
};

TEST(StoredThumbnails, FoundOnesGoToTheirItemsOnTheUiThreadTheOthersAreReturned)
{
    cache_with_photos cache;
    auto& [data, photos, context, index, db] = cache;
    const auto stored = photo(photos, "stored.jpg", 10);
    const auto changed = photo(photos, "changed.jpg", 11);  // stored under another size
    const auto unknown = photo(photos, "unknown.jpg", 12);
    const auto raced = photo(photos, "raced.jpg", 13);  // gets a thumbnail from its file meanwhile
    const auto key = [](const char* name, std::int64_t size) {
        return te::item_row_key{str::string_pool::instance().intern(str::text_range(name)), written, size};
    };
    const te::folder_path folder(photos.path());
    index.update_properties(folder, key("stored.jpg", 10), {}, {}, png_picture(2));
    index.update_properties(folder, key("changed.jpg", 99), {}, {}, png_picture(2));
    index.update_properties(folder, key("raced.jpg", 13), {}, {}, png_picture(2));
    db.flush_writes();

    // As the index gives it: its thumbnail was made after its last write.
    stored->properties.set_date(prop::last_thumbnail_load, te::date_t(written + 10 * te::date_t::ticks_per_second));
    held_ui_async async;
    const std::vector<te::file_snapshot> missing = te::give_stored_thumbnails(
        db, async, {te::snapshot_of(stored), te::snapshot_of(changed), te::snapshot_of(unknown), te::snapshot_of(raced)});
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].item, changed);
    EXPECT_EQ(missing[1].item, unknown);
    EXPECT_FALSE(stored->thumbnail.is_complete()) << "only the user-interface thread writes shown items";
    ASSERT_EQ(async.ui_tasks.size(), 1u);

    raced->set_thumbnail(png_picture(5), raced->modified);
    async.run_ui();
    EXPECT_TRUE(stored->thumbnail.is_complete());
    EXPECT_FALSE(stored->thumbnail_outdated());
    EXPECT_EQ(stored->thumbnail_stamp, written);
    EXPECT_EQ(raced->thumbnail.width(), 5u) << "the thumbnail made from the file stays";

    EXPECT_TRUE(te::give_stored_thumbnails(db, async, {te::snapshot_of(unknown)}).size() == 1);
    EXPECT_TRUE(async.ui_tasks.empty()) << "nothing found, nothing posted";
}

// A camera thumbnail stored as the camera wrote it, shown turned by
// `orientation` (1: as stored), as the indexer stores one.
pix::image camera_thumbnail(int width, int height, int orientation)
{
    const std::string bytes = test_support::oriented_jpeg(width, height, 0);
    te::blob blob;
    blob.assign(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
    return pix::image::shown_as(pix::image(std::move(blob)), orientation);
}

// A stored thumbnail seen on its side beside its photo (earlier versions
// turned some cameras' thumbnails by the wrong Orientation) is made again
// from the file, as a missing one is; one the grid made from the file
// (LastThumbnailLoad), one seen in the photo's shape, one of a square photo
// and one of a video are given as stored.
struct sideways_case {
    const char* name;
    const char* file;
    int photo_width;  // as stored
    int photo_height;
    int orientation;            // the photo's
    int thumbnail_orientation;  // how the stored thumbnail is shown
    bool made_by_the_grid;
    bool made_again;
};

const sideways_case sideways_cases[] = {
    {"LandscapeBesidePortraitPhoto", "camera.jpg", 400, 300, 6, 1, false, true},
    {"LandscapeBesideEightPhoto", "camera.jpg", 400, 300, 8, 1, false, true},
    {"PortraitBesideLandscapePhoto", "camera.jpg", 400, 300, 1, 6, false, true},
    {"TurnedAsThePhoto", "camera.jpg", 400, 300, 6, 6, false, false},
    {"Upright", "camera.jpg", 400, 300, 1, 1, false, false},
    {"MadeByTheGrid", "camera.jpg", 400, 300, 6, 1, true, false},
    {"SquarePhoto", "camera.jpg", 300, 300, 6, 1, false, false},
    {"Video", "clip.mp4", 400, 300, 6, 1, false, false},
};

class SidewaysStoredThumbnail : public testing::TestWithParam<sideways_case> {};

TEST_P(SidewaysStoredThumbnail, IsMadeAgainFromTheFile)
{
    const sideways_case& c = GetParam();
    cache_with_photos cache;
    auto& [data, photos, context, index, db] = cache;
    const auto item = photo(photos, c.file, 10);
    prop::set_picture_size(item->properties, c.photo_width, c.photo_height);
    item->properties.set_int(prop::orientation, c.orientation);
    if (c.made_by_the_grid)
        item->properties.set_date(prop::last_thumbnail_load, te::date_t(written + 10 * te::date_t::ticks_per_second));
    const te::item_row_key key{str::string_pool::instance().intern(str::text_range(c.file)), written, 10};
    const pix::image stored = camera_thumbnail(40, 30, c.thumbnail_orientation);
    ASSERT_TRUE(stored.is_complete());
    index.update_properties(te::folder_path(photos.path()), key, item->properties, {}, stored);
    db.flush_writes();

    held_ui_async async;
    const std::vector<te::file_snapshot> missing = te::give_stored_thumbnails(db, async, {te::snapshot_of(item)});
    async.run_ui();
    EXPECT_EQ(missing.size(), c.made_again ? 1u : 0u);
    EXPECT_EQ(item->thumbnail.is_complete(), !c.made_again) << "a sideways thumbnail is never shown";
}

INSTANTIATE_TEST_SUITE_P(Rows, SidewaysStoredThumbnail, testing::ValuesIn(sideways_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace stored_thumbnails_test
