// web/cloud_account.h: the accounts of online photo services at run time.
//
// A settings slot (cloud_account_slot) holds an account's texts; its key,
// "*" + provider + the CRC-32 of its refresh token in 8 lower-case hex
// digits, is computed, never stored. The working record of an account in
// use is a cloud_account_state: the slot's texts plus the current access
// token, its expiry and a cache of item addresses. cloud_account_table keeps
// the eight slots and the states made from them under one mutex; a state,
// once made, stays (also after its slot is emptied) and is not refreshed
// from its slot. Refresh tokens and scopes are credentials: never logged.
// Thread-safe where stated.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace te {

// Seconds since 1601-01-01 UTC.
using cloud_seconds = std::int64_t;

// An item's addresses at its service.
struct cloud_item_urls {
    std::string base_url;     // renditions and the original are made from it
    std::string product_url;  // the item's page at the service
};

struct cloud_url_entry {
    cloud_seconds expiry = 0;
    cloud_item_urls urls;
};

// The days a listing covers; all zero: the whole library.
struct cloud_date_range {
    std::int32_t from_year = 0, from_month = 0, from_day = 0;
    std::int32_t to_year = 0, to_month = 0, to_day = 0;

    bool is_whole_library() const
    {
        return (from_year | from_month | from_day | to_year | to_month | to_day) == 0;
    }
};

// One account at run time; a copyable value. The provider that serves it
// reads and writes `access_token`, `expiry` and `url_cache` under its own
// mutex only.
struct cloud_account_state {
    std::string name;
    std::string provider;
    std::string refresh_token;
    std::string scope;
    std::string access_token;
    std::string key;           // empty in a default state
    cloud_seconds expiry = 0;  // of the access token
    std::unordered_map<std::string, cloud_url_entry> url_cache;  // by item id
};

// One settings slot.
struct cloud_account_slot {
    std::string key;  // computed by cloud_account_key; empty for a removed account
    std::string name;
    std::string provider;
    std::string refresh_token;
    std::string scope;
    std::string last_update;  // "%04d-%02d-%02d" of the last complete listing; empty before it
};

// "*" + `provider` + the CRC-32 of `refresh_token`'s bytes as 8 lower-case
// hex digits ("*gp0a1b2c3d").
std::string cloud_account_key(const std::string& provider, const std::string& refresh_token);

inline constexpr std::size_t cloud_account_slots = 8;

class cloud_account_table {
public:
    // Replaces the slots (each key computed from its texts; an empty slot
    // gets the key of its empty texts). States already made stay.
    void load_slots(const std::array<cloud_account_slot, cloud_account_slots>& slots);

    // A copy of the slots.
    std::array<cloud_account_slot, cloud_account_slots> slots() const;

    // The state of the first slot whose key is `key`: made from the slot's
    // texts on the first lookup (not its last update), afterwards returned
    // as it is. A key no slot holds (a removed account's, or the empty one
    // of a removed slot) gives a shared default state, whose empty provider
    // the null provider serves. The reference stays valid for the life of
    // the table. Any thread.
    cloud_account_state& find(const std::string& key);

    // Fills slot `index` with a signed-in account and stores `state` (its
    // key set) as the account's state. Any thread.
    void add_account(std::size_t index, const std::string& name, cloud_account_state state);

    // Empties slot `index`: its key becomes empty. Any thread.
    void remove_account(std::size_t index);

    // Sets the last update of the slot whose key is `key`. Any thread.
    void set_last_update(const std::string& key, const std::string& day);

private:
    mutable std::mutex m_mutex;
    std::array<cloud_account_slot, cloud_account_slots> m_slots;
    std::map<std::string, cloud_account_state> m_states;  // node-based: references stay valid
    cloud_account_state m_default;
};

}  // namespace te
