// tests/views/state_items_actions_test.cpp: the grid's input acting on a real
// browsing state: selection and focus, the next media item, the slideshow,
// the stored grid settings, the zoom inset's photo, and files and pictures
// dropped onto the grid.
#include "shell/state_items_actions.h"

#include "browsing/browsing_fixture.h"
#include "support/temp_folder.h"
#include "views/view_events.h"
#include "views/zoom_inset.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <fstream>
#include <iterator>

namespace {

// Checks the grid's actions on a real browsing state, with two fixtures. The first puts three file
// items straight into the selection and covers selecting, stepping, stored settings, the slideshow
// and zooming. The second navigates to a temporary folder on disk, drops data made from a second
// folder, and then reads the files, the navigation state and the recorded failure messages. In
// both, the actions object is declared last because it is built from the members above it.
class StateItemsActions : public testing::Test {
protected:
    StateItemsActions()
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
    te::state_items_actions m_actions{m_b.state, m_b.options, m_window};
};

TEST_F(StateItemsActions, SelectsFocusesAndStepsThroughMedia)
{
    m_actions.select(m_files[0], false, false);
    EXPECT_EQ(m_actions.focused_item(), m_files[0]);
    ASSERT_EQ(m_actions.selected_items().files.size(), 1u);
    // With toggle set, the video joins the photo in the selection instead of replacing it.
    m_actions.select(m_files[2], /*toggle=*/true, false);
    EXPECT_EQ(m_actions.selected_items().files.size(), 2u);
    // The step from index 0 passes over the text file at index 1 and gives index 2.
    EXPECT_EQ(m_actions.next_item(m_files[0].get(), true), m_files[2]) << "the text file is not media";
    EXPECT_EQ(&m_actions.shown_items(), &m_b.state.selection().items());

    m_actions.select_items({m_files[1]});
    EXPECT_EQ(m_actions.selected_items().files.size(), 1u) << "a group's items replace the selection";
}

TEST_F(StateItemsActions, StoresSettingsAndStopsTheSlideshow)
{
    m_actions.store_items_settings(2, 3300);
    EXPECT_EQ(m_b.options.items_scale.load(), 2);
    EXPECT_EQ(m_b.options.item_splitter.load(), 3300);
    m_b.state.media().start_slideshow();
    // The count has to be above zero before the stop, or the zero checked afterwards would prove
    // nothing.
    for (int tick = 0; tick < 7; ++tick)
        m_b.state.media().count_slideshow_tick();
    m_actions.stop_slideshow();
    EXPECT_FALSE(m_b.state.media().slideshow());
    EXPECT_EQ(m_b.state.media().slideshow_ticks(), 0);
}

TEST_F(StateItemsActions, ZoomsOnlyAShownPhotoAndCountsDrags)
{
    EXPECT_TRUE(m_actions.zoomed_photo().is_photo) << "the photo the new list focused is shown";
    // Toggling a file that is already selected takes it out, which leaves the zoom without a
    // photo.
    m_actions.select(m_files[0], /*toggle=*/true, false);  // no longer selected
    EXPECT_FALSE(m_actions.zoomed_photo().is_photo) << "nothing shown";
    EXPECT_EQ(m_actions.zoom(), &m_b.state.fades().zoom());
    m_actions.set_zooming(true);
    m_actions.set_zoom_point({120, -40});
    EXPECT_TRUE(m_actions.zooming());
    EXPECT_EQ(m_actions.zoom_point(), (pix::pointi{120, -40}));
    m_actions.count_tool_drag(+1);
    EXPECT_EQ(m_actions.tool_drags(), 1);
    m_actions.count_tool_drag(-1);
    EXPECT_EQ(m_actions.tool_drags(), 0);
}

}  // namespace

namespace {

// A browsing state showing the scratch folder `shown`, with drop failures
// recorded instead of shown.
class StateItemsDrops : public testing::Test {
protected:
    // The folder gets a file of its own first, which lets a later test check that drops leave it
    // alone. The check is an EXPECT because GoogleTest's fatal assertions cannot be used in a
    // constructor.
    StateItemsDrops()
    {
        m_shown.write("keep.txt", "x");
        EXPECT_TRUE(m_b.state.navigation().navigate(te::search_t::parse(m_shown.path())));
    }

    // Builds the drop data as local file URLs. The paths need not exist, which the failure case
    // uses. Callers pass the result as a temporary, so it lives only until the end of that
    // statement.
    std::unique_ptr<QMimeData> offer(const std::vector<std::string>& paths) const
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        data->setUrls(urls);
        return data;
    }

    // A file that cannot be opened reads as an empty string, so comparing with text that is not
    // empty also proves that the file exists.
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    browsing_test::browsing m_b;
    test_support::temp_folder m_shown;
    test_support::temp_folder m_source;
    // Collects failures as "title: text". It stands before the actions object, whose callback
    // writes to it.
    std::vector<std::string> m_told;
    QWidget m_window;
    te::state_items_actions m_actions{m_b.state, m_b.options, m_window,
                                     [this](const std::string& title, const std::string& text) {
                                         m_told.push_back(title + ": " + text);
                                     }};
};

