#include "commands/combine_command.h"

#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/item_results.h"
#include "commands/main_window.h"
#include "commands/results_popup.h"
#include "foundation/error_log.h"
#include "foundation/folder_path.h"
#include "media/codecs.h"
#include "media/jpeg_encoder.h"
#include "media/jpeg_transform.h"
#include "media/surface_transform.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "render/icon_numbers.h"
#include "shell/media_release_guard.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/composite_inputs.h"
#include "ui/control_factories.h"
#include "ui/dialog_buttons.h"
#include "ui/images.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/text_entries.h"
#include "ui/title.h"
#include "web/pdf_file.h"

#include <exception>

namespace te {
namespace {

constexpr char combine_title[] = "Combine to PDF";
constexpr char worker_place[] = "void __cdecl combine_command::run(struct combine_job)";
constexpr int combine_dialog_width = 400;
constexpr double page_width = 612;
constexpr double page_height = 792;
constexpr std::uint64_t combine_feature_bit = std::uint64_t{0x2000} << 32;

// The message for a destination name that cannot name a file.
std::string invalid_name_text(const std::string& name)
{
    return "'" + name + "' is not a valid file name.";
}

class combine_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_photos(state); }
};

void combine_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(state.context(), main_window());
    const auto selected = checked_selection(state, popup, combine_title, [](const item_set& items) {
        return items.can_process(combine_title, accept_photos, false);
    });
    if (!selected)
        return;
    settings& options = state.options();
    const settings::texts texts = options.texts_snapshot();
    std::string name = texts.out_name;
    std::string folder = texts.out_folder;
    ::ui::control_host& host = popup.host();
    popup.show_controls(
        {::ui::make_title(host, icon::process, combine_title),
         ::ui::make_images(host, *selected, selection_text(*selected, "%s will be converted to and combined to PDF.")),
         ::ui::make_label(host, "Destination name:"), ::ui::make_edit(host, name),
         ::ui::make_label(host, "Destination folder:"), ::ui::make_folder_picker(host, folder),
         std::make_shared<::ui::OkCancel>(host, "&Combine")},
        combine_dialog_width);
    // The fields edit the settings: what was typed is offered again next
    // time, also after Cancel.
    const int answer = popup.run_modal();
    options.change_texts([&](settings::texts& t) {
        t.out_name = name;
        t.out_folder = folder;
    });
    if (answer != 1)
        return;
    options.record_features(combine_feature_bit);

    const combine_job job{selected->file_paths(/*with_sidecars=*/false), combined_name(folder, name),
                          options.quality};
    if (!job.output.is_valid()) {
        popup.show_message(icon::program, combine_title, invalid_name_text(name));
        return;
    }
    const media_release_guard files_change(state.context());
    // The PDF is not shown afterwards: the view stays where it is.
    run_into_folder(state, popup, icon::process, combine_title, item_count(*selected), folder, /*show_results=*/false,
                    [job](item_results& results) -> std::optional<file_path> {
                        pdf_file pdf(page_width, page_height);
                        combine_photos(job, pdf, results, results);
                        return std::nullopt;
                    });
}

// The JPEG bytes of `picture` (a JPEG shown with EXIF `orientation`) with
// its pixels stored as they are seen, since a PDF page knows no EXIF: the
// bytes themselves when it is upright, its blocks moved where they move
// exactly; none when it must be encoded again.
std::optional<te::blob> upright_jpeg(const pix::image& picture, int orientation)
{
    const pix::jpeg_transform_code code = pix::transform_for_orientation(orientation);
    if (code == pix::jpeg_transform_code::none)
        return picture.bytes();
    if (!pix::transforms_exactly(picture, code))
        return std::nullopt;
    return pix::transform_jpeg(picture, code).bytes();
}

// The page picture of `photo`: its JPEG bytes, or any other picture
// encoded as a JPEG at `quality`, upright as the photo is seen; none when it
// cannot be loaded.
std::optional<pdf_file::picture> page_of(pix::codecs& pictures, const file_path& photo, int quality)
{
    prop::set properties;
    const auto loaded = pictures.load_image(photo, properties);
    if (!loaded || !loaded->is_complete())
        return std::nullopt;
    const pix::image& picture = *loaded;
    const int orientation = properties.get_int(prop::orientation, 1);
    if (picture.format() == pix::format_jpeg)
        if (const std::optional<te::blob> bytes = upright_jpeg(picture, orientation))
            return pdf_picture_of_jpeg(*bytes);
    const pix::surface pixels = pix::upright(pictures.image_to_surface(picture), orientation);
    if (!pixels.is_valid())
        return std::nullopt;
    pix::jpeg_encoder encoder;
    return pdf_picture_of_jpeg(encoder.encode(pixels.width, pixels.height, pixels.stride, pixels.pixels.data(), quality));
}

}  // namespace

file_path combined_name(const std::string& folder, const std::string& name)
{
    return file_path(folder_path(folder), name, ".pdf");
}

void combine_photos(const combine_job& job, pdf_file& pdf, results_i& results, status_i& status)
{
    if (!job.output.is_valid()) {
        status.complete_with_message(invalid_name_text(job.output.name().c_str()));
        return;
    }
    pix::codecs pictures;
    for (const file_path& photo : job.files) {
        const std::string name = photo.name().c_str();
        results.start_item(name);
        std::optional<pdf_file::picture> page;
        try {
            page = page_of(pictures, photo, job.quality);
        } catch (const std::exception& error) {
            log_exception(worker_place, error);
        }
        if (page)
            pdf.add_page(std::move(*page));
        results.record_success(name, page.has_value());
        if (status.is_cancelled())
            break;
    }
    const bool saved = pdf.save(job.output.str()).ok();
    status.complete_with_message(saved ? "" : "Failed to save " + job.output.str());
}

std::shared_ptr<command_i> make_combine_command()
{
    return std::make_shared<combine_command>();
}

}  // namespace te
