// The enabled queries commands share, over a table of selections.
#include "browsing/browsing_fixture.h"
#include "commands/enabled_queries.h"

namespace {

using browsing_test::make_file;

// Only the path is set, which is all the queries need to see a folder in the selection.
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
    // This attribute bit alone sets the item apart from an ordinary photo. In the table it turns
    // off the modifiable and images columns, while files, photos and media stay true.
    listed.attributes = 0x1;
    return std::make_shared<te::file_item>(listed);
}

std::shared_ptr<te::file_item> cloud_file()
{
    auto file = make_file("online.jpg");
    // The origin is changed after the item is made, so name and type are those of an ordinary
    // photo. The false answers in its row therefore come from the origin alone.
    file->origin = te::origin_cloud_listing;
    return file;
}

// The rows fill this struct by position, so the order of the fields is the order of the columns in
// the table. A new field has to go into each row at the same place.
struct selection_case {
    const char* name;
    te::item_set set;
    bool files;             // Email, Open with, flags
    bool files_or_folders;  // Rename, Copy to Folder, properties
    bool photos;            // Resize, Print, Convert
    bool modifiable;        // Tag, Rate, Adjust date
    bool images;            // Rotate: pictures rewritten in place
    bool media;             // Convert: photos, videos and audio
};

}  // namespace

TEST(EnabledQueries, SelectionTable)
{
    // Each set is written as folders first, then files. The raw photo shows how close columns
    // differ: it counts as a photo and is modifiable, yet images is false because its pixels are
    // not rewritten in place. One folder beside a file leaves only files_or_folders true.
    const selection_case cases[] = {
        {"empty", {}, false, false, false, false, false, false},
        {"one photo", {{}, {make_file("a.jpg")}}, true, true, true, true, true, true},
        {"photo and video", {{}, {make_file("a.jpg"), make_file("b.mp4")}}, true, true, false, true, false, true},
        {"folder with files", {{make_folder()}, {make_file("a.jpg")}}, false, true, false, false, false, false},
        {"folder alone", {{make_folder()}, {}}, false, true, false, false, false, false},
        {"read-only photo", {{}, {read_only_file()}}, true, true, true, false, false, true},
        {"online listing item", {{}, {cloud_file()}}, false, false, false, false, false, false},
        {"raw photo", {{}, {make_file("a.cr2")}}, true, true, true, true, false, true},
        {"song", {{}, {make_file("a.mp3")}}, true, true, false, true, false, true},
        {"text file", {{}, {make_file("notes.txt")}}, true, true, false, true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(te::enabled_for_files(c.set), c.files) << c.name;
        EXPECT_EQ(te::enabled_for_files_or_folders(c.set), c.files_or_folders) << c.name;
        EXPECT_EQ(te::enabled_for_photos(c.set), c.photos) << c.name;
        EXPECT_EQ(te::enabled_for_modifiable(c.set), c.modifiable) << c.name;
        EXPECT_EQ(te::enabled_for_modifiable_images(c.set), c.images) << c.name;
        EXPECT_EQ(te::enabled_for_media(c.set), c.media) << c.name;
        // The counts answer as the item set's own checks do.
        EXPECT_EQ(te::enabled_for_photos(c.set),
                  !(c.set.folders.empty() && c.set.files.empty()) && c.set.can_process("", te::accept_photos, false)) << c.name;
        // This ties the query to the item set's own verdict, so a rule changed in one of them
        // alone fails here even if the table still matches the other.
        EXPECT_EQ(te::enabled_for_modifiable_images(c.set), c.set.can_modify_images().ok()) << c.name;
    }
}

TEST(EnabledQueries, TheStateQueriesFollowEachNewSelection)
{
    browsing_test::browsing world;
    te::item_set listed;
    listed.folders = {make_folder()};
    listed.files = {make_file("a.jpg")};
    world.state.selection().show(listed, te::search_t{});
    world.state.selection().select(listed.files[0], /*toggle=*/false, /*extend=*/false);
    EXPECT_TRUE(te::enabled_for_photos(world.state));
    // Toggling adds the folder to the photo already selected. The selection becomes the "folder
    // with files" row, so photos turns false and files_or_folders stays true.
    world.state.selection().select(listed.folders[0], /*toggle=*/true, /*extend=*/false);
    EXPECT_FALSE(te::enabled_for_photos(world.state)) << "a folder joined the selection";
    EXPECT_TRUE(te::enabled_for_files_or_folders(world.state));
    world.state.selection().clear();
    EXPECT_FALSE(te::enabled_for_files_or_folders(world.state));
}

TEST(EnabledQueries, FocusQueriesOnEmptyState)
{
    // No list is shown in this state, so there is neither a focused item nor a selection for the
    // queries to find.
    browsing_test::browsing world;
    EXPECT_FALSE(te::enabled_for_focus(world.state));
    EXPECT_FALSE(te::enabled_for_cloud_focus(world.state));
    EXPECT_FALSE(te::enabled_for_folder_view(world.state));
    EXPECT_FALSE(te::enabled_for_files(world.state));
}
