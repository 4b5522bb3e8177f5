// catalogue/location_cache.h: places without a network: the named place
// nearest to a latitude and longitude, the place with a given id, and the
// places that match words typed into a place search box.
//
// Reads the tables "countries.txt", "states.txt" and "locations.txt"
// (formats in catalogue/place_line.h). Countries and states are held in
// memory; the places file is only indexed: per place a kd-tree point, an id
// entry and one name entry per name, each with the byte offset of its line,
// which is read again from the file when the place is needed. The file
// stays open from loading on, so it must stay below 4 GiB (32-bit offsets).
//
// State: empty until the first ensure_loaded(), which find_id() and
// find_closest() call themselves; loaded once per cache, also when a table
// is missing (then lookups give the empty place and one line is logged per
// missing table). Lines that do not parse are skipped, counted and logged.
//
// Threads: any. Every public operation holds the cache's recursive mutex
// for its whole duration, since each lookup moves the shared read buffer;
// a search issued while loading waits until the indexes are complete.
#pragma once

#include "catalogue/kd_tree.h"
#include "foundation/folder_path.h"
#include "foundation/no_copy.h"
#include "foundation/string_pool.h"
#include "foundation/text_parts.h"
#include "platform/file_handle.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace te {

struct place_fields;
struct place_line;

// One place as lookups return it. The empty place has id 0, no texts and
// the absent coordinates 180/180.
struct place_record {
    std::uint32_t id = 0;
    str::cached name;
    str::cached state;    // empty when the country has no such state
    str::cached country;  // empty when the country is not known
    double latitude = 180;
    double longitude = 180;
};

// Where the user is, as the version check last reported it: orders place
// search results and limits one- and two-letter searches to one country.
struct home_location {
    std::string country;  // two-letter code; empty until known
    double latitude = 51.5255317687988;
    double longitude = -0.116743430495262;
};

// What the last load read.
struct place_load_counts {
    std::int32_t countries = 0;
    std::int32_t states = 0;
    std::int32_t places = 0;
    std::int32_t skipped_lines = 0;  // lines of the three tables that did not parse
    std::int32_t missing_files = 0;  // tables that could not be opened
};

class location_cache : public no_copy {
public:
    // Longest line read from a table, in bytes; longer lines are skipped.
    static constexpr std::size_t max_line = 65536;

    // Tables found by te::find_data_file.
    location_cache();
    // Tables in `data_folder`.
    explicit location_cache(folder_path data_folder);
    ~location_cache() override;

    // Reads the three tables and builds the indexes, the first time only.
    void ensure_loaded();

    // What the load read; all zero before it.
    place_load_counts load_counts();

    // The place with `id` (loads first); the empty place when none has it.
    place_record find_id(std::uint32_t id);

    // The place nearest to the coordinates in plain latitude-longitude
    // distance (loads first). The empty place when no places are loaded or
    // none lies within the radius of the table's bounding circle.
    place_record find_closest(double latitude, double longitude);

    // Result lines for the typed `text`, nearest to `here` first, at most
    // `max_lines`: each with the place text highlighted by the typed words,
    // score 100 for the first line, 99 for the next and so on, and the place
    // id in decimal as its text. The first word must begin one of a place's
    // names (in its first four folded characters); every word must occur
    // (folded) in a name, the country's name, code or other names, or the
    // state name. A single word of one or two bytes finds only places of
    // `here.country`. Never loads: nothing before ensure_loaded().
    std::vector<text_parts> auto_complete(std::string_view text, std::size_t max_lines,
                                          const home_location& here);

    // Closes the places file that lookups read lines from (between two
    // dialogs that search places); the next lookup opens it again. The
    // indexes stay loaded.
    void close_places_file();
    // True while the places file is open.
    bool places_file_open();

    // The name, state and country of `place`, those not empty, joined by ", ".
    static std::string place_text(const place_record& place);

    // The place on the line at byte `offset` of the places file; the empty
    // place when it cannot be read or does not parse.
    place_record read_place(std::uint32_t offset);

private:
    struct country_record {
        std::array<char, 3> code{};  // first two bytes of the code, NUL-terminated
        str::cached name;
        std::array<str::cached, 10> further;  // other names or codes
        std::map<std::uint32_t, str::cached> states;  // state-code hash -> name
    };
    struct id_entry {
        std::uint32_t id;
        std::uint32_t offset;
    };
    struct name_entry {
        std::uint32_t key;  // name_prefix_key
        std::uint32_t offset;
    };
    struct candidate;

    // Reads the table at `path`, giving `read` each line's fields and byte
    // offset; `read` returns false for a line that does not parse. Counts
    // and logs a missing table and the lines skipped. Returns the table,
    // not open when it is missing.
    using table_reader = std::function<bool(const place_fields& fields, std::uint64_t offset)>;
    platform::file_handle read_table(const std::string& path, const table_reader& read);
    void load_countries(const std::string& path);
    void load_states(const std::string& path);
    void load_places(const std::string& path);
    std::string table_path(std::string_view name) const;
    // Reads the line at `offset` into m_line; false when it cannot be read.
    [[nodiscard]] bool read_line(std::uint32_t offset);
    // Opens the places file again when it was closed; false when there is
    // none. Under m_mutex.
    [[nodiscard]] bool open_places();
    const country_record* find_country(str::text_range code) const;
    place_record make_record(const place_line& line) const;
    std::vector<std::uint32_t> name_candidates(std::uint32_t key) const;

    std::recursive_mutex m_mutex;
    folder_path m_data_folder;  // empty: use te::find_data_file
    bool m_loaded = false;
    place_load_counts m_counts;
    std::map<std::uint32_t, country_record> m_countries;  // code hash -> country
    platform::file_handle m_places;
    std::string m_places_path;  // the places file indexed; empty: none
    std::string m_line;
    kd_tree m_tree;
    std::vector<id_entry> m_ids;      // sorted by id
    std::vector<name_entry> m_names;  // sorted by key
};

}  // namespace te
