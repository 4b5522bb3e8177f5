// commands/locate_command.h: "Add location" (L): the user finds a place by
// name in the offline place table or through the places web service, sees
// it on the map, and the place (City, State, Country and the GPS
// coordinates) is written into every selected file through the metadata
// writer; "OverwriteGpsCoordinates" decides whether coordinates a file
// holds already are replaced. The chosen place id joins the recent places.
// Every run completes, also when the place could not be looked up ("Location
// could not be loaded from database or internet."; nothing is written).
// User-interface thread; the lookup waits on an async worker for the
// "locations" thread or the web service, the writing runs there too.
#pragma once

#include "metadata/metadata_edits.h"
#include "metadata/xmp_writer.h"
#include "platform/result.h"
#include "web/map_scripts.h"
#include "web/places_answers.h"

#include <memory>
#include <string>
#include <vector>

namespace te {

class command_i;
class file_path;
class location_auto_complete;
class results_i;
class status_i;
class location_cache;
struct place_record;
struct service_identifiers;
struct places_service;

inline constexpr char location_not_found_text[] = "Location could not be loaded from database or internet.";

// The place a lookup found; empty when it names nothing.
struct located_place {
    std::uint32_t id = 0;
    std::string city;
    std::string state;
    std::string country;
    double latitude = 180;
    double longitude = 180;

    bool empty() const
    {
        return id == 0 && city.empty() && state.empty() && country.empty() && (latitude == 180 || longitude == 180);
    }
};

located_place place_of(const place_record& record);
located_place place_of(const place_details& details);

// The metadata edits that write `place`: nothing but the location part.
prop::metadata_edits location_edits(const located_place& place);

// The run's body once the lookup ended (any thread): writes `place` into
// every one of `files` through `fs` (write_metadata_edits,
// "OverwriteGpsCoordinates" in `options`); a file that cannot be written is
// recorded failed in `results` with its cause, and the others are written.
// An empty place, a lookup that failed, writes nothing and completes the
// run at once: a failure ENOENT whose text is location_not_found_text.
[[nodiscard]] platform::result<void> write_located_place(const located_place& place,
                                                         const std::vector<file_path>& files,
                                                         const prop::xmp_io::write_options& options,
                                                         results_i& results, status_i& status,
                                                         platform::write_fs_i& fs = platform::system_write_fs());

// The service the configuration names (host and key; the default paths).
places_service places_service_of(const service_identifiers& services);
// The map's maps script address and key the configuration names.
map_service map_service_of(const service_identifiers& services);

std::shared_ptr<command_i> make_locate_command();

}  // namespace te
