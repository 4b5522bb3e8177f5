// A group's display mode that the user toggles in the grid survives a
// restart: it is saved with the settings and applied to the next run's
// groups.
#include "browsing_fixture.h"

#include "catalogue/item_break.h"
#include "platform/registry.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using browsing_test::browsing;
using browsing_test::make_file;

constexpr std::int32_t today = 154'000;

// Lists two photos in `b` (one group of the photos).
void list_photos(browsing& b)
{
    te::item_set listed;
    listed.files = {make_file("a.jpg"), make_file("b.jpg")};
    b.state.selection().show(listed, te::search_t{});
}

// Clicks the display toggle in the header of `group`.
void click_display_toggle(te::item_break& group)
{
    for (const auto& element : group.elements.elements())
        if (element.icon == te::item_icon::display_toggle && element.click) {
            element.click();
            return;
        }
    ADD_FAILURE() << "the group has no display toggle";
}

TEST(SectionDisplay, AToggledGroupKeepsItsModeAfterARestart)
{
    test_support::temp_folder first_home;
    test_support::scoped_env env;
    env.set("HOME", first_home.path().c_str());
    env.set("XDG_CONFIG_HOME", nullptr);
    std::string saved;
    {
        browsing run;
        list_photos(run);
        ASSERT_EQ(run.state.selection().groups().size(), 1u);
        te::item_break& photos = *run.state.selection().groups().front();
        ASSERT_EQ(photos.display_mode, te::display_thumbnails);
        click_display_toggle(photos);
        ASSERT_EQ(photos.display_mode, te::display_details);

        platform::registry store;
        (void)run.options.save(store, run.context.secrets, today);
        ASSERT_TRUE(store.save());
        saved = test_support::read_file(platform::registry::file_path());
    }

    // The next run reads the file afresh from another home.
    test_support::temp_folder second_home;
    second_home.write(".config/Tessavorin/Tessavorin.conf", saved);
    env.set("HOME", second_home.path().c_str());
    browsing next;
    platform::registry store;
    ASSERT_FALSE(store.created());
    next.options.load(store, next.context.secrets, today);
    list_photos(next);
    ASSERT_EQ(next.state.selection().groups().size(), 1u);
    EXPECT_EQ(next.state.selection().groups().front()->display_mode, te::display_details);
}

}  // namespace
