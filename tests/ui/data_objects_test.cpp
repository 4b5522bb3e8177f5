// tests/ui/data_objects_test.cpp: the clipboard and drag-and-drop data of
// the program, on temporary folders: what a copy, a cut and a picture
// offer, and what pasting files and pictures does (numbered names, nothing
// replaced, refused addresses and self-moves told).
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "foundation/uri_list.h"
#include "platform/faulty_write_fs.h"
#include "support/temp_folder.h"
#include "ui/data_client.h"
#include "ui/file_mime_data.h"
#include "ui/item_data_object.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <sys/stat.h>

#include <cerrno>

namespace {

using test_support::read_file;
using test_support::temp_folder;

// Builds clipboard and drag data, then reads it back as a receiving program would or pastes it
// into temporary folders. item_data_object and add_file_list make the offer; data_client reads any
// QMimeData and carries out the copy, move or picture paste. What the user would be told is
// collected here: the sink holds a pointer to this object, which must therefore outlive each
// client that uses it. Tests check the collected messages to tell a silent refusal from a reported
// one.
struct told {
    std::vector<std::string> messages;
    ui::message_sink sink()
    {
        return [this](const std::string& title, const std::string& text) { messages.push_back(title + ": " + text); };
    }
};

std::string text_of(const QMimeData& data, const char* format)
{
    return data.data(QString::fromLatin1(format)).toStdString();
}

// Gives one folder and one photo whose sidecar is recorded by bare name, without a folder. Nothing
// is created on disk, so the tests with "/p" check only how paths are put together.
te::item_set photo_with_sidecar(const std::string& folder)
{
    te::item_set set;
    te::listed_folder trip;
    trip.folder = te::folder_path(folder + "/Trip");
    set.folders = {std::make_shared<te::folder_item>(trip)};
    te::listed_file file;
    file.path = te::file_path(folder + "/IMG_1.CR2");
    auto photo = std::make_shared<te::file_item>(file);
    photo->properties.set_string(prop::xmp, "IMG_1.xmp");
    set.files = {photo};
    return set;
}

QByteArray png_of(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// Wraps the encoded bytes, not the pixels, so the format handed in is the one the data object has
// to deal with.
pix::image encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    te::blob blob;
    blob.assign(bytes.constData(), static_cast<std::uint32_t>(bytes.size()));
    return pix::image(std::move(blob));
}

QImage sample_picture()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    return picture;
}

TEST(DataObjects, CopyOffersTheThreeFileFormatsWithSidecars)
{
    const ui::item_data_object copy(photo_with_sidecar("/p"), /*cut=*/false);
    const QStringList formats = copy.formats();
    EXPECT_TRUE(formats.contains(ui::uri_list));
    EXPECT_TRUE(formats.contains(ui::gnome_copied_files));
    EXPECT_TRUE(formats.contains(ui::kde_cut_selection));
    EXPECT_FALSE(formats.contains(ui::png_format)) << "no picture was offered";
    // Folders come first, then each file followed by its sidecar, which is looked for in the
    // photo's folder. The URI list ends every line with CR LF, while the GNOME text begins with
    // the verb and has no line break at its end.
    EXPECT_EQ(text_of(copy, ui::uri_list), "file:///p/Trip\r\nfile:///p/IMG_1.CR2\r\nfile:///p/IMG_1.xmp\r\n");
    EXPECT_EQ(text_of(copy, ui::gnome_copied_files), "copy\nfile:///p/Trip\nfile:///p/IMG_1.CR2\nfile:///p/IMG_1.xmp");
    EXPECT_EQ(text_of(copy, ui::kde_cut_selection), "0");
    told user;
    EXPECT_EQ(ui::data_client(copy, user.sink()).preferred_drop_effect(), ui::drop_copy);
}

TEST(DataObjects, CutIsMarkedForEveryFileManager)
{
    const ui::item_data_object cut(photo_with_sidecar("/p"), /*cut=*/true);
    EXPECT_EQ(text_of(cut, ui::kde_cut_selection), "1");
    EXPECT_EQ(text_of(cut, ui::gnome_copied_files).substr(0, 4), "cut\n");
    told user;
    EXPECT_EQ(ui::data_client(cut, user.sink()).preferred_drop_effect(), ui::drop_move);

    // With GNOME's format alone, both the effect and the paths must come out of that one text: the
    // first line says cut, the rest are files.
    QMimeData gnome_only;
    gnome_only.setData(ui::gnome_copied_files, "cut\nfile:///p/a.jpg");
    const ui::data_client client(gnome_only, user.sink());
    EXPECT_EQ(client.preferred_drop_effect(), ui::drop_move);
    EXPECT_EQ(client.files().paths, std::vector<std::string>{"/p/a.jpg"}) << "GNOME's list when there is no URI list";
}

