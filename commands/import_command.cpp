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
#include "metadata/file_source.h"
#include "platform/file_system.h"
#include "platform/file_transfer.h"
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

#include <algorithm>
#include <climits>
#include <cstdio>
#include <deque>

namespace te {
namespace {

constexpr char import_title[] = "Import";
constexpr int import_dialog_width = 450;
constexpr std::uint64_t import_feature_bit = std::uint64_t{0x1000} << 32;

// Numbers tried for a free name before a file is given up.
constexpr int max_name_number = 10000;

// One file found by the scan: what it is, what was read of it and the
// folder it goes to.
struct found_file {
    std::string source;
    listed_file listing;  // of the source
    file_kind kind = file_kind::other;
    pix::image picture;   // the embedded picture, the item's thumbnail
    prop::set scanned;
    image_signature signature;  // of the embedded picture; empty without one
    folder_path destination;
    int owner = -1;  // the file whose sidecar this is, an index into the found files; -1 for none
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

bool is_sidecar_kind(file_kind kind)
{
    return kind == file_kind::xmp_sidecar || kind == file_kind::thumbnail_sidecar || kind == file_kind::subtitles;
}

// The file `path` (listed as `info`) with its metadata, embedded picture,
// picture signature and the day folder under `destination` of its date.
found_file scanned_file(pix::codecs& codecs, const std::string& path, const platform::file_info& info,
                        const std::string& destination)
{
    found_file found;
    found.source = path;
    found.listing = listing_of(file_path(path), info);
    found.kind = file_type::find(path.c_str()).kind;
    (void)codecs.scan_metadata(found.listing.path, found.picture, found.scanned);
    if (is_pictured_kind(found.kind) && found.picture.is_complete())
        found.signature = codecs.image_signature(found.picture);
    date_t date = found.scanned.get_date(prop::created, date_t());
    if (date.value() == 0)
        date = file_date(found.listing);
    const civil_time day = date.to_civil().value_or(civil_time{});
    found.destination = folder_path(day_folder(destination, day.year, day.month, day.day));
    return found;
}

// The part of a file name that a photo and its sidecars share: up to its
// first '.' that does not lead the name ("IMG_1" of "IMG_1.CR2", "IMG_1.xmp"
// and "IMG_1.jpg.xmp").
std::string_view shared_stem(std::string_view name)
{
    return name.substr(0, name.find('.', 1));
}

// Gives each sidecar of `found` (".xmp", ".thm", ".srt") the file of its
// folder it describes, by their shared stem (case ignored), a photo or a
// video first: the sidecar goes where that file goes.
void pair_sidecars(std::vector<found_file>& found)
{
    for (found_file& sidecar : found) {
        if (!is_sidecar_kind(sidecar.kind))
            continue;
        const std::string stem(shared_stem(sidecar.listing.path.name().c_str()));
        for (std::size_t i = 0; i < found.size(); ++i) {
            const found_file& owner = found[i];
            if (is_sidecar_kind(owner.kind) || owner.listing.path.folder() != sidecar.listing.path.folder()
                || str::icmp(std::string(shared_stem(owner.listing.path.name().c_str())).c_str(), stem.c_str()) != 0)
                continue;
            if (sidecar.owner < 0 || (is_pictured_kind(owner.kind) && !is_pictured_kind(found[sidecar.owner].kind)))
                sidecar.owner = static_cast<int>(i);
        }
        if (sidecar.owner >= 0)
            sidecar.destination = found[sidecar.owner].destination;
    }
}

// The indexes of `found` in the order they are placed: each file followed
// by its sidecars, so that they take its name's number.
std::vector<std::size_t> placing_order(const std::vector<found_file>& found)
{
    std::vector<std::vector<std::size_t>> sidecars(found.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        if (found[i].owner >= 0)
            sidecars[static_cast<std::size_t>(found[i].owner)].push_back(i);
    std::vector<std::size_t> order;
    order.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i].owner >= 0)
            continue;
        order.push_back(i);
        order.insert(order.end(), sidecars[i].begin(), sidecars[i].end());
    }
    return order;
}

// True when the files `a` and `b` hold the same bytes; false when either
// cannot be read.
bool same_bytes(const std::string& a, const std::string& b)
{
    const file_source left(a);
    const file_source right(b);
    if (!left.is_open() || !right.is_open() || left.size() != right.size())
        return false;
    std::vector<std::uint8_t> left_bytes(std::size_t{1} << 16);
    std::vector<std::uint8_t> right_bytes(left_bytes.size());
    for (std::uint64_t at = 0; at < left.size(); at += left_bytes.size()) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left_bytes.size(), left.size() - at));
        const std::span<std::uint8_t> l(left_bytes.data(), n);
        const std::span<std::uint8_t> r(right_bytes.data(), n);
        if (!left.read(at, l) || !right.read(at, r) || !std::equal(l.begin(), l.end(), r.begin()))
            return false;
    }
    return true;
}

