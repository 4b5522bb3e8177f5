// self_test/test_doubles.h: do-nothing stand-ins for the shell's interfaces,
// so that self-tests build a browsing state, drive the indexer and the
// selection logic without a main window, worker threads or a player
// (media/av_player.h has the player's: null_player; shell/media_queues.h
// the player and preview queues': null_media_queues).
//  - test_state_strategy: reacts to nothing and reports the test data
//    folder as the only folder to index;
//  - null_async_strategy: runs work for the user-interface thread, the
//    async workers and the place table at once, on the posting thread,
//    before the post returns (an exception from the task reaches the
//    poster); drops work for the database; answers a request for stored
//    flags at once with nothing stored, and a request for a cached web
//    answer never.
// They use no threads and no locks: everything runs on the test's thread.
#pragma once

#include "catalogue/async_strategy.h"
#include "catalogue/location_cache.h"
#include "shell/state_strategy.h"

#include <cstdint>
#include <functional>
#include <string>

namespace te {

class test_state_strategy final : public null_state_strategy {
public:
    // Included: the test data folder alone (nothing when it is missing);
    // excluded: none.
    te::index_folders index_folders() override;
};

class null_async_strategy final : public async_strategy {
public:
    void queue_database(std::function<void(database&)>) override {}
    // Calls `task` with the double's own place table.
    void queue_location(std::function<void(location_cache&)> task) override { task(m_places); }
    void queue_ui(std::function<void()> task) override { task(); }
    void queue_async(std::function<void()> task) override { task(); }
    // Calls `done` at once with an empty table.
    void load_item_flags(std::function<void(item_flag_map)> done) override { done(item_flag_map()); }

    // The database's other services, as the database thread offers them:
    // storing does nothing; a flag reads 0 (none) at once; a cached web
    // answer is never given (`done` is dropped uncalled).
    void set_item_flag(const std::string&, std::int32_t) {}
    void load_item_flag(const std::string&, const std::function<void(std::int32_t)>& done) { done(0); }
    void store_web_result(const std::string&, const std::string&) {}
    void load_web_result(const std::string&, std::function<void(std::string)> done) { (void)done; }

    location_cache& places() { return m_places; }

private:
    location_cache m_places;
};

}  // namespace te