TEST(DataObjects, AnEmptySelectionOffersOnlyThePicture)
{
    ui::item_data_object shown(te::item_set{}, /*cut=*/false);
    shown.set_image(encoded(sample_picture(), "JPEG"));
    EXPECT_EQ(shown.formats(), QStringList{ui::png_format});
    const QImage back = QImage::fromData(shown.data(ui::png_format), "PNG");
    EXPECT_EQ(back.size(), QSize(40, 30)) << "a JPEG picture is offered as PNG";

    // An empty picture must not leave a PNG format behind that promises data it cannot give.
    ui::item_data_object nothing(te::item_set{}, /*cut=*/false);
    nothing.set_image(pix::image());
    EXPECT_TRUE(nothing.formats().isEmpty()) << "an incomplete picture offers nothing";
}

TEST(DataObjects, APictureOfAFileIsReadWhenAsked)
{
    temp_folder folder;
    const QByteArray png = png_of(sample_picture());
    const std::string path = folder.write("shown.png", std::string(png.constData(), static_cast<std::size_t>(png.size())));
    ui::item_data_object drag(te::item_set{}, /*cut=*/false);
    // Only the path is handed over here. The format is listed at once, and the picture's bytes are
    // asked for through data().
    drag.offer_picture_of(te::file_path(path));
    EXPECT_TRUE(drag.hasFormat(ui::png_format));
    EXPECT_EQ(QImage::fromData(drag.data(ui::png_format), "PNG").size(), QSize(40, 30));

    // Offering a file that does not exist is no error in itself; it shows only as empty data when
    // the picture is asked for.
    ui::item_data_object missing(te::item_set{}, /*cut=*/false);
    missing.offer_picture_of(te::file_path(folder / "gone.png"));
    EXPECT_TRUE(missing.data(ui::png_format).isEmpty());
}

TEST(DataObjects, PastedPicturesTakeTheFirstFreeName)
{
    temp_folder folder;
    // The files hold a word and not a picture, so an overwritten one would be noticed when read
    // back.
    folder.write("Pasted.png", "taken");
    folder.write("Pasted1.png", "taken");
    QMimeData pasted;
    pasted.setData(ui::png_format, png_of(sample_picture()));
    told user;
    ui::data_client client(pasted, user.sink());
    // "Pasted" and "Pasted1" are taken, so this paste gets "Pasted2"; the next one finds that
    // taken too and gets "Pasted3".
    const auto second = client.paste_picture(folder.path(), "Pasted");
    ASSERT_TRUE(second) << second.text();
    EXPECT_EQ(*second, "Pasted2.png") << "numbers start at 1; a taken one is skipped";
    EXPECT_EQ(read_file(folder / "Pasted.png"), "taken") << "nothing is overwritten";
    EXPECT_EQ(read_file(folder / "Pasted1.png"), "taken");
    EXPECT_EQ(QImage(QString::fromStdString(folder / "Pasted2.png")).size(), QSize(40, 30));
    const auto third = client.paste_picture(folder.path(), "Pasted");
    ASSERT_TRUE(third) << third.text();
    EXPECT_EQ(*third, "Pasted3.png");
    EXPECT_TRUE(user.messages.empty());

    // The disk is full after 10 bytes, so the write fails part way through the picture, not before
    // it starts.
    platform::faulty_write_fs full(platform::write_fault::disk_full, 10);
    EXPECT_EQ(client.paste_picture(folder.path(), "Dropped", full).error().error, ENOSPC);
    EXPECT_EQ(user.messages, std::vector<std::string>{"Tessavorin: Failed to save image."});
    struct stat info;
    EXPECT_NE(::stat((folder / "Dropped.png").c_str(), &info), 0) << "no torn picture is left";
    // The second name is checked as well: a failed write must not be tried again under the next
    // number.
    EXPECT_NE(::stat((folder / "Dropped1.png").c_str(), &info), 0);

    QMimeData text_only;
    text_only.setText("words");
    // ENODATA comes back without a message, so the count stays at the one from the full disk
    // above.
    EXPECT_EQ(ui::data_client(text_only, user.sink()).paste_picture(folder.path(), "Pasted").error().error, ENODATA);
    EXPECT_EQ(user.messages.size(), 1U) << "no picture offered, nothing told";

    // 99 names at most: the plain one and 1 to 98.
    temp_folder crowded;
    crowded.write("b.png", "taken");
    for (int n = 1; n <= 98; ++n)
        crowded.write("b" + std::to_string(n) + ".png", "taken");
    // All 1 + 98 names are taken, so the search gives up with EEXIST and does not go on to "b99".
    EXPECT_EQ(client.paste_picture(crowded.path(), "b").error().error, EEXIST);
    EXPECT_NE(::stat((crowded / "b99.png").c_str(), &info), 0) << "no hundredth name";
}

