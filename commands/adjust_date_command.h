// commands/adjust_date_command.h: "Adjust Date and Time" (Ctrl+Shift+D):
// the selected files' dates shifted by one common offset so that the
// earliest starts at the date and time the user picks; the gaps between
// them stay. Each file gets its new date as its Created property and as
// its file time (the modification time: Linux file systems offer no
// settable creation time). User-interface thread, the writing on a worker.
#pragma once

#include "catalogue/item_set.h"
#include "foundation/date.h"
#include "foundation/file_path.h"
#include "metadata/xmp_writer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace te {

class command_i;
class file_item;
class results_i;
class status_i;

// The date the command shifts: the Created property (a local clock time),
// else the file's modification time (UTC; the time the command sets) as a
// local clock time.
date_t adjusted_date_of(const file_item& file);

// The earliest and the latest adjusted_date_of over the selected files
// (folders are not looked at); zero dates when there are none.
struct date_range {
    date_t first;
    date_t last;
};
date_range adjusted_date_range(const item_set& selected);

// `date` moved by `offset` (FILETIME ticks, either sign); nothing when the
// result is no date the Created property can hold (whole seconds since
// 2000 in a signed 32-bit number, 1931-12-13 to 2068-01-19).
[[nodiscard]] std::optional<date_t> shifted_date(date_t date, std::int64_t offset);

// One file of a run and the date it is shifted from.
struct dated_file {
    file_path path;
    date_t date;
};
std::vector<dated_file> dated_files(const item_set& selected);

// Moves every file of `files` by `new_start` - `old_start`: its Created
// property written (whole seconds), then its modification time set to the
// new date as UTC (whole milliseconds), each file reported. A file whose
// new date cannot be held is recorded failed and left unchanged; one whose
// metadata cannot be written is recorded failed but still gets its file
// time. Stops after the file in progress when cancelled.
void adjust_file_dates(const std::vector<dated_file>& files, date_t old_start, date_t new_start,
                       const prop::xmp_io::write_options& options, results_i& results, status_i& status);

std::shared_ptr<command_i> make_adjust_date_command();

}  // namespace te
