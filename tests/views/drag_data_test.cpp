// tests/views/drag_data_test.cpp: what a drag of the selection out of the
// grid offers other programs: the folders, the files and their sidecars as
// file URLs, in the standard list and GNOME's copied-files form; the
// release posted to the window after a drag; the drop-effect mapping.
#include "ui/file_mime_data.h"

#include "views/desktop_drag.h"
#include "views/view_events.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "metadata/property_key.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

TEST(DragData, OffersFoldersFilesAndSidecarsInBothForms)
{
    // One folder and one photo with a sidecar should give three entries: the folder first, then
    // the photo, then its sidecar.
    te::item_set selection;
    te::listed_folder folder;
    folder.folder = te::folder_path("/home/u/Pictures/Trip");
    selection.folders = {std::make_shared<te::folder_item>(folder)};
    te::listed_file file;
    file.path = te::file_path("/home/u/Pictures/a b#1.jpg");
    auto photo = std::make_shared<te::file_item>(file);
    // The property holds a bare file name; the sidecar's full path comes from the folder of the
    // photo it belongs to.
    photo->properties.set_string(prop::xmp, "a b#1.xmp");
    selection.files = {photo};

    const auto data = ui::copied_files_data(selection.file_paths_with_sidecars());
    ASSERT_TRUE(data->hasUrls());
    const QList<QUrl> urls = data->urls();
    // Stops the test here on a wrong count, before the list is indexed.
    ASSERT_EQ(urls.size(), 3);
    EXPECT_EQ(urls[0].toLocalFile().toStdString(), "/home/u/Pictures/Trip");
    EXPECT_EQ(urls[1].toLocalFile().toStdString(), "/home/u/Pictures/a b#1.jpg");
    EXPECT_EQ(urls[2].toLocalFile().toStdString(), "/home/u/Pictures/a b#1.xmp");

    const QByteArray gnome = data->data(QString::fromLatin1(ui::gnome_copied_files));
    // The first line names the action and each further line holds one URL, with no line break
    // after the last.
    EXPECT_EQ(gnome.toStdString(),
              "copy\nfile:///home/u/Pictures/Trip\nfile:///home/u/Pictures/a%20b%231.jpg\n"
              "file:///home/u/Pictures/a%20b%231.xmp")
        << "names escaped, so a '#' or a blank stays part of the name";
}

TEST(DragData, NothingSelectedOffersNothing)
{
    const auto data = ui::copied_files_data({});
    EXPECT_TRUE(data->formats().isEmpty());
    // Empty paths are skipped, so a list of nothing but blanks sets no format at all, just like an
    // empty list.
    const auto blanks = ui::copied_files_data({"", ""});
    EXPECT_TRUE(blanks->formats().isEmpty());
}

// Counts the left-button releases it receives.
class release_counter final : public QWidget {
public:
    int releases = 0;

protected:
    // The comparison adds 1 for the left button and 0 for any other.
    void mouseReleaseEvent(QMouseEvent* event) override { releases += event->button() == Qt::LeftButton; }
};

TEST(DragData, AfterADragTheSourceGetsItsRelease)
{
    release_counter window;
    // A posted event waits in Qt's queue until events are processed, so the count is still 0 after
    // this call and becomes 1 only after processEvents.
    te::post_button_release(window);
    EXPECT_EQ(window.releases, 0) << "posted, not sent";
    QCoreApplication::processEvents();
    EXPECT_EQ(window.releases, 1);
}

TEST(DragData, EffectsMapOntoQtActionsBothWays)
{
    // Each value goes to Qt's flags and back, including 0 for no effect and combinations of
    // several, and must return unchanged.
    for (const int effects : {0, 1, 2, 3, 4, 7})
        EXPECT_EQ(te::drop_effects_of(te::qt_drop_actions(effects)), effects) << effects;
    // Where a single action is needed, move wins over copy when both are allowed, and no effect
    // becomes IgnoreAction.
    EXPECT_EQ(te::qt_drop_action(te::drop_copy | te::drop_move), Qt::MoveAction);
    EXPECT_EQ(te::qt_drop_action(te::drop_none), Qt::IgnoreAction);
}

}  // namespace
