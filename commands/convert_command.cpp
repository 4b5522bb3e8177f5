/*
 * Runs the conversion dialog and writes the copies. invoke checks the selection, lets the dialog
 * edit local copies of the settings, stores them back and packs the accepted choices into a
 * convert_job, which is handed on by value. convert_files then gives write_copies two callbacks,
 * one naming a file's copy and one writing it, and convert_one sends photos to the picture codecs
 * and other files to the MP4 converter. In the job, a quality or limit of 0 stands for "not
 * limited".
 */
#include "commands/convert_command.h"

#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/item_results.h"
#include "commands/main_window.h"
#include "commands/results_popup.h"
#include "commands/run_outputs.h"
#include "foundation/app_context.h"
#include "foundation/error_log.h"
#include "media/codecs.h"
#include "media/convert_mp4.h"
#include "media/image_edits.h"
#include "metadata/file_type.h"
#include "render/icon_numbers.h"
#include "shell/media_release_guard.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/choices.h"
#include "ui/composite_inputs.h"
#include "ui/control_factories.h"
#include "ui/dialog_buttons.h"
#include "ui/images.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/sliders.h"
#include "ui/text_entries.h"
#include "ui/title.h"

#include <cerrno>
#include <exception>

namespace te {
namespace {

constexpr char convert_title[] = "Convert to Jpeg";
// Names the place in the error log when writing a copy throws.
constexpr char worker_place[] = "void __cdecl convert_command::run(struct convert_job)";
constexpr int convert_dialog_width = 400;
constexpr int unlimited_quality = 85;
// The value is widened to 64 bits before the shift, since shifting a 32-bit int by 32 is
// undefined. The result is bit 36.
constexpr std::uint64_t convert_feature_bit = std::uint64_t{0x10} << 32;

class convert_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_media(state); }
};

void convert_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(state.context(), main_window());
    const auto selected = checked_selection(state, popup, convert_title, [](const item_set& items) {
        return items.can_process("converted", accept_media, false);
    });
    // No usable selection ends the command before the dialog is built or a setting is touched.
    if (!selected)
        return;
    settings& options = state.options();
    std::string folder = options.texts_snapshot().out_folder;
    // These locals back the dialog's controls and are read again after run_modal, so they must
    // stay alive until the popup has closed.
    bool limit_quality = options.convert_limit_quality;
    int quality = options.convert_quality;
    bool limit_size = options.convert_limit_dimension;
    int max = options.convert_max;
    bool show_results = options.show_results;
    ::ui::control_host& host = popup.host();
    auto quality_check = std::make_shared<::ui::Check>(host, "Limit output quality.", limit_quality);
    // The slider starts at 1, which leaves 0 free to mean "not limited" in the job.
    quality_check->nested = std::make_shared<::ui::Slider>(host, quality, 1, 100);
    auto size_check = std::make_shared<::ui::Check>(host, "Limit output to a maximum dimension in pixels.", limit_size);
    size_check->nested = ::ui::make_num_edit(host, max);
    ::ui::control_list controls{
        ::ui::make_title(host, icon::process, convert_title),
        ::ui::make_images(host, *selected, selection_text(*selected, "%s will be converted and copied to a folder."))};
    // Adds one line per kind of file present, so a selection of photos alone does not mention
    // video or sound.
    for (const std::string& line : convert_lines(selected->file_paths(/*with_sidecars=*/false)))
        controls.push_back(::ui::make_label(host, line));
    for (auto control : ::ui::control_list{::ui::make_label(host, "Destination folder:"),
                                           ::ui::make_folder_picker(host, folder), quality_check, size_check,
                                           ::ui::make_open_afterwards(host, show_results),
                                           std::make_shared<::ui::OkCancel>(host, "&Convert")})
        controls.push_back(std::move(control));
    popup.show_controls(controls, convert_dialog_width);
    // The fields edit the settings: what was chosen is offered again next
    // time, also after Cancel.
    const int answer = popup.run_modal();
    options.convert_limit_quality = limit_quality;
    options.convert_quality = quality;
    options.convert_limit_dimension = limit_size;
    options.convert_max = max;
    options.show_results = show_results;
    options.change_texts([&](settings::texts& t) { t.out_folder = folder; });
    // Any answer but 1 stops here, after the settings were stored but before the use of the
    // feature is recorded or a file is written.
    if (answer != 1)
        return;
    options.record_features(convert_feature_bit);

    // Braces fill the fields by position, so this order must match convert_job. With the quality
    // box unticked and the slider at 70 the job carries 0, and a photo is then saved at 85.
    // Hardware decoding needs both options switched on.
    const convert_job job{selected->file_paths(/*with_sidecars=*/false), folder_path(folder),
                          limit_quality ? quality : 0, limit_size ? max : 0, state.context().temp_files,
                          options.use_d3d11va && options.use_gpu};
    // Held until invoke returns, so it covers the whole run_into_folder call.
    const media_release_guard files_change(state.context());
    // The job is captured by value, so the callback does not lean on this function's local. The
    // one item_results object serves as both the results and the status.
    run_into_folder(state, popup, icon::process, convert_title, item_count(*selected), folder, show_results,
                    [job](item_results& results) { return convert_files(job, results, results); });
}

