// web/location_auto_complete.cpp: lookups, the cached fetch and the waits.
#include "web/location_auto_complete.h"

#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "foundation/text_codecs.h"
#include "foundation/text_format.h"
#include "web/places_answers.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace te {
namespace {

constexpr std::size_t max_lines = 10;
constexpr std::size_t web_text_bytes = 3;  // texts this short never go to the web
// The longest time, in milliseconds, before a waiter looks at `closing` again, since nothing wakes
// it when the program exits.
constexpr int poll_ms = 50;

// Where a waiter and a late answer meet: once the waiter gives up, the
// answer is dropped.
struct answer_slot {
    // Guards the two values below, which the waiter and the worker bringing the answer both touch.
    std::mutex mutex;
    std::condition_variable arrived;
    bool wanted = true;
    std::optional<std::string> answer;
};

}  // namespace

bool is_offline_place_id(const std::string& id)
{
    // Without this test an empty id would pass the loop below and count as an offline place.
    if (id.empty())
        return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || c == '.' || c == ','))
            return false;
    return true;
}

location_auto_complete::location_auto_complete(async_strategy& async, places_service service,
                                               std::shared_ptr<place_map_i> map,
                                               std::vector<std::string> recent_oldest_first, home_location here,
                                               std::function<bool()> closing)
    : m_async(async), m_service(std::move(service)), m_map(std::move(map)),
      m_recent(recent_oldest_first.rbegin(), recent_oldest_first.rend()), m_here(std::move(here)),
      m_closing(std::move(closing))
{
    // Calling an empty std::function throws, so a stand-by that says "not closing" lets the wait
    // loop call it unchecked.
    if (!m_closing)
        m_closing = [] { return false; };
}

void location_auto_complete::search(const std::string& text, std::function<void()> notify)
{
    // Set at once on the caller's thread, while `results` keeps the earlier lines until the lookup
    // delivers.
    query_empty = text.empty();
    m_async.queue_location([self = shared_from_this(), text, notify = std::move(notify)](location_cache& places) {
        self->lookup(places, text, notify);
    });
}

void location_auto_complete::lookup(location_cache& places, const std::string& text,
                                    const std::function<void()>& notify)
{
    if (text.empty()) {
        deliver(recent_lines(places), notify);
        return;
    }
    std::vector<text_parts> local = places.auto_complete(text, max_lines, m_here);
    // The length counts bytes, not characters: "Rom" stays offline, while "Rome" goes to the web
    // if the table gave no line or just one.
    if (text.size() <= web_text_bytes || local.size() >= 2 || !m_service.usable()) {
        deliver(std::move(local), notify);
        return;
    }
    // The lookup ends here without blocking the "locations" thread; the callback later appends the
    // predictions behind the local line, if there is one, and delivers both together.
    fetch_cached(auto_complete_prefix + text, request(m_service.autocomplete_path, "input", text),
                 [self = shared_from_this(), local = std::move(local), notify](std::string answer) mutable {
                     for (text_parts& line : prediction_lines(read_predictions(answer)))
                         local.push_back(std::move(line));
                     self->deliver(std::move(local), notify);
                 });
}

std::vector<text_parts> location_auto_complete::recent_lines(location_cache& places)
{
    std::vector<text_parts> lines;
    for (const std::string& id : m_recent) {
        text_parts line;
        if (is_offline_place_id(id)) {
            const place_record place = places.find_id(static_cast<std::uint32_t>(str::parse_digits(id)));
            // A record with no id, no texts and a coordinate of 180 stands for no place, so the
            // recent id is left out of the list.
            if (place.id == 0 && place.name.empty() && place.state.empty() && place.country.empty() &&
                (place.latitude == 180 || place.longitude == 180))
                continue;
            line.parts = text_parts::make_plain(location_cache::place_text(place));
        } else {
            // This blocks the "locations" thread for up to the service's wait time per web id. The
            // answer comes through the database thread and an async worker, so it can arrive
            // meanwhile. Without an answer the line stays in the list with an empty display text.
            const auto answer = wait_for_details(id);
            line.parts = text_parts::make_plain(answer ? read_place_details(*answer).formatted : std::string());
        }
        // Counted from the lines kept so far, so a skipped place leaves no gap: the third line
        // kept gets 98.
        line.score = 100 - static_cast<std::int32_t>(lines.size());
        line.text = id;
        lines.push_back(std::move(line));
    }
    return lines;
}

