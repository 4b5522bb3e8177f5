/*
 * Turns a line of typed words into tag edits for the selected files. The command takes the
 * selection, gathers the word lists once and shows the dialog until the text reads well or the
 * user leaves it; only then does it store the text, start the writing and extend the recent tags,
 * in that order. The functions after the command do the parts that need no dialog:
 * offered_tag_words fills the lists, tag_edits builds the edits and tag_files writes them.
 */
#include "commands/tag_command.h"

#include "catalogue/item_index_state.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/item_actions.h"
#include "commands/item_results.h"
#include "commands/main_window.h"
#include "commands/metadata_run.h"
#include "commands/results_popup.h"
#include "metadata/property_key.h"
#include "metadata/tag_list.h"
#include "render/icon_numbers.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/composite_inputs.h"
#include "ui/control_factories.h"
#include "ui/dialog_buttons.h"
#include "ui/help.h"
#include "ui/images.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/spell_edit.h"
#include "ui/text_entries.h"
#include "ui/title.h"

namespace te {
namespace {

constexpr char tag_title[] = "Add or remove Tags";
constexpr int tag_dialog_width = 500;
constexpr std::uint64_t tag_feature_bit = std::uint64_t{0x1} << 32;
constexpr std::uint32_t error_background = 0x00C0C0FF;  // light red under the reason a text is refused
constexpr char tag_help_text[] =
    "Separate each tag with a space: Australia holiday camping.\n"
    "Join 2 words together in one tag using quotes: \"national park\".\n"
    "Tags can be removed by prefixing with a minus: -removeme";

// Adds a heading and the clickable `words` to `controls` when there are
// any; a click hands the word, after `prefix`, to `field`.
void add_word_list(::ui::control_host& host, ::ui::control_list& controls, const char* heading,
                   const std::vector<std::string>& words, const std::shared_ptr<::ui::MultiLineEdit>& field,
                   const std::string& prefix)
{
    if (words.empty())
        return;
    controls.push_back(::ui::make_label(host, heading));
    // The click handler holds the field weakly, so it does not keep the edit alive, and a click
    // after the field is gone does nothing. With the prefix "-" a click on holiday inserts
    // -holiday, which parse_tag_text reads as a tag to remove.
    controls.push_back(std::make_shared<::ui::recommended_words>(
        host, words, [weak = std::weak_ptr(field), prefix](const std::string& word) {
            if (const auto edit = weak.lock())
                edit->insert_word(prefix + word);
        }));
}

class tag_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_modifiable(state); }
};

void tag_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(state.context(), main_window());
    const auto selected = modifiable_selection(state, popup, tag_title);
    if (!selected)
        return;
    settings& options = state.options();
    const settings::texts texts = options.texts_snapshot();
    const tag_offers offers =
        offered_tag_words(state.index(), state.recents().recent_tags, texts.favourite_tags, *selected);

    // A local copy kept outside the loop: the field made in each round starts from it, so a
    // refused text comes back to be corrected, and the setting itself is untouched until the text
    // is accepted.
    std::string typed = texts.tags;
    ::ui::control_host& host = popup.host();
    // The last run's text comes back selected, so that what is typed or
    // pasted takes its place; a text that cannot be read as tags (a quote
    // left open) shows why under the field and the dialog stays.
    std::string error;
    for (;;) {
        const auto field = ::ui::make_tag_field(host, state.spelling(), typed);
        ::ui::control_list controls{
            ::ui::make_title(host, icon::tag, tag_title),
            ::ui::make_images(host, *selected, selection_text(*selected, "%s will have tags added or removed.")),
            ::ui::make_label(host, "Tags to add or remove:"), field};
        if (!error.empty()) {
            auto message = ::ui::make_label(host, error);
            message->set_background(error_background);
            controls.push_back(std::move(message));
        }
        controls.push_back(std::make_shared<::ui::Help>(host, tag_help_text));
        add_word_list(host, controls, "Favorite Tags", offers.favourites, field, "");
        add_word_list(host, controls, "Common Tags", offers.common, field, "");
        add_word_list(host, controls, "Removable Tags", offers.removable, field, "-");
        controls.push_back(std::make_shared<::ui::OkCancel>(host, "&Tag"));
        popup.show_controls(controls, tag_dialog_width);
        if (auto* edit = field->window()) {
            edit->selectAll();
            edit->setFocus(Qt::OtherFocusReason);
        }
        // Leaving by anything but result 1 returns before the first change, so the stored text,
        // the files and the recent tags stay as they were.
        if (popup.run_modal() != 1)
            return;
        error = tag_text_error(typed);
        if (error.empty())
            break;
    }

    options.record_features(tag_feature_bit);
    // Stored before the files are written, so the text is there for the next dialog even when some
    // files fail.
    options.change_texts([&](settings::texts& t) { t.tags = typed; });
    const tag_words words = parse_tag_text(typed);
    // The job owns copies of the paths, words and write options, so it does not reach back into
    // the selection or the settings. The one item_results object is passed twice, as the receiver
    // of results and as the status.
    run_metadata_edits(state, popup, icon::tag, tag_title, *selected,
                       [files = selected->file_paths(/*with_sidecars=*/false), words,
                        write = write_options_of(state)](item_results& results) {
                           tag_files(files, words, write, results, results);
                       });
    // Only added tags become recent, however the writing went; removed ones are left out.
    // common_tags later lifts these above the tags that are merely frequent in the index.
    for (const std::string& tag : words.add)
        state.recents().recent_tags.append(tag);
}

}  // namespace

tag_offers offered_tag_words(const item_index_state& index, const recent_state<std::string>& recent,
                             const std::string& favourites, const item_set& selected)
{
    tag_offers offers;
    // Split first, because common_tags needs the favourites as single words to leave them out of
    // its own list.
    offers.favourites = favourite_tags(favourites);
    // The index keeps a count of the files holding each tag: reading it
    // costs the number of distinct values, not a walk over every item.
    offers.common = common_tags(index.value_counts_of(prop::tag->name), recent, offers.favourites);
    offers.removable = removable_tags(selected);
    return offers;
}

prop::metadata_edits tag_edits(const tag_words& words)
{
    // intern_all takes ranges, so they are built from `texts`, which stays in place until the tag
    // list is filled.
    const auto intern = [](const std::vector<std::string>& texts) {
        std::vector<str::text_range> ranges(texts.begin(), texts.end());
        tag_list tags;
        intern_all(tags, ranges);
        return tags;
    };
    prop::metadata_edits edits;
    // Additions and removals go into the same edits, which lets one write per file carry both.
    add_tag_props(edits, intern(words.add), intern(words.remove));
    return edits;
}

void tag_files(const std::vector<file_path>& files, const tag_words& words,
               const prop::xmp_io::write_options& options, results_i& results, status_i& status)
{
    // The edits are the same for every file, so they are built once here and not per file.
    write_metadata_edits(files, tag_edits(words), options, results, status);
}

std::shared_ptr<command_i> make_tag_command()
{
    return std::make_shared<tag_command>();
}

}  // namespace te
