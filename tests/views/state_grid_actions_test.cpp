// tests/views/state_grid_actions_test.cpp: the grid's input acting on a real
// browsing state: selection and focus, the next media item, the slideshow,
// the stored grid settings and the zoom inset's photo.
#include "shell/state_grid_actions.h"

#include "browsing/browsing_fixture.h"
#include "views/zoom_inset.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

// Checks the grid's actions on a real browsing state, so that each call is confirmed by reading
// the selection, options or media state behind it. The fixture lists a photo, a text file and a
// video before each test. The actions object is declared last because it is built from the state,
// the options and the window, and so is destroyed before them.
class StateGridActions : public testing::Test {
protected:
    StateGridActions()
    {
        m_files = {browsing_test::make_file("a.jpg"), browsing_test::make_file("b.txt"),
                   browsing_test::make_file("c.mp4")};
        te::item_set listed;
        listed.files = m_files;
        m_b.state.selection().show(listed, te::search_t{});
    }

    browsing_test::browsing m_b;
    std::vector<std::shared_ptr<te::file_item>> m_files;
    QWidget m_window;
    te::state_grid_actions m_actions{m_b.state, m_b.options, m_window};
};

TEST_F(StateGridActions, SelectsFocusesAndStepsThroughMedia)
{
    m_actions.select(m_files[0], false, false);
    EXPECT_EQ(m_actions.focused_item(), m_files[0]);
    ASSERT_EQ(m_actions.selected_items().files.size(), 1u);
    // Toggling adds the video and keeps the photo selected, where a plain select leaves one file.
    m_actions.select(m_files[2], /*toggle=*/true, false);
    EXPECT_EQ(m_actions.selected_items().files.size(), 2u);
    // Starting from index 0, the step passes over b.txt at index 1 and lands on index 2.
    EXPECT_EQ(m_actions.next_item(m_files[0].get(), true), m_files[2]) << "the text file is not media";
    EXPECT_EQ(&m_actions.shown_items(), &m_b.state.selection().items());

    m_actions.select_items({m_files[1]});
    EXPECT_EQ(m_actions.selected_items().files.size(), 1u) << "a group's items replace the selection";
}

TEST_F(StateGridActions, StoresSettingsAndStopsTheSlideshow)
{
    m_actions.store_grid_settings(2, 3300);
    EXPECT_EQ(m_b.options.items_scale.load(), 2);
    EXPECT_EQ(m_b.options.item_splitter.load(), 3300);
    m_b.state.media().start_slideshow();
    // Seven ticks make the count nonzero, so the zero below proves that stopping resets it.
    for (int tick = 0; tick < 7; ++tick)
        m_b.state.media().count_slideshow_tick();
    m_actions.stop_slideshow();
    EXPECT_FALSE(m_b.state.media().slideshow());
    EXPECT_EQ(m_b.state.media().slideshow_ticks(), 0);
}

TEST_F(StateGridActions, ZoomsOnlyAShownPhotoAndCountsDrags)
{
    EXPECT_FALSE(m_actions.zoomed_photo().is_photo) << "nothing shown";
    EXPECT_EQ(m_actions.zoom(), &m_b.state.fades().zoom());
    m_actions.set_zooming(true);
    m_actions.set_zoom_point({120, -40});
    EXPECT_TRUE(m_actions.zooming());
    EXPECT_EQ(m_actions.zoom_point(), (pix::pointi{120, -40}));
    // The argument is a step added to the count: +1 begins a drag and -1 ends it.
    m_actions.count_tool_drag(+1);
    EXPECT_EQ(m_actions.tool_drags(), 1);
    m_actions.count_tool_drag(-1);
    EXPECT_EQ(m_actions.tool_drags(), 0);
}

}  // namespace
