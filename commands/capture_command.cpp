// commands/capture_command.cpp: "Save current video frame": the frame shown
// of the open video, saved as a picture file chosen in the Save dialog
// (which asks before replacing a file). The name offered is the video's,
// with the picture's extension, numbered while taken.
#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/current_image.h"
#include "commands/main_window.h"
#include "commands/picture_handoff_commands.h"
#include "foundation/error_log.h"
#include "media/codecs.h"
#include "media/image_edits.h"
#include "platform/file_system.h"
#include "render/icon_numbers.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/message_popup.h"
#include "ui/save_file_dialog.h"

#include <optional>

namespace te {
namespace {

// Bounds the search for a free name in capture_suggestion, so a folder full of captures costs at
// most this many numbered attempts.
constexpr int last_capture_number = 9999;

bool is_taken(const file_path& path)
{
    return platform::file_exists(path.str());
}

class capture_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        // The callback holds `state` by reference, so `state` has to outlive the call. The picture
        // is handed on by reference and is not copied again for save_frame.
        with_current_image(state, [&state](pix::image picture) { save_frame(state, picture); });
    }
    bool enabled(const view_state& state) const override
    {
        return state.media().is_open() && state.media().info().has_video;
    }

private:
    static void save_frame(view_state& state, const pix::image& picture);
};

// Gives up silently when there is nothing to save or the dialog is cancelled; the popup appears
// just for a save that was tried and failed.
void capture_command::save_frame(view_state& state, const pix::image& picture)
{
    const auto& focus = state.selection().focus();
    if (!focus || !picture.is_complete())
        return;
    item_set focused;
    focus->add_to(focused);
    // A focus that puts no file into the set, such as a folder, has no name to build the
    // suggestion from.
    if (focused.files.empty())
        return;
    const std::string name = focused.files.front()->name.c_str();
    const std::optional<file_path> picked =
        ui::save_file_dialog(capture_suggestion(state.navigation().current_folder(), name, picture.format()),
                             main_window());
    if (!picked)
        return;
    const file_path chosen = *picked;
    bool saved = false;
    // An exception is logged and leaves `saved` false, so it ends in the same message as a failed
    // result.
    try {
        pix::codecs pictures;
        saved = pictures.render_edits_and_save(picture, chosen, pix::image_edits{}, state.options().quality).ok();
    } catch (const std::exception& failure) {
        log_exception("capture_command::save_frame", failure);
    }
    if (!saved) {
        ::ui::messge_popup popup(state.context(), main_window());
        popup.show_message(icon::program, "Capture", "Failed to save image.");
    }
}

}  // namespace

const char* capture_extension(pix::format_code format)
{
    switch (format) {
    case pix::format_jpeg: return "jpg";
    case pix::format_bmp: return "bmp";
    case pix::format_png: return "png";
    case pix::format_tiff: return "tif";
    case pix::format_gif: return "gif";
    default: return "x";
    }
}

file_path capture_suggestion(const folder_path& folder, const std::string& focus_name, pix::format_code format)
{
    const std::string extension = capture_extension(format);
    const auto dot = focus_name.rfind('.');
    // Cuts at the last dot only: "trip.day1.mp4" gives "trip.day1". A name whose sole dot comes
    // first, such as ".clip", is kept whole, since cutting there would leave an empty stem.
    const std::string stem = dot == std::string::npos || dot == 0 ? focus_name : focus_name.substr(0, dot);
    file_path proposed(folder, stem + "." + extension);
    // With clip.jpg and clip.1.jpg taken, the result is clip.2.jpg. If every number is taken, the
    // last one is returned although it exists.
    for (int number = 1; is_taken(proposed) && number <= last_capture_number; ++number)
        proposed = file_path(folder, stem + "." + std::to_string(number) + "." + extension);
    return proposed;
}

std::shared_ptr<command_i> make_capture_command()
{
    return std::make_shared<capture_command>();
}

}  // namespace te
