#include "commands/import_command.h"

#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "commands/command.h"
#include "commands/drive_list.h"
#include "commands/folder_walk.h"
#include "commands/item_results.h"
#include "commands/main_window.h"
#include "commands/results_popup.h"
#include "foundation/status.h"
#include "media/codecs.h"
#include "metadata/property_key.h"
#include "platform/file_system.h"
#include "render/icon_numbers.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/choices.h"
#include "ui/composite_inputs.h"
#include "ui/control_factories.h"
#include "ui/dialog_buttons.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/title.h"

#include <QPointer>

#include <climits>
#include <cstdio>
#include <deque>

namespace te {
namespace {

constexpr char title[] = "Import";
constexpr int dialog_width = 450;
constexpr std::uint64_t feature_bit = std::uint64_t{0x1000} << 32;

// One file found by the scan and the item it becomes at its destination.
struct found_file {
    std::string source;
    std::shared_ptr<file_item> item;
};

// The date of a file without a Created property: its birth time, unless
// its last write is older (a file copied with its times kept was born when
// it was copied, after it was last written).
date_t file_date(const listed_file& file)
{
    if (file.created.value() == 0 || (file.modified.value() != 0 && file.modified < file.created))
        return file.modified;
    return file.created;
}

// The item the file `path` (listed as `info`) becomes under `destination`,
// with its metadata, embedded picture and picture signature.
std::shared_ptr<file_item> destination_item(pix::codecs& codecs, const std::string& path,
                                            const platform::file_info& info, const std::string& destination)
{
    const listed_file source = listing_of(file_path(path), info);
    pix::image picture;
    prop::set scanned;
    (void)codecs.scan_metadata(source.path, picture, scanned);
    const file_kind kind = file_type::find(path.c_str()).kind;
    image_signature signature;
    if ((kind == file_kind::photo || kind == file_kind::video) && picture.is_complete())
        signature = codecs.image_signature(picture);
    date_t date = scanned.get_date(prop::created, date_t());
    if (date.value() == 0)
        date = file_date(source);
    const civil_time day = date.to_civil().value_or(civil_time{});

    listed_file placed = source;
    placed.path = file_path(folder_path(day_folder(destination, day.year, day.month, day.day)), source.path.name().c_str());
    auto item = std::make_shared<file_item>(placed);
    item->set_thumbnail(picture, item->modified);
    item->signature = signature;
    prop::set properties = item->properties;
    properties.merge(scanned);
    item->set_properties(properties);
    return item;
}

// The files below `source`, breadth first; stops early when cancelled.
std::vector<found_file> scan_files(const import_job& job, status_i& status)
{
    pix::codecs codecs;
    std::vector<found_file> found;
    walk_files(
        {job.source}, [&status](const std::string& folder) { status.message("Scanning " + folder); },
        [&](const std::string& path, const platform::file_info& info) {
            found.push_back({path, destination_item(codecs, path, info, job.destination)});
        },
        [&status] { return status.is_cancelled(); });
    return found;
}

// Makes the item's folder when it is missing; false when it cannot be made
// (a destination that is not absolute never is).
bool ensure_destination(const folder_path& folder)
{
    return folder.exists() || folder.ensure_exists();
}

class import_command final : public command_i {
public:
    explicit import_command(const platform::removable_volumes_i& volumes) : m_volumes(volumes) {}

    void invoke(view_state& state) override;

private:
    // The drives, counted on a worker while the pop-up shows that it scans;
    // none when the user closed the pop-up first.
    std::optional<std::vector<drive_info>> scan_drives(view_state& state, ::ui::messge_popup& popup) const;

    const platform::removable_volumes_i& m_volumes;
};

std::optional<std::vector<drive_info>> import_command::scan_drives(view_state& state,
                                                                   ::ui::messge_popup& popup) const
{
    popup.show_busy(icon::import, "Scanning for imports...");
    auto scanned = std::make_shared<std::optional<std::vector<drive_info>>>();
    const QPointer<::ui::messge_popup> alive(&popup);
    state.queue_async([&state, &volumes = m_volumes, scanned, alive] {
        std::vector<drive_info> drives = list_drives(volumes, /*count_files=*/true);
        state.queue_ui([scanned, alive, drives = std::move(drives)] {
            *scanned = drives;
            if (alive)
                alive->host().close_dialog();
        });
    });
    (void)popup.run_modal();
    return *scanned;
}

void import_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(main_window());
    auto drives = scan_drives(state, popup);
    if (!drives)
        return;
    settings& options = state.options();
    const settings::texts texts = options.texts_snapshot();
    std::string source = texts.import_src_path;
    std::string destination = texts.import_dest_path;
    bool move = options.import_move;
    std::deque<bool> chosen(drives->size(), false);
    bool from_folder = drives->empty();
    if (!drives->empty())
        chosen.front() = true;

