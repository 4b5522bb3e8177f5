// commands/item_actions.cpp: metadata edits, tags, flags, cloud items and
// the map, acting on the selection and the shown item.
#include "commands/item_actions.h"

#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "commands/item_results.h"
#include "commands/main_window.h"
#include "commands/results_popup.h"
#include "foundation/error_log.h"
#include "foundation/status.h"
#include "foundation/web_file_name.h"
#include "metadata/metadata_update.h"
#include "metadata/property_key.h"
#include "platform/file_system.h"
#include "platform/shell_services.h"
#include "render/icon_numbers.h"
#include "shell/cloud_providers.h"
#include "shell/media_release_guard.h"
#include "shell/service_identifiers.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/message_popup.h"
#include "ui/save_file_dialog.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>

namespace te {
namespace {

// The operand is widened to 64 bits before the shift; a 32-bit int shifted by 32 would be
// undefined.
constexpr std::uint64_t tag_feature_bit = std::uint64_t{1} << 32;

// `value` in fixed-point notation with six decimals and a '.', whatever the
// locale.
std::string fixed_six(double value)
{
    char buffer[64];
    // to_chars writes no terminating zero, so the string is built from the end it returns. A value
    // too long for the buffer reports an error and yields zero.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(buffer, end) : std::string("0.000000");
}

// Shows `text` under `title` in a message pop-up of `state` over the main
// window.
void tell(view_state& state, int icon, const std::string& title, const std::string& text)
{
    ::ui::messge_popup popup(state.context(), main_window());
    popup.show_message(icon, title, text);
}

// The account of the settings whose key is `key`; none when no slot has it.
// The shown item when it is an item of a cloud listing; null otherwise.
std::shared_ptr<file_item> shown_cloud_item(const view_state& state)
{
    // The result is a copy of the shared pointer, so a caller keeps the item alive through a
    // dialog even when another item is shown meanwhile.
    const std::shared_ptr<file_item>& shown = state.media().shown_item();
    return shown && shown->origin == origin_cloud_listing ? shown : nullptr;
}

// What a cloud item's provider is asked with: its account's run-time state
// (an account that is gone gets the default one, which the null provider
// answers) and the provider.
struct cloud_target {
    // Neither pointer owns anything: the account lives with the settings and the provider in the
    // registry, and both must outlast any work that captured them.
    cloud_account_state* account = nullptr;
    cloud_provider_i* provider = nullptr;
};

cloud_target target_of(const view_state& state, const cloud_provider_registry& providers, const file_item& item)
{
    cloud_target target;
    // A cloud item's folder text doubles as the key of its account; the account then names the
    // provider.
    target.account = &cloud_accounts(state.options()).find(item.folder.str());
    target.provider = &providers.find(target.account->provider);
    return target;
}

bool has_tag(const prop::set& properties, std::string_view tag)
{
    // The comparison is exact, so "Cat" does not match "cat".
    for (const char* text : properties.strings_of(prop::tag))
        if (tag == text)
            return true;
    return false;
}

}  // namespace

std::vector<file_path> modify_items(view_state& state, int icon, const std::string& title,
                                    const prop::metadata_edits& edits)
{
    ::ui::messge_popup popup(state.context(), main_window());
    // A copy, so that the count and the paths given to the run come from one and the same
    // selection.
    const item_set selected = state.selection().selected();
    if (const platform::result<void> allowed = selected.can_modify(/*folders_allowed=*/false); !allowed) {
        popup.show_message(icon, title, allowed.text());
        return {};
    }
    // Stays in scope until the run has returned, so it covers every write.
    const media_release_guard files_change(state.context());
    // Loaded once before the worker starts: a setting changed during the run does not split the
    // files between two behaviours.
    const prop::xmp_io::write_options options{state.options().overwrite_gps_coordinates.load()};
    // Filled by the worker, read once the run has returned.
    auto written = std::make_shared<std::vector<file_path>>();
    // The worker gets its own copies of the paths, edits and options, and shares ownership of the
    // list it fills. The results object serves both as the record of items and as the status.
    run_over_items(state, popup, icon, title, item_count(selected),
                   [files = selected.file_paths(/*with_sidecars=*/false), edits, options, written](item_results& results) {
                       write_metadata_edits(files, edits, options, results, results, platform::system_write_fs(),
                                            written.get());
                   });
    return *written;
}

// One file's failure is logged and recorded, and the run goes on with the next. The list of
// written files may be null; otherwise it receives successes only, in the order they were written.
void write_metadata_edits(const std::vector<file_path>& files, const prop::metadata_edits& edits,
                          const prop::xmp_io::write_options& options, results_i& results, status_i& status,
                          platform::write_fs_i& fs, std::vector<file_path>* written_files)
{
    // What the writers said of the files they wrote (an edit saved in a
    // sidecar, a text repaired), shown when the run ends.
    std::string notices;
    for (const file_path& file : files) {
        const std::string name = file.name().c_str();
        results.start_item(name);
        const platform::result<prop::xmp_io::write_notice> written = prop::update_metadata(file, edits, options, fs);
        if (written) {
            results.record(name, item_outcome::processed);
            if (!written->notice.empty()) {
                log_line("metadata of " + file_for_log(name) + ": " + written->notice);
                // Notices are joined by line breaks without a trailing one: "a.jpg: x", then
                // "b.jpg: y" on the next line.
                notices += (notices.empty() ? "" : "\n") + name + ": " + written->notice;
            }
            if (written_files)
                written_files->push_back(file);
        } else {
            log_line("metadata of " + file_for_log(name) + " not written: " + written.text());
            results.record(name + ": " + prop::xmp_io::reason_of(written), item_outcome::failed);
        }
        // Tested after the file in hand is recorded, so a cancelled run still reports that file
        // and reaches the closing message below.
        if (status.is_cancelled())
            break;
    }
    status.complete_with_message(notices);
}

// The tag is removed only when every selected file has it, else added to all. With two of three
// files tagged, the first toggle tags all three and the next one clears all three.
prop::metadata_edits tag_toggle_edits(const item_set& selected, std::string_view tag)
{
    // Starts false for a selection without files; otherwise the loop would run zero times and
    // leave "everywhere" true.
    bool everywhere = !selected.files.empty();
    for (const auto& file : selected.files)
        everywhere = everywhere && has_tag(file->properties, tag);
    const tag_list tags{str::string_pool::instance().intern(str::text_range(tag))};
    prop::metadata_edits edits;
    // The second argument holds the tags to add, the third those to remove.
    if (everywhere)
        add_tag_props(edits, {}, tags);
    else
        add_tag_props(edits, tags, {});
    return edits;
}

void toggle_tag(view_state& state, const std::string& tag)
{
    const media_release_guard files_change(state.context());
    state.options().record_features(tag_feature_bit);
    const item_set& selected = state.selection().selected();
    // modify_items makes the same check; refusing here first shows the message under this
    // command's own title.
    if (const platform::result<void> allowed = selected.can_modify(/*folders_allowed=*/false); !allowed) {
        tell(state, icon::tag, "Tag selected items", allowed.text());
        return;
    }
    modify_items(state, icon::tag, "tag", tag_toggle_edits(selected, tag));
}

void toggle_flags(view_state& state, std::int32_t flag)
{
    for (const auto& file : state.selection().selected().files) {
        // Each file is decided alone: with flag 2, files holding 0, 2 and 1 end with 2, 0 and 2.
        file->flag = file->flag == flag ? 0 : flag;
        // The item changes at once and the database later, so the path and the new value are
        // captured as copies and the queued work never touches the item.
        state.async().queue_database([path = file->path().str(), value = file->flag](database& db) {
            db.store_item_flag(path, value);
        });
    }
    state.request_layout();
}

bool selection_flagged(const item_set& selected, std::int32_t flag)
{
    // Without this test an empty selection would pass both loops and count as flagged.
    if (selected.folders.empty() && selected.files.empty())
        return false;
    for (const auto& folder : selected.folders)
        if (folder->flag != flag)
            return false;
    for (const auto& file : selected.files)
        if (file->flag != flag)
            return false;
    return true;
}

file_path download_suggestion(const folder_path& folder, std::string_view name)
{
    const std::string clean = clean_web_file_name(name);
    file_path candidate(folder, clean);
    const std::size_t dot = find_extension(clean);
    // Both parts are views into the cleaned name, which must live until the loop ends. With the
    // dot at 3, "cat.jpg" splits into "cat" and ".jpg"; without a dot the extension is empty.
    const std::string_view stem = std::string_view(clean).substr(0, dot == std::string::npos ? clean.size() : dot);
    const std::string_view extension = dot == std::string::npos ? std::string_view() : std::string_view(clean).substr(dot);
    // The plain name is tried first, then numbers from 1 up until no file has the name. Nothing is
    // created, so the name is only a proposal for the dialog.
    for (int n = 1; platform::file_exists(candidate.str()); ++n)
        candidate = file_path(folder, numbered_file_name(stem, n, extension));
    return candidate;
}

// The dialog runs on the calling thread, the transfer on a worker, and the outcome returns through
// queue_ui because it opens a pop-up or navigates.
void download_item(view_state& state, const cloud_provider_registry& providers)
{
    const std::shared_ptr<file_item> shown = shown_cloud_item(state);
    if (!shown)
        return;
    const std::string name = clean_web_file_name(shown->name.c_str(), shown->cloud_id.c_str());
    const std::optional<file_path> picked = ui::save_file_dialog(
        download_suggestion(folder_path(state.options().texts_snapshot().out_folder), name), main_window());
    if (!picked)
        return;
    const file_path chosen = *picked;
    // Remembered before the transfer starts, so the folder is offered next time even when this
    // download fails.
    state.options().change_texts([&chosen](settings::texts& t) { t.out_folder = chosen.folder().str(); });
    const cloud_target target = target_of(state, providers, *shown);
    // The key and id are copied as strings, so the worker does not need the item; the state and
    // registry are held by reference.
    state.queue_async([&state, &providers, provider = target.provider, key = shown->folder.str(),
                       id = std::string(shown->cloud_id.c_str()), chosen] {
        // The account is looked up again by its key; the captured provider serves just for the
        // failure text.
        if (!download_cloud_item(cloud_accounts(state.options()), providers, key, id, chosen, {})) {
            const std::string why = cloud_failure_text(*provider, "The item could not be downloaded.");
            state.queue_ui([&state, why] { tell(state, icon::cloud, "Download", why); });
            return;
        }
        state.queue_ui([&state, chosen] { (void)state.navigation().open_path(chosen); });
    });
}

void open_in_browser(view_state& state, const cloud_provider_registry& providers)
{
    const std::shared_ptr<file_item> shown = shown_cloud_item(state);
    if (!shown)
        return;
    const cloud_target target = target_of(state, providers, *shown);
    // Asking the service may take a request: on a worker, as a download.
    state.queue_async([&state, provider = target.provider, account = target.account,
                       id = std::string(shown->cloud_id.c_str())] {
        const std::string address = provider->web_url(*account, id);
        // An empty address stands for failure as well as for an item without a page; the
        // provider's text tells them apart where it has one.
        if (address.empty()) {
            const std::string why = cloud_failure_text(*provider, "The item has no web page.");
            state.queue_ui([&state, why] { tell(state, icon::cloud, "Open in browser", why); });
            return;
        }
        state.queue_ui([address] { (void)open_web_page(address); });
    });
}

std::string map_address(const std::string& host, double latitude, double longitude)
{
    // Latitude comes first, and a negative value keeps its sign after the plus: 51.5 and -0.125
    // give "loc:51.500000+-0.125000".
    return "https://" + host + "/maps?z=12&t=m&q=loc:" + fixed_six(latitude) + "+" + fixed_six(longitude);
}

std::shared_ptr<file_item> first_located_file(const item_set& selected)
{
    // Tests for missing values, not zeros, so a file at 0, 0 counts as located; one with a single
    // coordinate does not.
    for (const auto& file : selected.files)
        if (!file->properties.is_null(prop::latitude) && !file->properties.is_null(prop::longitude))
            return file;
    return nullptr;
}

void open_in_maps(view_state& state)
{
    const std::shared_ptr<file_item> located = first_located_file(state.selection().selected());
    if (!located)
        return;
    const std::string host = read_service_identifiers(service_identifiers_path()).map_host;
    (void)open_web_page(map_address(host, located->properties.get_real(prop::latitude, 0.0f),
                                    located->properties.get_real(prop::longitude, 0.0f)));
}

bool open_web_page(const std::string& address)
{
    const platform::io_result opened = platform::open_web_address(address);
    // This error is taken as a refused address scheme; the log line leaves the address itself out.
    // Other failures return false without a log line here.
    if (opened.error == EACCES) {
        log_line("refused to open a web page whose address is not http or https");
        return false;
    }
    return opened.ok();
}

}  // namespace te
