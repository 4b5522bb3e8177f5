// ui/file_mime_data.h: files offered to other programs (a drag out of the
// window, the clipboard) in the forms Linux file managers read: the
// standard "text/uri-list", GNOME's "x-special/gnome-copied-files", whose
// first line says whether the files are copied or cut, and KDE's
// "application/x-kde-cutselection" ("1" for a cut). File URIs carry every
// byte of a path, escaped. User-interface thread only (QMimeData).
#pragma once

#include <memory>
#include <string>
#include <vector>

class QMimeData;

namespace ui {

// The MIME form names of the file lists.
inline constexpr char uri_list[] = "text/uri-list";
inline constexpr char gnome_copied_files[] = "x-special/gnome-copied-files";
inline constexpr char kde_cut_selection[] = "application/x-kde-cutselection";

// Puts `paths` (absolute local paths, in order) into `data` in the three
// forms, marked cut when `cut`. Empty paths are skipped; with none left
// nothing is added.
void add_file_list(QMimeData& data, const std::vector<std::string>& paths, bool cut);

// Data holding `paths` as add_file_list puts them, marked copied.
std::unique_ptr<QMimeData> copied_files_data(const std::vector<std::string>& paths);

}  // namespace ui
