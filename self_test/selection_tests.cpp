// self_test/selection_tests.cpp: the self-tests of which files a folder
// selector lists, of a typed ".." leading to the parent folder, of the
// browsing state selecting items with the control and shift keys, and of
// sidecar files travelling with their media files.
#include "self_test/test_bodies.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_assembler.h"
#include "catalogue/item_break.h"
#include "catalogue/item_index_state.h"
#include "catalogue/item_set.h"
#include "catalogue/search.h"
#include "foundation/app_context.h"
#include "foundation/fold.h"
#include "foundation/item_selector.h"
#include "foundation/text.h"
#include "media/av_clock.h"
#include "media/av_player.h"
#include "platform/secret_store.h"
#include "self_test/assertions.h"
#include "self_test/fixtures.h"
#include "self_test/test_doubles.h"
#include "shell/media_queues.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"

#include <memory>
#include <string>
#include <vector>

namespace te {
namespace selection_tests {

// Compares the file name without its folder and ignores case, so a file found in a sub folder
// counts as listed.
bool lists_file(const std::vector<listed_file>& files, const char* name)
{
    for (const listed_file& file : files) {
        if (str::icmp(file.path.name().c_str(), name) == 0)
            return true;
    }
    return false;
}

// The last part of a folder's path ("/" for the root).
std::string last_part(const folder_path& folder)
{
    const std::string text = folder.str();
    const std::size_t slash = text.find_last_of('/');
    // A path with no slash, or with the slash at its end, is returned whole, which keeps "/" from
    // becoming empty; "/data/raw" gives "raw".
    return slash == std::string::npos || slash + 1 == text.size() ? text : text.substr(slash + 1);
}

bool has_raw_folder(const std::vector<listed_folder>& folders)
{
    for (const listed_folder& found : folders) {
        if (str::icmp(last_part(found.folder).c_str(), "raw") == 0)
            return true;
    }
    return false;
}

struct listing_row {
    const char* wildcard;
    bool recursive;
    // Whether Screws.CR2 is expected. It lies in a sub folder, so it needs a recursive listing and
    // a wildcard that lets it through; "*.cr2" must match it despite the different case.
    bool screws;
    const char* screws_subject;
    // Cube.png and, in the next field, Test.jpg lie in the folder itself, so the wildcard alone
    // decides about them.
    bool cube;
    bool test;
    // Expected from list_folders, not from the file list: true in the rows that are not recursive,
    // whatever their wildcard, and false in the recursive ones.
    bool raw_folder;
    const char* folder_subject;
};

const listing_row listing_rows[] = {
    {"*.*", true, true, "files from sub folders", true, true, false, "no folders"},
    {"*.*", false, false, "no files from sub folder", true, true, true, "include folders"},
    {"*.png", true, false, "no files from sub folder", true, false, false, "include folders"},
    {"*.cr2", false, false, "no files from sub folder", false, false, true, "include folders"},
    {"*.cr2", true, true, "no files from sub folder", false, false, false, "include folders"},
};

// The player of the browsing state, one for the process.
null_player& test_player()
{
    // Held by a pointer that is not deleted, so the player outlives the view states that tests
    // build on it.
    static null_player* const player = new null_player;
    return *player;
}

// The n-th displayed item, counted across the groups in display order;
// empty past the end.
std::shared_ptr<drawable_item> displayed_item_at(const view_state& state, std::size_t n)
{
    // Takes the size of each passed group off n, so that n becomes an index into the next one:
    // with groups of 2 and 5 items, n = 3 skips the first group and gives items[1] of the second.
    for (const auto& group : state.selection().groups()) {
        if (n < group->items.size())
            return group->items[n];
        n -= group->items.size();
    }
    return nullptr;
}

int listed_count(const item_set& items)
{
    return static_cast<int>(items.folders.size() + items.files.size());
}

}  // namespace selection_tests

using namespace selection_tests;

// Lists the same folder once for each row, with a selector built anew so that no wildcard or
// recursion carries over from the row before.
void test_select_files()
{
    for (const listing_row& row : listing_rows) {
        item_selector selector{test_data_folder()};
        selector.wildcard = str::string_pool::instance().intern_static(row.wildcard);
        selector.recursive = row.recursive;
        const std::vector<listed_file> files = selector.list_files(false);
        should_equal_bool(row.screws, lists_file(files, "Screws.CR2"), row.screws_subject, "Test");
        should_equal_bool(row.cube, lists_file(files, "Cube.png"), "files from sub folders", "Test");
        should_equal_bool(row.test, lists_file(files, "Test.jpg"), "files from sub folders", "Test");
        should_equal_bool(row.raw_folder, has_raw_folder(selector.list_folders(false)), row.folder_subject, "Test");
    }
}

void test_parse_search_input()
{
    search_t current;
    current.selectors.push_back(item_selector{test_data_folder()});
    // ".." has no meaning by itself; it is resolved against the folder selector of the current
    // query. The result must be written as the plain path of the parent folder.
    const search_t parent = current.parse_relative("..");
    should_equal(test_data_folder().parent().str(), parent.text(), "Parent");
}

void test_select_correctly()
{
    app_context context(std::make_unique<platform::null_secret_backend>());
    // The test opens no database, so the event is set by hand before the state is built.
    context.events.database_ready.set();
    item_index_state index(context);
    settings options;
    null_state_strategy shell;
    null_async_strategy async;
    av_clock clock;
    null_media_queues queues;
    // The objects passed in are declared before the state, so they are destroyed after it; keep
    // that order when adding one.
    view_state state(context, options, shell, async, test_player(), clock, queues, index, /*seed=*/1);

    search_t samples;
    samples.selectors.push_back(item_selector{test_data_folder()});
    state.navigation().open(samples, true);
    selection_state& listing = state.selection();
    // Folders and files together. A sample added to or taken from the top of the test data folder
    // changes this number.
    should_equal_int(31, listed_count(listing.items()), "items loaded into state");
    should_equal_int(0, listed_count(listing.selected()), "invalid selection");

    // One click: the place of the item in display order, the keys held, and the size of the whole
    // selection afterwards.
    struct click {
        std::size_t item;
        bool control;
        bool shift;
        int selected;
        const char* subject;
    };
    // The clicks build on one another, so their order matters. A plain click on 6 leaves one item;
    // shift on 3 then selects 3 to 6, four items. After a plain click on 1, control on 8 makes
    // two, and control with shift on 10 adds the range from 8 to 10 and keeps item 1: 1, 8, 9 and
    // 10, again four.
    const click clicks[] = {
        {3, false, false, 1, "invalid selection"},
        {6, false, false, 1, "invalid selection"},
        {3, false, true, 4, "invalid shift selection"},
        {1, false, false, 1, "invalid selection"},
        {8, true, false, 2, "invalid control selection"},
        {10, true, true, 4, "invalid control_and_shift selection"},
        {1, false, false, 1, "invalid selection"},
    };
    for (const click& c : clicks) {
        // The item is looked up in the displayed groups for each click, not kept from an earlier
        // one.
        listing.select(displayed_item_at(state, c.item), c.control, c.shift);
        should_equal_int(c.selected, listed_count(listing.selected()), c.subject);
    }
}

void test_match_sidecars()
{
    app_context context(std::make_unique<platform::null_secret_backend>());
    item_index_state index(context);
    // The item set is filled by hand from the assembler's listing, so the sidecar paths are tested
    // without a view state or a scan.
    const item_assembler listing(index, test_data_folder(), /*show_hidden=*/false);
    item_set items;
    for (const auto& [folder, listed] : listing.folders())
        items.folders.push_back(std::make_shared<folder_item>(listed));
    for (const auto& [path, listed] : listing.files())
        items.files.push_back(std::make_shared<file_item>(listed));

    // Joined into one string so that a single search covers all paths. The comma after each keeps
    // the end of one path and the start of the next from forming a name together.
    std::string paths;
    for (const std::string& path : items.file_paths_with_sidecars())
        paths += path + ',';
    // A null result means not found. The name may stand anywhere in a path, so the folder need not
    // be given.
    const auto contains = [&](const char* name) { return str::find_folded(paths, name).is_null() == false; };
    should_equal_bool(true, contains("Gherkin.xmp"), "included sidecar", "Test");
    should_equal_bool(true, contains("Gherkin.CR2"), "included file", "Test");
}

}  // namespace te
