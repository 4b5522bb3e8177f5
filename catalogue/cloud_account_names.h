// catalogue/cloud_account_names.h: the names of the signed-in cloud
// accounts by their key, which cloud listing items carry in place of a
// folder; their captions show the account's name. The web services fill it
// as accounts sign in and out. One process-wide table, kept as a cache of
// the signed-in accounts' names: item captions are drawn from any thread
// without a way to reach the run's services, and a missing entry only shows
// an empty caption. Any thread (one mutex).
#pragma once

#include "foundation/string_pool.h"

#include <map>
#include <mutex>
#include <string>

namespace te {

class cloud_account_names {
public:
    static cloud_account_names& shared();

    // Names the account `key` (signed in), or forgets it (`name` empty).
    void set(const std::string& key, const std::string& name);

    // The name of the account `key`; the empty text for a key of no
    // signed-in account.
    str::cached name_of(const char* key) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, str::cached, std::less<>> m_names;
};

}  // namespace te
