// commands/picture_handoff_commands.h: the commands that hand pictures to
// the desktop or take one from it: "Burn to Disk", "Print", "Desktop
// Background", "Save current video frame" and "Scan"; and the pieces of
// them that stand on their own. One command a file. User-interface thread
// only, unless a piece says otherwise.
#pragma once

#include "foundation/file_path.h"
#include "foundation/folder_path.h"
#include "media/geometry.h"
#include "metadata/image.h"
#include "platform/scanner.h"

#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPrinter;

namespace te {

class command_i;

std::shared_ptr<command_i> make_burn_command();
std::shared_ptr<command_i> make_print_command();
std::shared_ptr<command_i> make_desktop_background_command();
std::shared_ptr<command_i> make_capture_command();
std::shared_ptr<command_i> make_scan_command();

// Prints the photos `files` on `printer`, one a page, each upright (its
// EXIF orientation applied), scaled to fit the page less a half-inch
// margin on every side and centred. A file that cannot be read leaves its
// page empty. Returns the pages printed; 0 when the printer could not be
// started. Any thread that owns `printer`.
int print_pictures(QPrinter& printer, const std::vector<file_path>& files);

// The size a picture of `picture` pixels is written at as the background
// of a `screen`-sized desktop: fitted (larger or smaller, aspect kept)
// into the screen, or with `maximize` into the square of the screen's
// longer side, so that it covers the screen and overflows it one way.
pix::sizei wallpaper_size(pix::sizei picture, pix::sizei screen, bool maximize);

// The extension (without the dot) of a captured picture of `format`:
// "jpg", "bmp", "png", "tif", "gif", else "x".
const char* capture_extension(pix::format_code format);

// The file a captured frame is first offered as: the focus item's name
// `focus_name` with its extension made that of `format`, in `folder`;
// while that exists, "NAME.1.EXT", "NAME.2.EXT" ... (NAME the focus
// item's name without its extension), the first free one, up to 9999.
file_path capture_suggestion(const folder_path& folder, const std::string& focus_name, pix::format_code format);

// Saves `picture` into `folder` as "Scan.png", else "Scan2.png" ..
// "Scan99.png"; returns the name saved, or nothing when it could not be.
[[nodiscard]] std::optional<std::string> save_scan(const QImage& picture, const std::string& folder);

}  // namespace te
