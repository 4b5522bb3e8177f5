/*
 * Turns the selected photos a quarter and writes each over itself. invoke checks the selection,
 * asks through confirm when there are several photos, then hands rotate_photos to run_over_items
 * with copies of all it needs. rotate_photos loads each photo together with its properties, and
 * quarter_turn makes from both the edits that save_edited applies. Because the originals are
 * overwritten, the checks and the question have to come before the run starts.
 */
#include "commands/rotate_command.h"

#include "catalogue/drawable_item.h"
#include "catalogue/item_break.h"
#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/item_results.h"
#include "commands/main_window.h"
#include "commands/results_popup.h"
#include "foundation/text_format.h"
#include "media/codecs.h"
#include "media/image_edits.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "render/icon_numbers.h"
#include "shell/media_release_guard.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/dialog_buttons.h"
#include "ui/display_controls.h"
#include "ui/message_popup.h"
#include "ui/title.h"

namespace te {
namespace {

constexpr int rotate_dialog_width = 480;
// The operand is made 64 bits wide before the shift, since shifting a 32-bit int by 32 is
// undefined; the result is bit 37.
constexpr std::uint64_t rotate_feature_bit = std::uint64_t{0x20} << 32;

class rotate_command final : public command_i {
public:
    explicit rotate_command(bool clockwise) : m_clockwise(clockwise) {}
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_modifiable_images(state); }

private:
    // Asks before turning several items; true to go ahead.
    bool confirm(view_state& state, ::ui::messge_popup& popup, const std::string& title, int count) const;

    const bool m_clockwise;
};

// The thumbnail of the last selected item that has a complete one.
pix::image preview_of(const view_state& state)
{
    // Each match replaces the one before, so the last one wins; with no match the default image
    // goes back and confirm tests it with is_complete.
    pix::image found;
    for (const auto& group : state.selection().groups())
        for (const auto& item : group->items)
            if (item->selected && item->thumbnail.is_complete())
                found = item->thumbnail;
    return found;
}

bool rotate_command::confirm(view_state& state, ::ui::messge_popup& popup, const std::string& title, int count) const
{
    ::ui::control_host& host = popup.host();
    const int picture = m_clockwise ? icon::rotate_clockwise : icon::rotate_anticlockwise;
    ::ui::control_list controls{std::make_shared<::ui::Title>(host, picture, title)};
    // Without a complete thumbnail the dialog has just the title and the buttons, so the sentence
    // with the photo count is missing too.
    if (const pix::image before = preview_of(state); before.is_complete()) {
        pix::codecs turner;
        controls.push_back(std::make_shared<::ui::BeforeAfter>(
            host, before, turner.rotate(before, m_clockwise),
            str::format("Rotate %s %d selected photos overwriting originals.",
                        m_clockwise ? "Clockwise" : "Anti-Clockwise", count)));
    }
    controls.push_back(std::make_shared<::ui::OkCancel>(host, "&Rotate"));
    popup.show_controls(controls, rotate_dialog_width);
    return popup.run_modal() == 1;
}

void rotate_command::invoke(view_state& state)
{
    const std::string title = m_clockwise ? "Rotate Clockwise" : "Rotate Anti-Clockwise";
    ::ui::messge_popup popup(state.context(), main_window());
    const auto selected = checked_selection(state, popup, title, [](const item_set& items) {
        return items.can_modify_images();
    });
    if (!selected)
        return;
    const int count = item_count(*selected);
    // A single photo is turned without asking.
    if (count > 1 && !confirm(state, popup, title, count))
        return;
    state.options().record_features(rotate_feature_bit);
    // Made on the browsing state: once the photos are written the shown
    // search is reloaded, so the turn shows at once, not after the folder
    // watch's delay.
    const media_release_guard files_change(state);
    // The paths, direction and quality are copied into the lambda, so the worker reads neither the
    // command nor the settings, and a quality changed during the run has no effect on it.
    // item_results serves as both the results and the status, hence it is passed twice.
    run_over_items(state, popup, icon::process, title, count,
                   [files = selected->file_paths(/*with_sidecars=*/false), clockwise = m_clockwise,
                    quality = state.options().quality.load()](item_results& results) {
                       rotate_photos(files, clockwise, quality, results, results);
                   });
}

}  // namespace

pix::image_edits quarter_turn(const pix::image& picture, const prop::set& properties, bool clockwise)
{
    const int shown = properties.get_int(prop::orientation, 1);
    // EXIF counts orientations from 1 to 8 and the enum from 0, so 6 becomes 5; a value outside
    // that range, such as 0 or 9, is taken as 0, the same as orientation 1. The cast relies on the
    // enum keeping the EXIF order.
    const auto as_seen = static_cast<pix::orientation::Val>(shown >= 1 && shown <= 8 ? shown - 1 : 0);
    pix::image_edits edits;
    // The order matters: first the stored corners are brought to how the photo is seen, then that
    // view is turned. With orientation 6, shown by a clockwise quarter turn, a further clockwise
    // turn makes a half turn of the stored pixels.
    edits.quad = pix::quadd::of_size(picture.width(), picture.height())
                     .transform(as_seen)
                     .transform(clockwise ? pix::orientation::rotate_90_clockwise
                                          : pix::orientation::rotate_90_anticlockwise);
    return edits;
}

void rotate_photos(const std::vector<file_path>& files, bool clockwise, int quality, results_i& results,
                   status_i& status)
{
    for (const file_path& photo : files) {
        const std::string name = photo.name().c_str();
        results.start_item(name);
        pix::codecs pictures;  // each photo on a set of its own
        prop::set properties;
        const platform::result<pix::image> picture = pictures.load_image(photo, properties);
        // The picture is dereferenced only when it loaded; otherwise the load's error is carried
        // over, so one test below reports both kinds of failure.
        const platform::result<void> turned =
            picture ? pictures.save_edited(photo, photo, quarter_turn(*picture, properties, clockwise), quality)
                    : platform::result<void>::failure(picture);
        if (turned)
            results.record(name, item_outcome::processed);
        else
            results.record_failure(name, turned.text());
        // Looked at only after a photo has been recorded, so a cancel never leaves one half done
        // or unreported.
        if (status.is_cancelled())
            break;
    }
    // Reached after a cancel and for an empty list as well, so the run is completed on every
    // normal way out.
    status.complete_with_message("");
}

std::shared_ptr<command_i> make_rotate_command(bool clockwise)
{
    return std::make_shared<rotate_command>(clockwise);
}

}  // namespace te
