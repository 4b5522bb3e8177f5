// The enabled queries commands share, over a table of selections.
#include "browsing/browsing_fixture.h"
#include "commands/enabled_queries.h"

namespace {

using browsing_test::make_file;

std::shared_ptr<te::folder_item> make_folder()
{
    te::listed_folder listed;
    listed.folder = te::folder_path("/pictures/Trip");
    return std::make_shared<te::folder_item>(listed);
}

std::shared_ptr<te::file_item> read_only_file()
{
    te::listed_file listed;
    listed.path = te::file_path(te::folder_path("/pictures"), "locked.jpg");
    listed.attributes = 0x1;
    return std::make_shared<te::file_item>(listed);
}

std::shared_ptr<te::file_item> cloud_file()
{
    auto file = make_file("online.jpg");
    file->origin = te::origin_cloud_listing;
    return file;
}

struct selection_case {
    const char* name;
    te::item_set set;
    bool files;             // Email, Open with, flags
    bool files_or_folders;  // Rename, Copy to Folder, properties
    bool photos;            // Resize, Print, Convert
    bool modifiable;        // Tag, Rate, Adjust date
};

}  // namespace

TEST(EnabledQueries, SelectionTable)
{
    const selection_case cases[] = {
        {"empty", {}, false, false, false, false},
        {"one photo", {{}, {make_file("a.jpg")}}, true, true, true, true},
        {"photo and video", {{}, {make_file("a.jpg"), make_file("b.mp4")}}, true, true, false, true},
        {"folder with files", {{make_folder()}, {make_file("a.jpg")}}, false, true, false, false},
        {"folder alone", {{make_folder()}, {}}, false, true, false, false},
        {"read-only photo", {{}, {read_only_file()}}, true, true, true, false},
        {"online listing item", {{}, {cloud_file()}}, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(te::enabled_for_files(c.set), c.files) << c.name;
        EXPECT_EQ(te::enabled_for_files_or_folders(c.set), c.files_or_folders) << c.name;
        EXPECT_EQ(te::enabled_for_photos(c.set), c.photos) << c.name;
        EXPECT_EQ(te::enabled_for_modifiable(c.set), c.modifiable) << c.name;
    }
}

TEST(EnabledQueries, FocusQueriesOnEmptyState)
{
    browsing_test::browsing world;
    EXPECT_FALSE(te::enabled_for_focus(world.state));
    EXPECT_FALSE(te::enabled_for_cloud_focus(world.state));
    EXPECT_FALSE(te::enabled_for_folder_view(world.state));
    EXPECT_FALSE(te::enabled_for_files(world.state));
}