    ::ui::control_host& host = popup.host();
    ::ui::control_list controls{
        ::ui::make_title(host, icon::import, title),
        ::ui::make_label(host, "Copy files from a memory card or removable drive to this computer."),
        ::ui::make_label(host, "Items are imported into a year/day folder structure. Existing items are ignored."),
        ::ui::make_label(host, "Source:")};
    for (std::size_t i = 0; i < drives->size(); ++i) {
        auto radio = std::make_shared<::ui::Check>(host, icon::drive, (*drives)[i].display, chosen[i], /*radio=*/true);
        radio->detail = (*drives)[i].details;
        controls.push_back(radio);
    }
    auto folder_choice =
        std::make_shared<::ui::Check>(host, icon::import, "From a selected folder", from_folder, /*radio=*/true);
    folder_choice->nested = ::ui::make_folder_picker(host, source);
    controls.push_back(folder_choice);
    controls.push_back(::ui::make_label(host, "Destination folder:"));
    controls.push_back(::ui::make_folder_picker(host, destination));
    controls.push_back(std::make_shared<::ui::Check>(host, "Move imported items.", move));
    controls.push_back(std::make_shared<::ui::OkCancel>(host, "&Import"));
    popup.show_controls(controls, dialog_width);
    const int answer = popup.run_modal();
    options.import_move = move;
    options.change_texts([&](settings::texts& t) {
        t.import_src_path = source;
        t.import_dest_path = destination;
    });
    if (answer != ::ui::id_ok)
        return;
    options.record_features(feature_bit);

    for (std::size_t i = 0; i < drives->size(); ++i)
        if (chosen[i])
            source = (*drives)[i].root;
    auto last_folder = std::make_shared<std::optional<folder_path>>();
    item_index_state& index = state.index();
    run_over_items(state, popup, icon::import, title, INT_MAX,
                   [&options, &index, source, last_folder](item_results& results) {
                       const import_job job{source, options.texts_snapshot().import_dest_path, options.import_move};
                       *last_folder = import_files(job, &index, results, results,
                                                   [&results](int total) { results.set_total(total); });
                   });
    if (*last_folder) {
        search_t shown;
        shown.selectors.push_back(item_selector{**last_folder});
        (void)state.navigation().navigate(shown);
    }
}

}  // namespace

std::string day_folder(const std::string& destination, int year, int month, int day)
{
    char sub[64];
    std::snprintf(sub, sizeof sub, "%04d/%04d-%02d-%02d", year, year, month, day);
    return destination.empty() || destination.back() == '/' ? destination + sub : destination + "/" + sub;
}

std::optional<folder_path> import_files(const import_job& job, item_index_state* index, results_i& results,
                                        status_i& status, const std::function<void(int)>& set_total,
                                        platform::write_fs_i& fs)
{
    std::optional<folder_path> last;
    const std::vector<found_file> found = scan_files(job, status);
    set_total(static_cast<int>(found.size()));
    for (const found_file& file : found) {
        if (status.is_cancelled())
            break;
        const std::shared_ptr<file_item>& item = file.item;
        if (job.destination.empty() || job.destination[0] != '/' || !ensure_destination(item->folder)) {
            status.complete_with_message("The destination folder '" + item->folder.str()
                                         + "' cannot be opened or created.");
            return last;
        }
        const std::string name = item->name.c_str();
        results.start_item(name);
        const std::string target = item->path().str();
        if (platform::file_exists(target)) {
            results.record(name, item_outcome::ignored_existing);
            continue;
        }
        const platform::io_result placed = job.move ? fs.move_no_replace(file.source, target)
                                                    : fs.copy(file.source, target);
        if (!placed) {
            results.record(name, item_outcome::failed);
            status.complete_with_message(placed.text());
            return last;
        }
        item->properties.set_date(prop::imported, date_t::now());
        last = item->folder;
        if (index)
            index->update_item(*item);
        results.record(name, item_outcome::processed);
    }
    status.complete_with_message("");
    return last;
}

std::shared_ptr<command_i> make_import_command(const platform::removable_volumes_i& volumes)
{
    return std::make_shared<import_command>(volumes);
}

}  // namespace te
