/*
 * Copies database rows into one flat byte buffer per batch and later turns them into interned
 * texts or decoded rows. add() appends a row's bytes and notes where each field ends, so a field
 * starts where the one before it ended. intern() and decode() therefore walk the rows in the order
 * they were added, carrying a running start offset. text_batch keeps its rows afterwards, because
 * record() pairs them by index with the interned texts; row_batch empties its rows too, so its
 * size() is 0 after decode().
 */
#include "catalogue/stored_row_batch.h"

#include "catalogue/database.h"

namespace te {

namespace {

// add() refuses nothing, so a batch can pass this limit by its last row: with 3 MiB held, a 2 MiB
// row makes 5 MiB.
constexpr std::size_t max_batch_bytes = std::size_t{4} << 20;
constexpr std::size_t text_batch_rows = 4096;
constexpr std::size_t row_batch_rows = 2048;

// The element type is deduced from `out`, so one helper serves both buffers. An empty field with a
// null pointer adds nothing.
template <class byte>
void append(std::vector<byte>& out, const void* bytes, std::size_t size)
{
    const auto* first = static_cast<const byte*>(bytes);
    out.insert(out.end(), first, first + size);
}

}  // namespace

// ---- text_batch

void text_batch::add(std::uint32_t id, std::string_view text)
{
    if (m_rows.empty()) {
        m_rows.reserve(text_batch_rows);
        m_bytes.reserve(64 * 1024);
    }
    append(m_bytes, text.data(), text.size());
    // An offset stays right when m_bytes grows and moves, where a pointer would not. Texts "ab"
    // and "cde" give ends 2 and 5.
    m_rows.push_back({id, m_bytes.size()});
}

bool text_batch::full() const
{
    return m_rows.size() >= text_batch_rows || m_bytes.size() >= max_batch_bytes;
}

void text_batch::intern()
{
    auto& pool = str::string_pool::instance();
    m_texts.reserve(m_rows.size());
    std::size_t begin = 0;
    for (const row& r : m_rows) {
        m_texts.push_back(pool.intern(str::text_range(m_bytes.data() + begin, m_bytes.data() + r.end)));
        begin = r.end;
    }
    m_bytes = {};  // the copies are done with
}

// Before intern() there are no texts, so nothing is recorded.
void text_batch::record(string_table& table) const
{
    for (std::size_t i = 0; i < m_texts.size(); ++i)
        table.add(m_rows[i].id, m_texts[i]);
}

// ---- row_batch

void row_batch::add(std::string_view name, std::int64_t modified, std::int64_t size,
                    std::span<const std::uint8_t> properties, std::span<const std::uint8_t> hash)
{
    if (m_rows.empty()) {
        m_rows.reserve(row_batch_rows);
        m_bytes.reserve(256 * 1024);
    }
    // The ends are filled in as the fields go in. A first row with a 5-byte name, 10 bytes of
    // properties and no hash gets 5, 15 and 15.
    row r{modified, size, 0, 0, 0};
    append(m_bytes, name.data(), name.size());
    r.name_end = m_bytes.size();
    append(m_bytes, properties.data(), properties.size());
    r.properties_end = m_bytes.size();
    append(m_bytes, hash.data(), hash.size());
    r.hash_end = m_bytes.size();
    m_rows.push_back(r);
}

bool row_batch::full() const
{
    return m_rows.size() >= row_batch_rows || m_bytes.size() >= max_batch_bytes;
}

void row_batch::decode(const string_table& strings)
{
    auto& pool = str::string_pool::instance();
    m_local.reserve(m_rows.size());
    std::size_t begin = 0;
    for (const row& r : m_rows) {
        const std::uint8_t* bytes = m_bytes.data();
        const str::text_range name(reinterpret_cast<const char*>(bytes + begin),
                                   reinterpret_cast<const char*>(bytes + r.name_end));
        auto properties = decode_properties({bytes + r.name_end, bytes + r.properties_end}, strings);
        const auto signature = decode_signature({bytes + r.properties_end, bytes + r.hash_end});
        // Moves on before the checks below can skip the row; otherwise the next name would start
        // inside this row's bytes.
        begin = r.hash_end;
        if (name.empty() || !properties || !signature)
            continue;  // a malformed row: its file is read again
        // Cloud entries take neither the name nor the time and size columns. Both ids are read
        // before the properties are moved, as a braced list is evaluated left to right.
        if (!properties->is_null(prop::cloud_account_id)) {
            m_cloud.push_back({properties->get_text(prop::cloud_account_id, ""), properties->get_text(prop::id, ""),
                               std::move(*properties), *signature});
            continue;
        }
        stored_row& out = m_local.emplace_back();
        out.key.name = pool.intern(name);
        out.key.modified = static_cast<std::uint64_t>(r.modified);
        out.key.size = r.size;
        out.properties = std::move(*properties);
        out.signature = *signature;
    }
    m_bytes = {};  // the copies are done with
    m_rows = {};
}

}  // namespace te