// True when the file at `existing` is `file` imported before: the same
// bytes, or, for a photo or video whose metadata was edited since, the
// same picture signature and the same Created date to the second.
bool is_same_file(pix::codecs& codecs, const found_file& file, const std::string& existing)
{
    if (same_bytes(file.source, existing))
        return true;
    const date_t created = file.scanned.get_date(prop::created, date_t());
    if (file.signature.is_empty() || created.value() == 0)
        return false;
    pix::image picture;
    prop::set scanned;
    (void)codecs.scan_metadata(file_path(existing), picture, scanned);
    if (!picture.is_complete() || scanned.get_date(prop::created, date_t()) != created)
        return false;
    return codecs.image_signature(picture) == file.signature;
}

// Where a file goes in its folder: the number its name takes (1: the name
// itself) and whether that name holds the same file already.
struct name_choice {
    int number = 1;
    bool same = false;
};

// The first number from 1 on whose name in the destination is free or
// holds `file` already; none when every number up to the limit is taken.
std::optional<name_choice> choose_name(pix::codecs& codecs, const found_file& file)
{
    const std::string name = file.listing.path.name().c_str();
    for (int n = 1; n < max_name_number; ++n) {
        const std::string target = file_path(file.destination, platform::numbered_name(name, n)).str();
        if (!platform::file_exists(target))
            return name_choice{n, false};
        if (is_same_file(codecs, file, target))
            return name_choice{n, true};
    }
    return std::nullopt;
}

// The item `file` becomes as `name` in its destination folder.
std::shared_ptr<file_item> placed_item(const found_file& file, const std::string& name)
{
    listed_file placed = file.listing;
    placed.path = file_path(file.destination, name);
    auto item = std::make_shared<file_item>(placed);
    item->set_thumbnail(file.picture, item->modified);
    item->signature = file.signature;
    prop::set properties = item->properties;
    properties.merge(file.scanned);
    item->set_properties(properties);
    return item;
}

// The files below `source`, breadth first, hidden ones passed over, each
// sidecar sent where its file goes; stops early when cancelled.
std::vector<found_file> scan_files(const import_job& job, status_i& status)
{
    pix::codecs codecs;
    std::vector<found_file> found;
    walk_files(
        {job.source}, [&status](const std::string& folder) { status.message("Scanning " + folder); },
        [&](const std::string& path, const platform::file_info& info) {
            found.push_back(scanned_file(codecs, path, info, job.destination));
        },
        [&status] { return status.is_cancelled(); });
    pair_sidecars(found);
    return found;
}

// Makes the folder when it is missing; false when it cannot be made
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
    ::ui::messge_popup popup(state.context(), main_window());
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
        ::ui::make_title(host, icon::import, import_title),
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
    popup.show_controls(controls, import_dialog_width);
    const int answer = popup.run_modal();
    options.import_move = move;
    options.change_texts([&](settings::texts& t) {
        t.import_src_path = source;
        t.import_dest_path = destination;
    });
    if (answer != ::ui::id_ok)
        return;
    options.record_features(import_feature_bit);

    for (std::size_t i = 0; i < drives->size(); ++i)
        if (chosen[i])
            source = (*drives)[i].root;
    auto last_folder = std::make_shared<std::optional<folder_path>>();
    item_index_state& index = state.index();
    run_over_items(state, popup, icon::import, import_title, INT_MAX,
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
    pix::codecs codecs;
    // The number each placed file's name took, for its sidecars.
    std::vector<int> numbers(found.size(), 1);
    for (const std::size_t i : placing_order(found)) {
        if (status.is_cancelled())
            break;
        const found_file& file = found[i];
        if (job.destination.empty() || job.destination[0] != '/' || !ensure_destination(file.destination)) {
            status.complete_with_message("The destination folder '" + file.destination.str()
                                         + "' cannot be opened or created.");
            return last;
        }
        const std::string source_name = file.listing.path.name().c_str();
        results.start_item(source_name);
        // A sidecar takes its file's number and never replaces one; any other
        // file takes the first name that is free or holds it already.
        std::optional<name_choice> choice;
        if (file.owner >= 0) {
            const int n = numbers[static_cast<std::size_t>(file.owner)];
            const bool taken =
                platform::file_exists(file_path(file.destination, platform::numbered_name(source_name, n)).str());
            choice = name_choice{n, taken};
        } else {
            choice = choose_name(codecs, file);
        }
        if (!choice) {
            results.record(source_name, item_outcome::failed);
            continue;
        }
        numbers[i] = choice->number;
        const std::string name = platform::numbered_name(source_name, choice->number);
        if (choice->same) {
            results.record(name, item_outcome::ignored_existing);
            continue;
        }
        const std::shared_ptr<file_item> item = placed_item(file, name);
        const std::string target = item->path().str();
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
