/*
 * Runs the batch edit dialog and turns its answers into one set of metadata edits for all selected
 * files. invoke() loads ticks and texts from the settings, lets the dialog's controls change local
 * copies, stores them back and, once confirmed, hands a task to run_metadata_edits. That task
 * calls batch_edit_files, which builds the edits through batch_edits. The row table ties the steps
 * together: one index picks the label, property, setting and value of a field.
 */
#include "commands/batch_edit_command.h"

#include "catalogue/file_item.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/item_actions.h"
#include "commands/item_results.h"
#include "commands/main_window.h"
#include "commands/metadata_run.h"
#include "commands/results_popup.h"
#include "metadata/media_words.h"
#include "metadata/property_key.h"
#include "render/icon_numbers.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/choices.h"
#include "ui/control_factories.h"
#include "ui/dialog_buttons.h"
#include "ui/images.h"
#include "ui/message_popup.h"
#include "ui/text_entries.h"
#include "ui/title.h"

#include <atomic>

namespace te {
namespace {

constexpr char batch_edit_title[] = "Batch edit copyright, artist and album";
constexpr int batch_edit_dialog_width = 500;
// The operand is made 64 bits wide before the shift, since shifting a 32-bit int by 32 is
// undefined. The result has bit 33 set.
constexpr std::uint64_t batch_edit_feature_bit = std::uint64_t{0x2} << 32;

// One row of the dialog: its label, the property it writes, the setting
// holding its text and the process-wide tick.
struct field_row {
    const char* label;
    // Holds the address of the key pointer, not its value, so the pointer is read only when the
    // edits are built.
    const prop::key* const* key;
    std::string settings::texts::*text;
    std::atomic<bool> settings::*tick;
};

// Rows must stay in the order of batch_field: the row index also selects the entry in
// batch_values, and field_input compares it with batch_field::genre (4). Moving the Genre row
// alone would put the genre list beside another field.
constexpr field_row batch_edit_rows[batch_field_count] = {
    {"Copyright", &prop::copyright, &settings::texts::copyright, &settings::write_copyright},
    {"Artist/Creator", &prop::artist, &settings::texts::creator, &settings::write_creator},
    {"Album", &prop::album, &settings::texts::album, &settings::write_album},
    {"Album Artist", &prop::album_artist, &settings::texts::album_artist, &settings::write_album_artist},
    {"Genre", &prop::genre, &settings::texts::genre, &settings::write_genre},
    {"TV Show", &prop::show, &settings::texts::tv_show, &settings::write_tv_show},
};

// The ticks and texts the settings hold now.
batch_values values_of(const settings& options)
{
    // One snapshot supplies all six texts, while the ticks are separate atomics loaded one by one.
    const settings::texts texts = options.texts_snapshot();
    batch_values values;
    for (std::size_t i = 0; i < batch_field_count; ++i) {
        values.ticked[i] = (options.*batch_edit_rows[i].tick).load();
        values.texts[i] = texts.*batch_edit_rows[i].text;
    }
    return values;
}

// Stores what the dialog confirmed: the texts for later runs, the ticks for
// this process.
void store_values(settings& options, const batch_values& values)
{
    for (std::size_t i = 0; i < batch_field_count; ++i)
        (options.*batch_edit_rows[i].tick) = values.ticked[i];
    // All six texts change within a single change_texts call; the ticks need no such call because
    // each is an atomic of its own.
    options.change_texts([&](settings::texts& texts) {
        for (std::size_t i = 0; i < batch_field_count; ++i)
            texts.*batch_edit_rows[i].text = values.texts[i];
    });
}

// The input beside row `index`'s tick: a list for the genre, else an edit.
std::shared_ptr<::ui::control_base> field_input(::ui::control_host& host, std::size_t index, std::string& text,
                                                const item_set& selected)
{
    // `text` is passed by reference down to the control, which edits the caller's string in place,
    // so that string must outlive the dialog's run.
    if (index == static_cast<std::size_t>(batch_field::genre))
        return std::make_shared<::ui::Combo>(host, std::string(), text, batch_genre_words(selected));
    return ::ui::make_edit(host, text);
}

class batch_edit_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_modifiable(state); }
};

