// ui/file_mime_data.h: files offered to other programs (a drag out of the
// window, the clipboard) in the forms Linux file managers read: the
// standard "text/uri-list" and GNOME's "x-special/gnome-copied-files",
// whose first line says whether the files are copied or cut.
// User-interface thread only (QMimeData).
#pragma once

#include <memory>
#include <string>
#include <vector>

class QMimeData;

namespace ui {

// The MIME form name of the GNOME file list.
inline constexpr char gnome_copied_files[] = "x-special/gnome-copied-files";

// Data holding `paths` (absolute local paths, in order) as file URLs in
// both forms, marked "copy". Empty paths are skipped; with none left the
// data holds no format.
std::unique_ptr<QMimeData> copied_files_data(const std::vector<std::string>& paths);

}  // namespace ui
