// ui/data_client.cpp: pasted and dropped files and pictures.
#include "ui/data_client.h"

#include "foundation/folder_path.h"
#include "platform/file_system.h"
#include "platform/file_transfer.h"
#include "ui/file_mime_data.h"
#include "ui/item_data_object.h"
#include "ui/message_popup.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeData>

#include <cerrno>

namespace ui {

namespace {

constexpr int max_names = 99;
constexpr char title[] = "Tessavorin";

// QMimeData gives an empty array for a format that is not offered, so the result is then an empty
// string and callers can compare or parse it without asking hasFormat first.
std::string data_text(const QMimeData& data, const char* format)
{
    return data.data(QString::fromLatin1(format)).toStdString();
}

// Writes `bytes` into the new file `path`; EEXIST when it exists.
platform::io_result write_new(platform::write_fs_i& fs, const std::string& path, const QByteArray& bytes)
{
    std::unique_ptr<platform::write_file_i> file;
    // A failed create returns before the unlink below. With EEXIST the file at `path` was there
    // already and must not be removed here.
    if (platform::io_result created = fs.create_new(path, 0666, file); !created)
        return created;
    platform::io_result done = file->write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The first error is the one kept: sync runs only after a successful write, and the result of
    // close counts only when both went well. The file is closed in either case, and before the
    // unlink.
    if (done)
        done = file->sync();
    const platform::io_result closed = file->close();
    if (done)
        done = closed;
    if (!done)
        (void)fs.unlink(path);  // a torn picture is worse than none
    return done;
}

using saved_name = platform::result<std::string>;

}  // namespace

message_sink message_box_over(const te::app_context& context, QWidget* owner)
{
    // The sink holds `context` by reference and `owner` as a plain pointer, so it keeps neither of
    // them alive.
    return [&context, owner](const std::string& heading, const std::string& text) {
        message_box(context, owner, heading, text);
    };
}

platform::result<std::string> save_picture_as_new(const QImage& picture, const std::string& folder,
                                                  const std::string& base, platform::write_fs_i& fs)
{
    // The PNG is encoded once, in memory, before a file is created. A picture that cannot be
    // encoded therefore leaves the folder untouched, and each name tried gets the same bytes.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "PNG"))
        return saved_name::failure(EINVAL, "paste: the picture cannot be saved as a PNG");
    // `base`, then `base` with 1, 2 … appended.
    for (int n = 0; n < max_names; ++n) {
        const std::string name = (n == 0 ? base : base + std::to_string(n)) + ".png";
        const platform::io_result saved = write_new(fs, te::folder_path(folder).combine(name).str(), png);
        if (saved)
            return name;
        // A taken name, or a failed write on the plain name, moves on to
        // the next name; a failed write on a numbered name ends it.
        if (saved.error != EEXIST && n > 0)
            return saved_name::failure(saved);
    }
    return saved_name::failure(EEXIST, "paste: every name for " + base + ".png is taken");
}

data_client::data_client(const QMimeData& data, message_sink tell) : m_data(data), m_tell(std::move(tell)) {}

int data_client::preferred_drop_effect() const
{
    // Without KDE's mark the text is empty, which differs from "1", and the GNOME list decides.
    if (data_text(m_data, kde_cut_selection) == "1")
        return drop_move;
    if (m_data.hasFormat(QString::fromLatin1(gnome_copied_files)) &&
        str::parse_copied_files(data_text(m_data, gnome_copied_files)).cut)
        return drop_move;
    return drop_copy;
}

str::uri_paths data_client::files() const
{
    // The URI list wins when both formats are offered. The two are not merged, so a file named in
    // both is not counted twice.
    if (m_data.hasFormat(QString::fromLatin1(uri_list)))
        return str::parse_uri_list(data_text(m_data, uri_list));
    return str::parse_copied_files(data_text(m_data, gnome_copied_files)).files;
}

file_summary data_client::summary() const
{
    file_summary out;
    out.drop_effect = preferred_drop_effect();
    const str::uri_paths offered = files();
    out.count = static_cast<int>(offered.paths.size());
    // Has to return before front(), which is undefined on an empty list; `first_path` stays empty
    // and `read_only` false.
    if (out.count == 0)
        return out;
    out.first_path = offered.paths.front();
    const std::uint32_t attributes = platform::folder_attributes(out.first_path);
    // A path that cannot be read has every bit set, so it counts as read-only.
    out.read_only = (attributes & platform::attribute_read_only) != 0;
    return out;
}

int data_client::copy_or_move_files(const std::string& target, int effect, platform::write_fs_i& fs)
{
    // The two effects are not combined as flags: 3, which is copy and move together, gives 0 and
    // nothing is touched.
    if (effect != drop_copy && effect != drop_move)
        return 0;
    const str::uri_paths offered = files();
    // Refused addresses alone do not end the call here, so that the message below can still name
    // them.
    if (offered.paths.empty() && offered.refused.empty())
        return 0;
    const platform::transfer_report result =
        platform::transfer_into(platform::with_sidecars(offered.paths), target, effect == drop_move, fs);
    if (offered.refused.empty() && result.failures.empty())
        return effect;
    std::string text = "Failed to copy files";
    for (const std::string& address : offered.refused)
        text += "\n" + address + " is not a file on this computer.";
    for (const platform::transfer_failure& failure : result.failures)
        text += "\n" + failure.reason;
    m_tell(title, text);
    // The effect is returned after failures too: it tells which operation was run, not that each
    // file arrived.
    return effect;
}

QImage data_client::picture() const
{
    const QByteArray png = m_data.data(QString::fromLatin1(png_format));
    // The PNG payload goes before Qt's own image and is final: if it cannot be decoded, read()
    // gives a null image, imageData() is not tried, and save_picture_as_new turns the null image
    // into EINVAL.
    if (!png.isEmpty()) {
        QBuffer buffer;
        // setData must come before open, since QBuffer ignores it on an open buffer.
        buffer.setData(png);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");  // Qt's allocation limit guards the size
        return reader.read();
    }
    if (m_data.hasImage())
        return qvariant_cast<QImage>(m_data.imageData());
    return {};
}

platform::result<std::string> data_client::paste_picture(const std::string& folder, const std::string& base,
                                                         platform::write_fs_i& fs)
{
    // Asked before picture() is called, because a null image from there could mean either that
    // nothing was offered or that decoding failed. Only the second case should reach the user as a
    // message.
    if (!m_data.hasImage() && !m_data.hasFormat(QString::fromLatin1(png_format)))
        return saved_name::failure(ENODATA, "paste: no picture offered");
    platform::result<std::string> saved = save_picture_as_new(picture(), folder, base, fs);
    if (!saved)
        m_tell(title, "Failed to save image.");
    return saved;
}

}  // namespace ui
