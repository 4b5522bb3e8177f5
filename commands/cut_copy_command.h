// commands/cut_copy_command.h: "Copy" (Ctrl+C) and "Cut" (Ctrl+X): put the
// selected folders and files, each file with its sidecars, on the clipboard
// for a file manager or another program to paste ("text/uri-list", GNOME's
// copied-files list and KDE's cut mark, ui/file_mime_data.h), with the
// focused picture as an image when there is one: a local photo's own
// picture, or, while the focused video is open, the frame at the playback
// position (the files first, the frame beside them once read). Cloud items are refused
// with the reasons of the selection check. User-interface thread; a picture
// not shown yet is decoded on an async worker, and the clipboard is set
// once it is ready.
#pragma once

#include <QImage>

#include <memory>
#include <string>
#include <vector>

class QMimeData;

namespace pix {
class image;
}

namespace te {

class command_i;

// The clipboard data of `paths` (cut or copied) with `picture` when it is
// not null.
std::unique_ptr<QMimeData> clipboard_data(const std::vector<std::string>& paths, bool cut, const QImage& picture);

// `picture` decoded into an image for the clipboard, upright as it is seen
// (its EXIF orientation applied); a null image when it does not decode.
QImage clipboard_picture(const pix::image& picture);

std::shared_ptr<command_i> make_cut_copy_command(bool cut);

}  // namespace te
