// platform/temp_names.h: the names of the hidden temporary files that whole
// file writes make beside their targets, and the sweep that removes those a
// killed writer left behind.
//
// A name is ".tessavorin-<pid>-<start>-<serial><suffix>": the writing
// process's id and its start time (clock ticks after boot, as
// /proc/<pid>/stat gives it) tell later runs whether the writer still runs,
// without any shared state. Files that a library makes from such a name
// (Exempi's "<name>._00_") carry the same mark. A killed write leaves a
// full-size copy of the file it was writing; the first staged write of a
// run into a folder removes every such file of a process that is gone, so
// leftovers never pile up. Only regular files owned by this user are
// removed. Any thread.
#pragma once

#include "platform/write_fs.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// How every temporary name of the program begins.
inline constexpr std::string_view temp_name_prefix = ".tessavorin-";

// A fresh temporary file name (no folder) for this process: its mark and
// `serial` in hexadecimal, then `suffix`.
std::string temp_name(std::uint64_t serial, std::string_view suffix);

// True when `name` is a temporary name of a process that no longer runs
// (its id is gone or now belongs to a process started at another time).
// False for every other name, this process's own among them.
bool is_stale_temp(std::string_view name);

// Removes, through `fs`, the stale temporary files (regular files owned by
// this user) directly in `folder`; returns how many went. A folder that
// cannot be listed gives 0.
int sweep_stale_temps(write_fs_i& fs, const std::string& folder);

// sweep_stale_temps for the first call of this run on `folder`; later calls
// on it do nothing (what a live writer leaves is swept by the next run).
void sweep_stale_temps_once(write_fs_i& fs, const std::string& folder);

}  // namespace platform
