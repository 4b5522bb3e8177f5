// commands/item_actions.h: what commands and the media control do to the
// selected items and to the shown item: metadata edits written into every
// selected file behind a progress pop-up, a tag switched on or off across
// the selection, the item flags, a cloud item downloaded or opened in the
// web browser, and the map opened at a file's coordinates.
//
// Metadata is written on an async worker through the metadata writers
// (prop::update_metadata), one file at a time; a file that cannot be
// written is recorded as failed and left exactly as it was, and the run
// goes on. Web pages open only as http or https addresses, never as
// anything the desktop would run or show as a local file. Names a web
// service gives become file names only once cleaned
// (foundation/web_file_name.h).
//
// The operations taking a view_state run on the user-interface thread;
// the others are pure or run on any thread, as each says.
#pragma once

#include "foundation/file_path.h"
#include "foundation/folder_path.h"
#include "metadata/metadata_edits.h"
#include "metadata/xmp_writer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace te {

class cloud_provider_registry;
class file_item;
class item_set;
class results_i;
class status_i;
class view_state;

// ---- Metadata edits.

// Writes `edits` into every selected file of `state`: a selection that
// holds a folder, a cloud item or a read-only file, or nothing, gets a
// message pop-up with `icon`, `title` and the reason, and nothing is
// written; otherwise, while a media_release_guard holds, a results pop-up
// shows the run on an async worker (write_metadata_edits) until it is
// complete. Returns the files written (none when refused).
std::vector<file_path> modify_items(view_state& state, int icon, const std::string& title,
                                    const prop::metadata_edits& edits);

// The run's body (any thread): for each of `files` in order, starts the
// item, writes `edits` with `options` through `fs` and records the
// outcome; a failure is recorded as "NAME: reason" (the cause the user
// reads, "a.jpg: Read-only file system") and logged with the writer's
// whole error. Stops after the current file once `status` is cancelled;
// completes with the notices of the files written ("NAME: notice" lines:
// an edit saved in a sidecar, a text repaired), "" when none. Each file
// written is appended to `written_files` when given.
void write_metadata_edits(const std::vector<file_path>& files, const prop::metadata_edits& edits,
                          const prop::xmp_io::write_options& options, results_i& results, status_i& status,
                          platform::write_fs_i& fs = platform::system_write_fs(),
                          std::vector<file_path>* written_files = nullptr);

// The edits that switch `tag` across the files of `selected`: removing it
// when every file already has a Tag property equal to it, else adding it.
// No place change.
prop::metadata_edits tag_toggle_edits(const item_set& selected, std::string_view tag);

// Switches `tag` across the selection (tag_toggle_edits, then modify_items
// with the tag icon and "tag"); a selection that cannot be modified gets
// the message pop-up titled "Tag selected items". Records the tag feature.
void toggle_tag(view_state& state, const std::string& tag);

// ---- Flags.

// For each selected file: its flag becomes 0 when it already is `flag`,
// else `flag`; each new flag is stored for the file's path on the database
// thread, and the view is laid out again.
void toggle_flags(view_state& state, std::int32_t flag);
// True when something is selected and every selected item carries `flag`.
bool selection_flagged(const item_set& selected, std::int32_t flag);

// ---- The shown cloud item and the map.

// The file a download of `name` (cleaned) into `folder` is offered as: the
// name itself, else stem.1.ext, stem.2.ext ... whichever is first free
// ("IMG_1.jpg" with IMG_1.jpg and IMG_1.1.jpg taken gives IMG_1.2.jpg).
// Any thread; asks the file system.
file_path download_suggestion(const folder_path& folder, std::string_view name);

// Saves the shown cloud item to a file the user chooses (offered in the
// "OutFolder" folder, which then becomes the chosen file's folder); the
// item's provider fetches it on an async worker, and the downloaded file
// is then shown. Nothing for a shown item that is not a cloud item; a
// provider that cannot fetch it says why in a message pop-up.
void download_item(view_state& state, const cloud_provider_registry& providers);

// Opens the web page of the shown cloud item, as its provider gives it
// (asked on an async worker), in the web browser; a provider without one
// says why in a message pop-up. Nothing for other items.
void open_in_browser(view_state& state, const cloud_provider_registry& providers);

// The page of the web map site `host` at `latitude`, `longitude`: six
// decimals each, written with '.' whatever the locale.
std::string map_address(const std::string& host, double latitude, double longitude);

// The first file of `selected` whose Latitude and Longitude are both
// present and not empty; null when none is.
std::shared_ptr<file_item> first_located_file(const item_set& selected);

// Opens the map page of the first located selected file in the web
// browser; nothing when none is located.
void open_in_maps(view_state& state);

// Opens `address` in the web browser when it is an http or https address;
// anything else is refused and logged. True when the desktop took it.
[[nodiscard]] bool open_web_page(const std::string& address);

}  // namespace te