// One file's copy at `output`; a failure carries its cause.
platform::result<void> convert_one(const convert_job& job, const file_path& source, const file_path& output, status_i& status)
{
    // Every kind but photo takes this path; converted_name is what turns away kinds that have no
    // output format.
    if (file_type::find(source.name().c_str()).kind != file_kind::photo) {
        av_converter converter;
        converter.destination = output;
        converter.limit = job.limit;
        // Passed on unchanged, 0 included, because the converter has its own meaning for 0; the
        // photo path below maps 0 to 85 instead.
        converter.quality = job.quality;
        converter.ledger = job.ledger;
        converter.hardware = job.hardware;
        return converter.convert(source, status, platform::system_write_fs());
    }
    pix::codecs pictures;
    pix::image_edits edits;
    // The same limit goes to both sides, so it bounds the larger one whichever way the picture is
    // turned.
    edits.resize_width = job.limit;
    edits.resize_height = job.limit;
    return pictures.save_edited(source, output, edits, convert_quality(job));
}

}  // namespace

int convert_quality(const convert_job& job)
{
    return job.quality > 0 ? job.quality : unlimited_quality;
}

std::optional<file_path> converted_name(const file_path& source, const folder_path& destination)
{
    // Stays null only on the default path, which returns before it is used.
    const char* extension = nullptr;
    switch (file_type::find(source.name().c_str()).kind) {
    case file_kind::photo: extension = ".jpg"; break;
    case file_kind::video: extension = ".mp4"; break;
    case file_kind::audio: extension = ".m4a"; break;
    default: return std::nullopt;
    }
    // Looks at the name alone and not at the disk: "a.png" and "a.jpeg" both yield "a.jpg" here,
    // so clashes have to be settled by the code that writes the copies.
    return file_path(destination, source.name().c_str(), extension);
}

std::optional<file_path> convert_files(const convert_job& job, results_i& results, status_i& status)
{
    const auto wanted = [&](const file_path& source) { return converted_name(source, job.destination); };
    const auto write = [&](const file_path& source, const file_path& output) {
        // An exception is logged and turned into an ordinary failure of this one file, with the
        // exception's text as its cause, so it does not escape through write_copies.
        try {
            return convert_one(job, source, output, status);
        } catch (const std::exception& error) {
            log_exception(worker_place, error);
            return platform::result<void>::failure(EIO, error.what());
        }
    };
    // The callbacks capture by reference, which requires write_copies to be done with them when it
    // returns.
    return write_copies(job.files, wanted, write, results, status);
}

std::vector<std::string> convert_lines(const std::vector<file_path>& files)
{
    // Flags rather than a list, so ten photos give one line and the lines come in a fixed order
    // whatever the order of the files. Other kinds set no flag, and an empty list gives no lines.
    bool photos = false, videos = false, audio = false;
    for (const file_path& file : files) {
        const file_kind kind = file_type::find(file.name().c_str()).kind;
        photos |= kind == file_kind::photo;
        videos |= kind == file_kind::video;
        audio |= kind == file_kind::audio;
    }
    std::vector<std::string> lines;
    if (photos)
        lines.emplace_back("Photos will be converted to JPEG.");
    if (videos)
        lines.emplace_back("Videos will be converted to MP4 (H.264 video, AAC sound).");
    if (audio)
        lines.emplace_back("Music and sound will be converted to M4A (AAC).");
    return lines;
}

std::shared_ptr<command_i> make_convert_command()
{
    return std::make_shared<convert_command>();
}

}  // namespace te