void location_auto_complete::details(const std::string& place_id, std::function<void(std::string)> callback)
{
    fetch_cached(place_details_prefix + place_id, request(m_service.details_path, "placeid", place_id),
                 std::move(callback));
}

std::optional<std::string> location_auto_complete::wait_for_details(const std::string& place_id)
{
    // Shared with the callback, because that may still run after this function has given up and
    // returned.
    auto slot = std::make_shared<answer_slot>();
    details(place_id, [slot](std::string answer) {
        const std::lock_guard lock(slot->mutex);
        if (!slot->wanted)
            return;
        slot->answer = std::move(answer);
        slot->arrived.notify_all();
    });
    std::unique_lock lock(slot->mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_service.wait_ms);
    // The answer is tested before the first wait, so one that came before the lock was taken is
    // not missed. Each wait releases the mutex to let the callback in; the last one may pass the
    // deadline by about 50 ms.
    while (!slot->answer && !m_closing() && std::chrono::steady_clock::now() < deadline)
        slot->arrived.wait_for(lock, std::chrono::milliseconds(poll_ms));
    // Still under the lock, so the callback has either stored its answer before this point or will
    // find the flag cleared and drop it.
    slot->wanted = false;
    return std::move(slot->answer);
}

void location_auto_complete::fetch_cached(const std::string& key, const std::string& address,
                                          std::function<void(std::string)> done)
{
    // Address, options and usability are settled here and copied into the tasks; `keep` holds the
    // object until the worker's task is done with it.
    async_strategy& async = m_async;
    const places_service& service = m_service;
    const bool usable = service.usable();
    const fetch_options options = service.options;
    async.queue_database([&async, key, address, usable, options, done = std::move(done),
                          keep = shared_from_this()](database& db) mutable {
        std::string cached = db.read_web_cache(key);
        // Even a cached answer moves on to a worker, so `done` does not run on the database thread
        // and a request does not hold that thread up.
        async.queue_async([&async, key, address, usable, options, done = std::move(done),
                           cached = std::move(cached), keep]() mutable {
            // A cached answer serves even without a usable service; an empty cached text counts as
            // not cached. With neither, `done` gets the empty text.
            if (!cached.empty() || !usable) {
                done(std::move(cached));
                return;
            }
            auto fetched = http_get(address, {}, options);
            // Stricter than http_get, which accepts any 2xx status: a 204 ends here with an empty
            // answer and is not cached.
            if (!fetched || fetched->status != 200) {
                done(std::string());
                return;
            }
            // The body is copied for the cache because the line after it moves the original into
            // `done`. The write needs nothing from this object.
            async.queue_database(
                [key, body = fetched->body](database& store) { store.write_web_cache(key, body); });
            done(std::move(fetched->body));
        });
    });
}

void location_auto_complete::deliver(std::vector<text_parts> lines, std::function<void()> notify)
{
    m_async.queue_ui([self = shared_from_this(), lines = std::move(lines), notify = std::move(notify)]() mutable {
        // One local line and ten predictions make eleven; the last one is cut. The list is
        // replaced before `notify` runs in the same task, so `notify` sees the new lines.
        if (lines.size() > max_lines)
            lines.resize(max_lines);
        self->results = std::move(lines);
        if (notify)
            notify();
    });
}

void location_auto_complete::show_on_map(const std::string& place_id)
{
    // The offline table is reached on the "locations" thread and the map on the user-interface
    // thread, so the request passes through both. A web id needs no table lookup and goes straight
    // on.
    m_async.queue_location([self = shared_from_this(), place_id](location_cache& places) {
        if (!self->m_map)
            return;
        if (!is_offline_place_id(place_id)) {
            self->m_async.queue_ui([self, place_id] { self->m_map->show_place(place_id); });
            return;
        }
        const place_record place = places.find_id(static_cast<std::uint32_t>(str::parse_digits(place_id)));
        self->m_async.queue_ui([self, place] { self->m_map->show_location(place.latitude, place.longitude); });
    });
}

std::string location_auto_complete::request(const std::string& path, const char* name,
                                            const std::string& value) const
{
    // Only the value and the key are encoded, so a typed "a&b" cannot start another parameter;
    // host, path and name are used as they stand.
    return "https://" + m_service.host + path + "?" + name + "=" + str::url_encode(value) +
           "&key=" + str::url_encode(m_service.key);
}

}  // namespace te
