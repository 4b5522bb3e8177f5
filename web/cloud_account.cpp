// web/cloud_account.cpp: account keys and the slot table.
#include "web/cloud_account.h"

#include "foundation/digests.h"

#include <cstdio>

namespace te {

std::string cloud_account_key(const std::string& provider, const std::string& refresh_token)
{
    // Eight digits and the terminating zero.
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", crc32(refresh_token.data(), refresh_token.size()));
    return "*" + provider + digits;
}

void cloud_account_table::load_slots(const std::array<cloud_account_slot, cloud_account_slots>& slots)
{
    const std::lock_guard lock(m_mutex);
    m_slots = slots;
    // Keys in the passed slots are overwritten, so a key always matches the texts beside it.
    for (cloud_account_slot& slot : m_slots)
        slot.key = cloud_account_key(slot.provider, slot.refresh_token);
}

std::array<cloud_account_slot, cloud_account_slots> cloud_account_table::slots() const
{
    const std::lock_guard lock(m_mutex);
    return m_slots;
}

cloud_account_state& cloud_account_table::find(const std::string& key)
{
    // The lock covers the lookup only, not later use of the returned state.
    const std::lock_guard lock(m_mutex);
    for (const cloud_account_slot& slot : m_slots) {
        // A removed slot has an empty key; without the first test an empty `key` would match it
        // and get a state of its own instead of the default one.
        if (slot.key.empty() || slot.key != key)
            continue;
        // An existing state comes back untouched, with its access token and address cache.
        const auto [found, made] = m_states.try_emplace(key);
        if (made) {
            cloud_account_state& state = found->second;
            state.name = slot.name;
            state.provider = slot.provider;
            state.refresh_token = slot.refresh_token;
            state.scope = slot.scope;
            state.key = key;
        }
        return found->second;
    }
    return m_default;
}

void cloud_account_table::add_account(std::size_t index, const std::string& name, cloud_account_state state)
{
    const std::lock_guard lock(m_mutex);
    // An index of 8 or more throws std::out_of_range here, before anything has changed.
    cloud_account_slot& slot = m_slots.at(index);
    slot.name = name;
    slot.provider = state.provider;
    slot.refresh_token = state.refresh_token;
    slot.scope = state.scope;
    // With no last update, the next listing covers the whole library.
    slot.last_update.clear();
    slot.key = cloud_account_key(slot.provider, slot.refresh_token);
    state.name = name;
    state.key = slot.key;
    // A state already stored under this key is assigned in place, so references from find stay
    // valid and show the new contents.
    m_states.insert_or_assign(slot.key, std::move(state));
}

void cloud_account_table::remove_account(std::size_t index)
{
    const std::lock_guard lock(m_mutex);
    // The state in m_states is left alone, because callers may still hold a reference to it.
    m_slots.at(index) = cloud_account_slot();
}

void cloud_account_table::set_last_update(const std::string& key, const std::string& day)
{
    const std::lock_guard lock(m_mutex);
    for (cloud_account_slot& slot : m_slots) {
        if (!slot.key.empty() && slot.key == key) {
            slot.last_update = day;
            return;
        }
    }
}

}  // namespace te
