// catalogue/database_format.cpp: the stored formats of the metadata cache:
// the strings table in memory, properties and signature BLOBs read back.
#include "catalogue/database.h"

#include "catalogue/database_parts.h"

#include <cstring>

namespace te {

namespace {

std::uint32_t read_le32(const std::uint8_t* p)
{
    // The casts come before the shifts: a byte promotes to int, where 0x80 or more shifted left by
    // 24 would not fit in 32 bits.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

void string_table::add(std::uint32_t id, str::cached text)
{
    // Dense while ids stay within twice the texts held: a crafted id far
    // away must not make the vector huge.
    if (id < m_dense.size() || id <= 2 * m_dense.size() + 1024) {
        // The limit counts slots, gaps included: an empty table takes id 1024 here and grows to
        // 1025 slots, which moves the limit to 3074.
        if (id >= m_dense.size()) {
            m_dense.resize(std::size_t{id} + 1);
            m_present.resize(std::size_t{id} + 1);
        }
        m_dense[id] = text;
        m_present[id] = true;
    } else {
        m_sparse[id] = text;
    }
    // Until id_of() has built the reverse map there is nothing to update. A text already mapped
    // keeps its first id.
    if (m_ids_built)
        m_ids.try_emplace(text, id);
}

void string_table::erase(std::uint32_t id)
{
    const str::cached* text = text_of(id);
    if (text == nullptr)
        return;
    // Two ids can hold the same text, so the mapping goes only if it names this id. The slot is
    // cleared afterwards, since text points into it.
    if (const auto found = m_ids.find(*text); found != m_ids.end() && found->second == id)
        m_ids.erase(found);
    if (id < m_dense.size()) {
        m_dense[id] = str::cached();
        m_present[id] = false;
    } else {
        m_sparse.erase(id);
    }
}

void string_table::clear()
{
    m_dense.clear();
    m_present.clear();
    m_sparse.clear();
    m_ids.clear();
    m_ids_built = false;
}

// The presence flag tells an unused slot from a stored empty text. The pointer leads into the
// table, so a later add() or erase() can invalidate it.
const str::cached* string_table::text_of(std::uint32_t id) const
{
    if (id < m_dense.size())
        return m_present[id] ? &m_dense[id] : nullptr;
    const auto found = m_sparse.find(id);
    return found == m_sparse.end() ? nullptr : &found->second;
}

// The first call builds the reverse map from both stores, so loading alone doesn't pay for it.
// Returns 0 for an unknown text.
std::uint32_t string_table::id_of(str::cached text)
{
    if (!m_ids_built) {
        m_ids.reserve(m_dense.size() + m_sparse.size());
        for (std::size_t id = 0; id < m_dense.size(); ++id)
            if (m_present[id])
                m_ids.try_emplace(m_dense[id], static_cast<std::uint32_t>(id));
        for (const auto& [id, stored] : m_sparse)
            m_ids.try_emplace(stored, id);
        m_ids_built = true;
    }
    const auto found = m_ids.find(text);
    return found == m_ids.end() ? 0 : found->second;
}

// One bad record rejects the whole BLOB, while an empty BLOB gives an empty set. The bytes 05 01
// 2A 00 00 00 read as code 0x0105, value 42.
std::optional<prop::set> decode_properties(std::span<const std::uint8_t> bytes, const string_table& strings)
{
    if (bytes.size() % record_size != 0)
        return std::nullopt;
    // One scratch vector per thread: loading decodes every stored row.
    thread_local std::vector<prop::key_val> entries;
    // A rejected row returns early and leaves its entries behind.
    entries.clear();
    entries.reserve(bytes.size() / record_size);
    bool in_order = true;
    for (std::size_t at = 0; at < bytes.size(); at += record_size) {
        const std::uint16_t code = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
        const prop::key* k = prop::keys_by_code(code);
        if (k == prop::null || !is_stored_type(k->type))
            return std::nullopt;
        const std::uint32_t raw = read_le32(bytes.data() + at + 2);
        if (k->type != prop::value_type::text) {
            entries.push_back(prop::key_val::of_uint(k, raw));
        } else if (raw == 0) {
            entries.push_back(prop::key_val::of_text(k, str::cached()));
        } else {
            const str::cached* text = strings.text_of(raw);
            if (text == nullptr)
                return std::nullopt;
            entries.push_back(prop::key_val::of_text(k, *text));
        }
        if (entries.size() > 1) {
            const prop::key* before = entries[entries.size() - 2].key;
            // Codes must rise, and only a multi-valued key may repeat: 3, 7, 7 can pass, but 7, 3
            // sends every entry through insert().
            in_order = in_order && (before->code < k->code || (before == k && k->is_multi_valued()));
        }
    }
    prop::set out;
    if (in_order) {
        out.assign(entries.begin(), entries.end());
        return out;
    }
    for (const prop::key_val& e : entries)
        out.insert(e);
    return out;
}

// An empty BLOB gives a default signature, not a failure. Any other length must match exactly,
// which keeps the copy within both buffers.
std::optional<image_signature> decode_signature(std::span<const std::uint8_t> bytes)
{
    image_signature signature;
    if (bytes.empty())
        return signature;
    if (bytes.size() != signature.bytes.size())
        return std::nullopt;
    std::memcpy(signature.bytes.data(), bytes.data(), bytes.size());
    return signature;
}

}  // namespace te
