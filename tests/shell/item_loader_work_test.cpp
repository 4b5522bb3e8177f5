// The indexing thread running the catalogue's item_loader over the index
// locations of the settings.
#include "shell/item_loader_work.h"

#include "catalogue/async_strategy.h"
#include "catalogue/item_index_state.h"
#include "catalogue/item_loader.h"
#include "catalogue/location_cache.h"
#include "foundation/app_context.h"
#include "platform/removable_volumes.h"
#include "shell/settings_values.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drops database tasks (the cleanup of rows not seen); runs place lookups
// at once over an empty place table.
class no_database_async final : public te::async_strategy {
public:
    explicit no_database_async(const std::string& empty_folder) : m_places(te::folder_path(empty_folder)) {}
    // The task is discarded without being run, so nothing in these tests may wait for its effect.
    void queue_database(std::function<void(te::database&)>) override {}
    // Runs in the caller's thread, so the lookup is finished when this call returns. The ui and
    // async queues below work the same way, which leaves no work pending between a pass and the
    // checks on it.
    void queue_location(std::function<void(te::location_cache&)> task) override { task(m_places); }
    void queue_ui(std::function<void()> task) override { task(); }
    void queue_async(std::function<void()> task) override { task(); }
    // Answers at once with an empty map, so the caller gets its callback although there is no
    // database.
    void load_item_flags(std::function<void(te::item_flag_map)> done) override { done({}); }

private:
    te::location_cache m_places;
};

// Reports one fixed volume, so a location given by volume label resolves to a folder of the test
// and not to whatever is plugged into the machine.
class one_volume final : public platform::removable_volumes_i {
public:
    explicit one_volume(platform::removable_volume volume) : m_volume(std::move(volume)) {}
    std::vector<platform::removable_volume> list() const override { return {m_volume}; }

private:
    platform::removable_volume m_volume;
};

// Holds the index, the loader and the settings that a pass works on. The order of the members
// matters: index is built on context, async on the no_places folder, and loader on index and
// async, so each must come after what it uses, and is destroyed before it.
class ItemLoaderWork : public testing::Test {
protected:
    ItemLoaderWork()
    {
        // The user's own folders stay out of the test.
        using flag_member = std::atomic<bool> te::settings::*;
        // Pointers to members let one loop clear the flags; a flag left on would add that folder's
        // files to what listed() returns.
        for (flag_member flag : {&te::settings::index_pictures, &te::settings::index_video, &te::settings::index_music,
                           &te::settings::index_documents, &te::settings::index_desktop,
                           &te::settings::index_download, &te::settings::index_dropbox,
                           &te::settings::index_skydrive, &te::settings::index_google_drive})
            values.*flag = false;
    }

    // Replaces the whole list: the slots are emptied first, so a shorter list leaves no old path
    // behind. The copy checks no bounds, so the paths must fit into index_paths.
    void set_locations(std::vector<std::string> paths)
    {
        values.change_texts([&](te::settings::texts& t) {
            t.index_paths = {};
            std::copy(paths.begin(), paths.end(), t.index_paths.begin());
        });
    }

    std::vector<std::string> listed() const
    {
        std::vector<std::string> out;
        // Cuts the temporary folder and the slash after it from each path, so every indexed folder
        // has to lie below dir. Sorting makes the result independent of the order of the rows.
        for (const auto& row : index.path_rows())
            out.push_back(te::file_path(row.folder, row.key.name.c_str()).str().substr(dir.path().size() + 1));
        std::sort(out.begin(), out.end());
        return out;
    }

    test_support::temp_folder dir;
    test_support::temp_folder no_places;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    no_database_async async{no_places.path()};
    te::item_loader loader{index, async, 2};
    te::settings values;
};

TEST_F(ItemLoaderWork, EachPassWalksAndScansWhatTheSettingsNameThen)
{
    const std::string photo = test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg");
    dir.write("photos/camera.jpg", photo);
    dir.write("photos/private/kept-out.jpg", photo);
    dir.write("card/dcim/one.jpg", photo);
    dir.write("card/.hidden.jpg", photo);
    dir.write("elsewhere/other.jpg", photo);
    // The "-" excludes a folder within an included one, and blanks before it are accepted. "CARD"
    // is no path but the label of the volume below, which leads to dir/card.
    set_locations({dir / "photos", "  -" + dir / "photos/private", "CARD"});
    const one_volume volumes({dir / "card", "CARD"});
    te::item_loader_work work(loader, values, volumes);
    te::indexing_lock lock(dir / "indexing.lock");

    // std::thread copies its arguments, so the shared objects go in through std::ref and must
    // outlive the join at the end.
    std::thread indexing(te::start_indexing, std::ref(context), std::ref(work), std::ref(lock), 1000);
    context.events.database_ready.set();
    context.events.first_items.set();
    // The index is read only after this wait, when the pass is over. The wait after the next
    // request relies on this one having used up the event.
    context.events.refresh.wait();  // the first pass
    EXPECT_EQ(listed(), (std::vector<std::string>{"card/dcim/one.jpg", "photos/camera.jpg"}));
    EXPECT_TRUE(index.files_to_scan().empty()) << "the pass read every listed file";
    EXPECT_EQ(index.stored_count(), 2u);

    // The user changes the locations and shows hidden files: the next pass
    // follows the settings as they are then.
    set_locations({dir / "elsewhere", "CARD"});
    values.hidden = true;
    // Requested only after both settings have changed, so that the pass sees them together.
    context.events.indexing_request.set();
    context.events.refresh.wait();
    EXPECT_EQ(listed(), (std::vector<std::string>{"card/.hidden.jpg", "card/dcim/one.jpg", "elsewhere/other.jpg"}));
    EXPECT_TRUE(index.files_to_scan().empty());
    // Two from the first pass and two new ones, .hidden.jpg and other.jpg. one.jpg is met again
    // but not stored a second time.
    EXPECT_EQ(index.stored_count(), 4u);

    context.begin_closing();
    context.events.exit.set();
    // The thread must end before work, lock and volumes go out of scope; destroying a std::thread
    // that was not joined would also end the program.
    indexing.join();
}

}  // namespace
