/*
 * Asks for a size and a destination folder, then has a worker write scaled copies of the selected
 * photos there. invoke gathers what the work needs into a resize_job, which the lambda copies, so
 * the worker reads neither the settings nor the selection. resize_photos gives write_copies one
 * callback that names an output and one that writes it, and leaves the loop to write_copies. The
 * path it returns goes back to run_into_folder, which opens it if the user asked for that.
 */
#include "commands/resize_command.h"

#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/item_results.h"
#include "commands/main_window.h"
#include "commands/results_popup.h"
#include "commands/run_outputs.h"
#include "media/codecs.h"
#include "media/image_edits.h"
#include "render/icon_numbers.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/choices.h"
#include "ui/composite_inputs.h"
#include "ui/control_factories.h"
#include "ui/dialog_buttons.h"
#include "ui/images.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/text_entries.h"
#include "ui/title.h"

namespace te {
namespace {

constexpr char resize_title[] = "Resize";
constexpr int resize_dialog_width = 340;
// Bit 35. The 8 is widened to 64 bits before the shift, because shifting a 32-bit int by 32 is
// undefined.
constexpr std::uint64_t resize_feature_bit = std::uint64_t{0x8} << 32;

class resize_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_photos(state); }
};

void resize_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(state.context(), main_window());
    const auto selected = checked_selection(state, popup, resize_title, [](const item_set& items) {
        return items.can_process("converted", accept_photos, false);
    });
    // Silent, since checked_selection has already shown the reason.
    if (!selected)
        return;
    settings& options = state.options();
    int size = options.resize_size;
    std::string folder = options.texts_snapshot().out_folder;
    bool show_results = options.show_results;
    ::ui::control_host& host = popup.host();
    popup.show_controls(
        {::ui::make_title(host, icon::resize, resize_title),
         ::ui::make_images(host, *selected, selection_text(*selected, "%s will be resized and saved to a folder.")),
         ::ui::make_label(host, "Maximum photo dimension in pixels:"), ::ui::make_num_edit(host, size),
         ::ui::make_label(host, "Destination folder:"), ::ui::make_folder_picker(host, folder),
         ::ui::make_open_afterwards(host, show_results), std::make_shared<::ui::OkCancel>(host, "&Resize")},
        resize_dialog_width);
    // The fields edit the settings: what was typed is offered again next
    // time, also after Cancel.
    const int answer = popup.run_modal();
    options.resize_size = size;
    options.show_results = show_results;
    options.change_texts([&](settings::texts& t) { t.out_folder = folder; });
    if (answer != 1)
        return;
    // Counted once the dialog is confirmed, whatever becomes of the copies.
    options.record_features(resize_feature_bit);

    // The destination is made from the same string that run_into_folder gets, which creates that
    // folder before the work starts.
    const resize_job job{selected->file_paths(/*with_sidecars=*/false), folder_path(folder), size, options.quality};
    run_into_folder(state, popup, icon::resize, resize_title, item_count(*selected), folder, show_results,
                    [job](item_results& results) { return resize_photos(job, results, results); });
}

}  // namespace

std::optional<file_path> resize_photos(const resize_job& job, results_i& results, status_i& status)
{
    pix::codecs pictures;
    pix::image_edits edits;
    // Equal limits make the square: with 2048, a photo of 4000 by 3000 becomes 2048 by 1536.
    edits.resize_width = job.size;
    edits.resize_height = job.size;
    // Both callbacks refer to locals and to `job`, so they are valid only during this call.
    const auto wanted = [&](const file_path& photo) { return file_path(job.destination, photo.name().c_str()); };
    const auto write = [&](const file_path& photo, const file_path& output) {
        return pictures.save_edited(photo, output, edits, job.quality);
    };
    return write_copies(job.files, wanted, write, results, status);
}

std::shared_ptr<command_i> make_resize_command()
{
    return std::make_shared<resize_command>();
}

}  // namespace te
