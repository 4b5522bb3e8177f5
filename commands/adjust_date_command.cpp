/*
 * Shifts the dates of the selected files by one common offset, so that the earliest lands on a
 * start the user picks. invoke() works out the date range, shows the dialog and hands a list of
 * paths and dates to run_metadata_edits(), whose callback runs adjust_file_dates(). That computes
 * the offset once and moves the files one by one through adjust_one() and shifted_date(). The
 * range and the list both take a file's date from adjusted_date_of(), so the start shown and the
 * dates moved agree.
 */
#include "commands/adjust_date_command.h"

#include "catalogue/file_item.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/item_results.h"
#include "commands/main_window.h"
#include "commands/metadata_run.h"
#include "commands/results_popup.h"
#include "foundation/date.h"
#include "foundation/error_log.h"
#include "foundation/status.h"
#include "foundation/text_format.h"
#include "metadata/metadata_edits.h"
#include "metadata/metadata_update.h"
#include "metadata/property_key.h"
#include "platform/date_locale.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "render/icon_numbers.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/choices.h"
#include "ui/control_factories.h"
#include "ui/dialog_buttons.h"
#include "ui/display_controls.h"
#include "ui/help.h"
#include "ui/images.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/title.h"

#include <algorithm>

namespace te {
namespace {

constexpr char adjust_date_title[] = "Adjust date";
constexpr int adjust_date_dialog_width = 400;
// Bit 40. The cast comes first because shifting a plain int by 32 would be undefined.
constexpr std::uint64_t adjust_date_feature_bit = std::uint64_t{0x100} << 32;
constexpr char adjust_date_help_text[] =
    "Items in this date range will be modified to start at a new date and time. The time gap between items will "
    "be preserved.\nFor example, if you have 2 photos taken one hour apart, after the update they will still be "
    "one hour apart.\nThis is useful if your camera date was set wrongly and you need to fix photo and video "
    "dates.";

// "FORMAT DATE TIME" of `date` in the user's locale. A date after today
// is shown too: it is where an earlier shift put the files, and the user
// moves them back from it.
std::string date_line(const char* format, date_t date)
{
    // UINT64_MAX in place of today lifts the upper bound. A date that is still implausible, or has
    // no civil form, leaves the day blank while the time is printed all the same.
    const auto civil = is_plausible_day(date.day_number(), UINT64_MAX) ? date.to_civil() : std::nullopt;
    const platform::date_locale& locale = platform::date_locale::user();
    const std::string day = civil ? locale.short_date(*civil) : std::string();
    return str::format(format, day.c_str(), date.to_time_text().c_str());
}

// Moves one file; false when its new date cannot be held or its metadata
// was not written.
bool adjust_one(const dated_file& file, std::int64_t offset, const prop::xmp_io::write_options& options)
{
    const std::string name = file.path.name().c_str();
    const auto moved = shifted_date(file.date, offset);
    if (!moved) {
        log_line("date of " + file_for_log(name)
                 + " not adjusted: the new date lies beyond what its metadata can hold");
        return false;
    }
    // The edit carries the Created date alone, in local time; only the file time set further down
    // is converted to UTC.
    prop::metadata_edits edits;
    edits.values.set_date(prop::created, *moved);
    const platform::result<prop::xmp_io::write_notice> written = prop::update_metadata(file.path, edits, options);
    if (!written)
        log_line("date of " + file_for_log(name) + " not written: " + written.text());
    // The file time follows even when the metadata failed; a failure here
    // leaves only the listed time behind.
    (void)platform::set_file_time(file.path.str(), static_cast<std::int64_t>(platform::local_to_utc(moved->value())));
    // The metadata write alone decides the result, so a file whose time was set but whose metadata
    // failed counts as failed.
    return written.ok();
}

class adjust_date_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_modifiable(state); }
};

