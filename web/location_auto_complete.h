// web/location_auto_complete.h: the place search of the locate dialog and
// the client of the places web service.
//
// As the user types, `search` looks the text up in the offline place table
// on the "locations" thread and, when the text is longer than 3 bytes and
// the table gives fewer than 2 lines, asks the service's autocomplete
// (the table's line first, at most 10 lines in all). With nothing typed
// it lists the recent places, newest first, scored 100, 99, .... Every web
// answer goes through the metadata database's web cache ("place_details:"
// or "auto_complete_location:" and the text as typed), stored only on
// status 200, so a text or place asked for once is answered offline
// afterwards. The typed text and the place id are percent-encoded in the
// request. Without a host or key only the offline table answers.
//
// Waits for a web answer end on the answer, on `closing` or after the
// service's wait time (30 s); every details callback runs, also on failure
// (with an empty answer). An answer that arrives after its waiter gave up
// reaches neither the waiter's record nor its list: the two share a slot
// with a "still wanted" flag.
//
// Threads: `results`, `selected` and `query_empty` belong to the
// user-interface thread; lookups run on the "locations" thread, cache
// reads and writes on the database thread, requests on an async worker.
// The object is kept alive by the tasks it posts (shared pointers).
#pragma once

#include "catalogue/location_cache.h"
#include "foundation/text_parts.h"
#include "web/web_connection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace te {

class async_strategy;

// The map that the highlighted place is shown on (user-interface thread).
class place_map_i {
public:
    virtual ~place_map_i() = default;
    // Shows the web place `place_id`.
    virtual void show_place(const std::string& place_id) = 0;
    // Shows the point at `latitude`, `longitude` (180, 180: none).
    virtual void show_location(double latitude, double longitude) = 0;
};

// Where the places web service is and how long it may take.
struct places_service {
    std::string host;  // "places.example.org" (a port may follow); empty: no service
    std::string key;   // empty: no service
    std::string details_path = "/maps/api/place/details/json";
    std::string autocomplete_path = "/maps/api/place/autocomplete/json";
    fetch_options options = default_options();
    int wait_ms = 30'000;  // how long a lookup waits for an answer

    bool usable() const { return !host.empty() && !key.empty(); }
    static fetch_options default_options()
    {
        fetch_options o;
        o.total_timeout_ms = 30'000;
        return o;
    }
};

// Cache keys.
inline constexpr char place_details_prefix[] = "place_details:";
inline constexpr char auto_complete_prefix[] = "auto_complete_location:";
// What the dialog says once when the service cannot be asked.
inline constexpr char places_offline_text[] =
    "Only the offline place table is searched: no places service is configured.";

// True when `id` names a place of the offline table: only digits, '.'
// and ',' ("2,643,741"); any other text is a web place id.
bool is_offline_place_id(const std::string& id);

class location_auto_complete : public std::enable_shared_from_this<location_auto_complete> {
public:
    // A search over `async`'s threads (which must outlive every task),
    // asking `service`, moving `map` (may be null), listing the recent
    // place ids `recent_oldest_first` newest first. `closing` is true once
    // the program exits.
    location_auto_complete(async_strategy& async, places_service service, std::shared_ptr<place_map_i> map,
                           std::vector<std::string> recent_oldest_first, home_location here,
                           std::function<bool()> closing);

    // Looks `text` up (see the file's comment); the lines replace `results`
    // on the user-interface thread, then `notify` runs there.
    void search(const std::string& text, std::function<void()> notify);

    // Hands the details answer of `place_id` (cached or fetched; empty when
    // the request failed) to `callback` on an async worker.
    void details(const std::string& place_id, std::function<void(std::string)> callback);

    // Asks for the details of `place_id` and waits on the calling thread
    // (never the user-interface thread) until they came, `closing` turned
    // true or the service's wait time passed; nullopt in the last two
    // cases, and a later answer is dropped.
    [[nodiscard]] std::optional<std::string> wait_for_details(const std::string& place_id);

    // Moves the map to `place_id` (from the "locations" thread: an offline
    // place by its coordinates, a web place by its id).
    void show_on_map(const std::string& place_id);

    // Whether the web service is asked at all.
    bool web_available() const { return m_service.usable(); }

    // User-interface thread.
    std::vector<text_parts> results;  // at most 10
    text_parts selected;
    bool query_empty = true;

private:
    void lookup(location_cache& places, const std::string& text, const std::function<void()>& notify);
    void fetch_cached(const std::string& key, const std::string& address, std::function<void(std::string)> done);
    void deliver(std::vector<text_parts> lines, std::function<void()> notify);
    std::vector<text_parts> recent_lines(location_cache& places);
    std::string request(const std::string& path, const char* name, const std::string& value) const;

    async_strategy& m_async;
    places_service m_service;
    std::shared_ptr<place_map_i> m_map;
    std::vector<std::string> m_recent;  // newest first
    home_location m_here;
    std::function<bool()> m_closing;
};

}  // namespace te
