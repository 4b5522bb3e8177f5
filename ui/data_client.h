// ui/data_client.h: what another program offers when the user pastes or
// drops into the program: files (only local absolute paths are taken;
// other addresses are refused and named), whether they were cut or copied,
// and a picture. Files are copied or moved into a folder without ever
// replacing one (platform/file_transfer.h), every failure told in one
// message; a picture is saved as a PNG under the first free name, created
// exclusively, so nothing is overwritten either. User-interface thread
// only.
#pragma once

#include "foundation/uri_list.h"
#include "platform/result.h"
#include "platform/write_fs.h"

#include <QImage>

#include <functional>
#include <string>

class QMimeData;
class QWidget;

namespace te {
class app_context;
}

namespace ui {

inline constexpr int drop_copy = 1;
inline constexpr int drop_move = 2;

// How a message reaches the user (title, text); the program's message box
// by default, a recorder in tests.
using message_sink = std::function<void(const std::string&, const std::string&)>;
// The program's message box over `owner`, waiting in the loop of `context`
// (which outlives the sink).
message_sink message_box_over(const te::app_context& context, QWidget* owner);

// The file list of a drop feedback.
struct file_summary {
    int count = 0;
    std::string first_path;
    bool read_only = false;  // the first path cannot be written (or read)
    int drop_effect = drop_copy;
};

// Saves `picture` as a PNG in `folder` under `base`.png, else `base`2.png,
// `base`3.png ... up to `base`99.png: each name is created exclusively, so
// a name that exists, or appears meanwhile, is skipped. A write that fails
// on the unnumbered name tries the next name once; a failure on a numbered
// name ends the attempts. Returns the file name saved, or why none was:
// EINVAL for a picture that cannot be made a PNG, EEXIST when every name is
// taken, else the failure of the last write.
platform::result<std::string> save_picture_as_new(const QImage& picture, const std::string& folder,
                                                  const std::string& base,
                                                  platform::write_fs_i& fs = platform::system_write_fs());

class data_client {
public:
    // Reads `data`, which must outlive the client.
    data_client(const QMimeData& data, message_sink tell);

    // drop_move when the files were cut (KDE's mark "1" or GNOME's "cut"),
    // else drop_copy.
    int preferred_drop_effect() const;

    // The local files offered, in order, and the addresses refused.
    str::uri_paths files() const;

    // The count, the first file and whether it is read-only, and the drop
    // effect.
    file_summary summary() const;

    // Copies (drop_copy) or moves (drop_move) the files, each with the
    // sidecars beside it (platform::with_sidecars), into `target` and
    // tells the refused addresses and every failure in one message
    // ("Failed to copy files" then one line each). Returns the effect
    // asked for, 0 for another effect or no files.
    int copy_or_move_files(const std::string& target, int effect,
                           platform::write_fs_i& fs = platform::system_write_fs());

    // Saves the offered picture into `folder` (save_picture_as_new) and
    // returns the file name. A picture that could not be saved fails as
    // save_picture_as_new says, with "Failed to save image." told; when no
    // picture was offered it fails with ENODATA and nothing is told.
    platform::result<std::string> paste_picture(const std::string& folder, const std::string& base,
                                                platform::write_fs_i& fs = platform::system_write_fs());

private:
    QImage picture() const;

    const QMimeData& m_data;
    message_sink m_tell;
};

}  // namespace ui