TEST_F(StateItemsDrops, FilesAreCopiedOrMovedIntoTheShownFolderWithoutReplacingAny)
{
    EXPECT_TRUE(m_actions.search_names_folders());
    m_shown.write("IMG_1.jpg", "already here");
    const std::string photo = m_source.write("IMG_1.jpg", "dropped");
    // The sidecar is written to disk but left out of the offer below, so it can only arrive
    // because the drop looks for it beside the photo.
    m_source.write("IMG_1.xmp", "sidecar");
    const std::string other = m_source.write("IMG_2.jpg", "second");

    // An empty target means the shown folder. The sidecar has no clash of its own there, yet it
    // must take the photo's number, or the two would no longer share a name.
    EXPECT_EQ(m_actions.drop_files(*offer({photo}), "", te::drop_copy), te::drop_copy);
    EXPECT_EQ(read(m_shown / "IMG_1.jpg"), "already here") << "nothing is overwritten";
    EXPECT_EQ(read(m_shown / "IMG_1 (2).jpg"), "dropped") << "the clash gets a new name";
    EXPECT_EQ(read(m_shown / "IMG_1 (2).xmp"), "sidecar") << "the sidecar beside it goes along, numbered alike";
    EXPECT_EQ(read(photo), "dropped") << "a copy keeps the source";

    const std::string trip = m_shown / "Trip";
    std::filesystem::create_directory(trip);
    // A target path that is not empty takes the place of the shown folder, and the returned action
    // tells the caller that this was a move.
    EXPECT_EQ(m_actions.drop_files(*offer({other}), trip, te::drop_move), te::drop_move);
    EXPECT_EQ(read(trip + "/IMG_2.jpg"), "second") << "into the folder item dropped on";
    EXPECT_FALSE(std::filesystem::exists(other)) << "a move takes the source away";
    // Nothing has been reported up to here, so the single message counted below must come from the
    // missing file.
    EXPECT_TRUE(m_told.empty());

    // The return value is still the copy action when the file is missing; the failure shows only
    // in the message.
    EXPECT_EQ(m_actions.drop_files(*offer({m_source / "gone.jpg"}), "", te::drop_copy), te::drop_copy);
    ASSERT_EQ(m_told.size(), 1u) << "a failure is told";
    EXPECT_NE(m_told[0].find("Failed to copy files"), std::string::npos) << m_told[0];
}

TEST_F(StateItemsDrops, APictureWithoutAFileBecomesANewPngNamedDropped)
{
    // The data holds an image and no URLs, so there is no source name to keep. The uneven size of
    // 5 by 4 would reveal swapped sides in the saved file.
    auto data = std::make_unique<QMimeData>();
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    data->setImageData(image);
    EXPECT_TRUE(m_actions.drop_picture(*data));
    // The same data dropped twice must give two files. The number follows the name directly here,
    // unlike the "(2)" used for clashing file drops.
    EXPECT_TRUE(m_actions.drop_picture(*data));
    EXPECT_EQ(QImage(QString::fromStdString(m_shown / "Dropped.png")).size(), QSize(5, 4));
    EXPECT_EQ(QImage(QString::fromStdString(m_shown / "Dropped1.png")).size(), QSize(5, 4))
        << "the second takes the next free name";
    EXPECT_EQ(m_b.state.navigation().pending_focus_name(), "Dropped1.png") << "focused once listed";
    EXPECT_EQ(read(m_shown / "keep.txt"), "x");
}

TEST_F(StateItemsDrops, AFileDroppedOnTheSidePanelIsShownWithItsFolder)
{
    const std::string elsewhere = m_source.write("far.jpg", "f");
    // The file lies outside the shown folder, so the state moves to the file's own folder and
    // keeps the file's name as the pending focus.
    m_actions.show_dropped_file(*offer({elsewhere}));
    EXPECT_EQ(m_b.state.navigation().search().text(), m_source.path());
    EXPECT_EQ(m_b.state.navigation().pending_focus_name(), "far.jpg");

    te::item_set listed;
    // Neither file is written to disk, so the drop below has to find its item by path in the
    // current list.
    listed.files = {browsing_test::make_file("a.jpg", m_shown.path()), browsing_test::make_file("b.jpg", m_shown.path())};
    m_b.state.selection().show(listed, te::search_t{});
    m_actions.show_dropped_file(*offer({m_shown / "b.jpg"}));
    // Compares pointers: the focus must be the listed item itself, not a new one made for the same
    // path.
    EXPECT_EQ(m_b.state.selection().focus(), listed.files[1]) << "a listed file is selected";
    EXPECT_EQ(m_b.state.selection().selected().files.size(), 1u);
}

TEST_F(StateItemsDrops, ATextSearchNamesNoFolder)
{
    // The fixture starts on a folder, so the test stops if this navigation fails; the check below
    // would otherwise be judging the old search.
    ASSERT_TRUE(m_b.state.navigation().navigate(te::search_t::parse("holiday")));
    EXPECT_FALSE(m_actions.search_names_folders());
}

}  // namespace