void adjust_date_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(state.context(), main_window());
    const auto selected = modifiable_selection(state, popup, adjust_date_title);
    if (!selected)
        return;
    const date_range range = adjusted_date_range(*selected);
    // Starts at the earliest date. If the user confirms it unchanged the offset is 0, yet the
    // files are still written, and one without a Created date gains one from its file time.
    date_t new_start = range.first;

    ::ui::control_host& host = popup.host();
    popup.show_controls(
        ::ui::control_list{::ui::make_title(host, icon::dates, adjust_date_title),
         ::ui::make_images(host, *selected, selection_text(*selected, "%s will be adjusted.")),
         std::make_shared<::ui::Help>(host, adjust_date_help_text), ::ui::make_label(host, "Selected items are in the date range:"),
         ::ui::make_bullet(host, date_line("Starting %s %s", range.first)),
         ::ui::make_bullet(host, date_line("Ending %s %s", range.last)), ::ui::make_label(host, "New Starting Date:"),
         std::make_shared<::ui::Date>(host, std::string(), new_start), std::make_shared<::ui::OkCancel>(host, "Update")},
        adjust_date_dialog_width);
    // Any result but 1 leaves before a feature is recorded or a file touched.
    if (popup.run_modal() != 1)
        return;

    state.options().record_features(adjust_date_feature_bit);
    // The callback owns copies of all it needs: the list, both starts and the write options. It
    // reads neither the view state nor the selected items while it runs. `results` is passed twice
    // because it serves as both the result sink and the cancellable status.
    run_metadata_edits(state, popup, icon::dates, adjust_date_title, *selected,
                       [files = dated_files(*selected), old_start = range.first, new_start,
                        write = write_options_of(state)](item_results& results) {
                           adjust_file_dates(files, old_start, new_start, write, results, results);
                       });
}

}  // namespace

date_t adjusted_date_of(const file_item& file)
{
    // Also a Created date after today, which other readers take for none.
    const auto created = file.properties.entries_of(prop::created);
    // Only the first Created entry counts; an empty one falls through to the file time.
    if (!created.empty() && !created.front().is_empty(UINT64_MAX))
        return date_t::from_seconds_since_2000(created.front().value.i);
    // The modified time is UTC, so it is brought to local time to be comparable with Created
    // dates.
    return date_t(platform::utc_to_local(file.modified));
}

date_range adjusted_date_range(const item_set& selected)
{
    date_range range;
    for (const auto& file : selected.files) {
        const date_t date = adjusted_date_of(*file);
        // A value of 0 means no date has been taken yet; a plain minimum would stay at 0. Files at
        // 10:00, 09:00 and 11:00 give a first of 10:00, 09:00, 09:00 and a last of 10:00, 10:00,
        // 11:00.
        range.first = range.first.value() == 0 ? date : std::min(range.first, date);
        range.last = std::max(range.last, date);
    }
    return range;
}

// Works on the unsigned value and returns nothing when the shift would pass either end of its
// range, rather than wrapping to an unrelated date.
std::optional<date_t> shifted_date(date_t date, std::int64_t offset)
{
    const std::uint64_t value = date.value();
    std::uint64_t moved = 0;
    if (offset < 0) {
        // Negating the lowest int64 directly would overflow, so 1 is added before the negation and
        // again after it: -5 becomes -4, then 4, then 5.
        const auto back = static_cast<std::uint64_t>(-(offset + 1)) + 1;
        if (value < back)
            return std::nullopt;
        moved = value - back;
    } else {
        moved = value + static_cast<std::uint64_t>(offset);
        // An unsigned sum that overflows wraps round to less than it started from.
        if (moved < value)
            return std::nullopt;
    }
    // Refused even though the arithmetic fitted: a date that comes out as 0 seconds since 2000 is
    // not written, and adjust_one() reports the file as failed.
    if (date_t(moved).to_seconds_since_2000() == 0)
        return std::nullopt;
    return date_t(moved);
}

// Takes the dates before any file is changed, so the run does not depend on the items afterwards.
std::vector<dated_file> dated_files(const item_set& selected)
{
    std::vector<dated_file> out;
    out.reserve(selected.files.size());
    for (const auto& file : selected.files)
        out.push_back({file->path(), adjusted_date_of(*file)});
    return out;
}

// One offset for every file keeps the gaps: with an old start of 10:00 and a new one of 12:30, a
// file at 11:00 moves to 13:30. A file that fails is recorded and the rest still follow.
void adjust_file_dates(const std::vector<dated_file>& files, date_t old_start, date_t new_start,
                       const prop::xmp_io::write_options& options, results_i& results, status_i& status)
{
    // Two's complement difference: any two FILETIME values are less than
    // 2^63 apart.
    const auto offset = static_cast<std::int64_t>(new_start.value() - old_start.value());
    for (const dated_file& file : files) {
        const std::string name = file.path.name().c_str();
        results.start_item(name);
        results.record_success(name, adjust_one(file, offset, options));
        // Checked after a file is finished, so cancelling never leaves one half done by this loop;
        // files already moved stay moved.
        if (status.is_cancelled())
            break;
    }
    // Reached after a cancel and for an empty list as well, so the status is completed in each
    // case.
    status.complete_with_message("");
}

std::shared_ptr<command_i> make_adjust_date_command()
{
    return std::make_shared<adjust_date_command>();
}

}  // namespace te