TEST(DataObjects, PastedFilesAreCopiedOrMovedWithoutReplacing)
{
    temp_folder from, to;
    const std::string a = from.write("a.jpg", "new a");
    const std::string b = from.write("b.jpg", "b");
    // Sets up the name clash: the copy must leave this file as it is and go to "a (2).jpg". Files
    // are numbered from 2 in brackets, unlike pasted pictures, which count from 1.
    to.write("a.jpg", "old a");
    told user;

    const auto copied = ui::copied_files_data({a});
    EXPECT_EQ(ui::data_client(*copied, user.sink()).copy_or_move_files(to.path(), ui::drop_copy), ui::drop_copy);
    EXPECT_EQ(read_file(to / "a.jpg"), "old a");
    EXPECT_EQ(read_file(to / "a (2).jpg"), "new a");
    EXPECT_EQ(read_file(a), "new a");

    QMimeData cut;
    ui::add_file_list(cut, {b}, /*cut=*/true);
    ui::data_client mover(cut, user.sink());
    // The effect is taken from the data's own cut mark, as a paste does it, and the returned
    // effect says what was done.
    EXPECT_EQ(mover.copy_or_move_files(to.path(), mover.preferred_drop_effect()), ui::drop_move);
    EXPECT_EQ(read_file(to / "b.jpg"), "b");
    struct stat info;
    EXPECT_NE(::stat(b.c_str(), &info), 0) << "a move removes the source";
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(mover.copy_or_move_files(to.path(), 0), 0) << "no effect, nothing done";
}

TEST(DataObjects, RefusedAddressesAndSelfMovesAreTold)
{
    temp_folder root;
    root.write("album/inner/a.jpg", "a");
    QMimeData dropped;
    // Three kinds of address: a web page's, a file on another host, and a local folder. Only the
    // last one becomes a path; the other two are kept as refusals to be told later.
    dropped.setData(ui::uri_list, QByteArray::fromStdString("https://example.org/b.jpg\r\nfile://server/c.jpg\r\n" +
                                                            str::file_uri(root / "album") + "\r\n"));
    told user;
    ui::data_client client(dropped, user.sink());
    EXPECT_EQ(client.files().paths, std::vector<std::string>{root / "album"});
    // The destination lies inside the folder to be moved, so the move would put the album into
    // itself. It must be refused before anything is touched, as the file read at the end shows.
    client.copy_or_move_files(root / "album/inner", ui::drop_move);
    // All three refusals are gathered in one message, so the user is not told three times.
    ASSERT_EQ(user.messages.size(), 1U);
    const std::string& message = user.messages[0];
    EXPECT_EQ(message.rfind("Tessavorin: Failed to copy files\n", 0), 0U) << message;
    EXPECT_NE(message.find("https://example.org/b.jpg is not a file on this computer."), std::string::npos);
    EXPECT_NE(message.find("file://server/c.jpg is not a file on this computer."), std::string::npos);
    EXPECT_NE(message.find("album is the destination folder or holds it."), std::string::npos);
    EXPECT_EQ(read_file(root / "album/inner/a.jpg"), "a");
}

TEST(DataObjects, SummaryCountsTheFilesAndReadsTheFirst)
{
    temp_folder folder;
    const std::string a = folder.write("a.jpg", "a");
    QMimeData two;
    // b.jpg is never written: the count is that of the paths offered, 2, while the read-only
    // answer here rests on a.jpg, the first.
    ui::add_file_list(two, {a, folder / "b.jpg"}, /*cut=*/true);
    told user;
    const ui::file_summary got = ui::data_client(two, user.sink()).summary();
    EXPECT_EQ(got.count, 2);
    EXPECT_EQ(got.first_path, a);
    EXPECT_FALSE(got.read_only);
    EXPECT_EQ(got.drop_effect, ui::drop_move);

    QMimeData gone;
    ui::add_file_list(gone, {folder / "gone.jpg"}, /*cut=*/false);
    EXPECT_TRUE(ui::data_client(gone, user.sink()).summary().read_only) << "a path that cannot be read";
    // Data without any file list is a valid input and counts 0 files.
    QMimeData empty;
    EXPECT_EQ(ui::data_client(empty, user.sink()).summary().count, 0);
}

}  // namespace
