// ui/save_file_dialog.h: the save dialog for a picture (JPEG or PNG).
// The dialog itself runs on the user-interface thread with the QApplication
// made; working out its set-up is pure and runs anywhere.
#pragma once

#include "foundation/file_path.h"

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace ui {

// How the dialog starts for a path.
struct save_dialog_setup {
    std::vector<std::string> filters;  // JPEG first, then PNG
    int selected = 0;                  // 1 (PNG) when the extension is ".png" in any case
    std::string default_suffix;        // the path's extension without its '.'; empty when none
};

// The set-up for `path`: both picture filters, PNG preselected for a ".png"
// name, and the name's own extension as the default.
save_dialog_setup setup_save_dialog(const te::file_path& path);

// Runs the save dialog at `path`, owned by `owner` (null: no owner); the
// dialog asks before it replaces an existing file. The file the user chose;
// none when the dialog was cancelled (no failure: nothing is to be saved).
[[nodiscard]] std::optional<te::file_path> save_file_dialog(const te::file_path& path, QWidget* owner);

}  // namespace ui