void batch_edit_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(state.context(), main_window());
    const auto selected = modifiable_selection(state, popup, batch_edit_title);
    if (!selected)
        return;
    settings& options = state.options();
    // `values` and `ticks` are the storage behind the controls, so both must stay in place until
    // run_modal has returned.
    batch_values values = values_of(options);
    // Check binds a plain bool.
    bool ticks[batch_field_count];
    for (std::size_t i = 0; i < batch_field_count; ++i)
        ticks[i] = values.ticked[i];

    ::ui::control_host& host = popup.host();
    ::ui::control_list controls{
        ::ui::make_title(host, icon::batch_edit, batch_edit_title),
        ::ui::make_images(host, *selected, selection_text(*selected, "%s will have properties set."))};
    for (std::size_t i = 0; i < batch_field_count; ++i) {
        auto tick = ::ui::make_check(host, batch_edit_rows[i].label, ticks[i], /*radio=*/false, /*side_by_side=*/true);
        tick->nested = field_input(host, i, values.texts[i], *selected);
        controls.push_back(std::move(tick));
    }
    controls.push_back(std::make_shared<::ui::OkCancel>(host, "&Update"));
    popup.show_controls(controls, batch_edit_dialog_width);
    // The rows edit the texts and the ticks: what was typed and ticked is
    // offered again next time, also after Cancel.
    const int answer = popup.run_modal();
    // The ticks must be copied back before store_values, or the settings would get the old ones
    // again. The texts need no copy, as the inputs were bound to values.texts directly.
    for (std::size_t i = 0; i < batch_field_count; ++i)
        values.ticked[i] = ticks[i];
    store_values(options, values);
    // Only answer 1 goes on to write files; any other answer ends here with the settings already
    // stored.
    if (answer != 1)
        return;
    options.record_features(batch_edit_feature_bit);
    // The task captures the paths, values and write options as its own copies, so it does not
    // depend on this function's locals after they are gone. `results` is passed twice because it
    // serves both as the results and as the status.
    run_metadata_edits(state, popup, icon::batch_edit, batch_edit_title, *selected,
                       [files = selected->file_paths(/*with_sidecars=*/false), values,
                        write = write_options_of(state)](item_results& results) {
                           batch_edit_files(files, values, write, results, results);
                       });
}

}  // namespace

prop::metadata_edits batch_edits(const batch_values& values)
{
    // With Artist ticked as "Ann", Album ticked but empty and the rest unticked, `values` gets the
    // artist, `removed` gets the album, and the other four properties appear in neither. With
    // nothing ticked both sets stay empty.
    prop::metadata_edits edits;
    for (std::size_t i = 0; i < batch_field_count; ++i) {
        if (!values.ticked[i])
            continue;
        // An empty text is no value to the property set; removing the
        // property leaves it reading back empty, as typed.
        if (values.texts[i].empty())
            edits.removed.set_string(*batch_edit_rows[i].key, "-");
        else
            edits.values.set_string(*batch_edit_rows[i].key, values.texts[i]);
    }
    return edits;
}

const std::vector<std::string>& batch_genre_words(const item_set& selected)
{
    // Zero stands for no kind seen yet, so the first file is never taken for a mismatch. A photo,
    // a photo and a video differ at the third file, which returns the list for any kind at once.
    // An empty selection asks for the list of kind 0.
    int kind = 0;
    for (const auto& file : selected.files) {
        const int this_kind = static_cast<int>(file->kind);
        if (kind != 0 && kind != this_kind)
            return prop::suggestion_list(static_cast<int>(file_kind::any));
        kind = this_kind;
    }
    return prop::suggestion_list(kind);
}

void batch_edit_files(const std::vector<file_path>& files, const batch_values& values,
                      const prop::xmp_io::write_options& options, results_i& results, status_i& status)
{
    // The edits are built once, before any file is written, so every file in the run receives the
    // same set.
    write_metadata_edits(files, batch_edits(values), options, results, status);
}

std::shared_ptr<command_i> make_batch_edit_command()
{
    return std::make_shared<batch_edit_command>();
}

}  // namespace te
