// catalogue/stored_row_batch.h: rows of the metadata cache copied out of
// SQLite a batch at a time, so that helper threads intern and decode them
// while the database thread steps on to the next rows.
//
// The database thread fills a batch (add() copies the column bytes, which
// SQLite reuses at the next step), hands it to one helper, which calls
// intern() or decode() once, and takes the results back after every helper
// has finished. A batch keeps the order of its rows, so batches read back
// in order give the rows in the order of the table.
#pragma once

#include "catalogue/cloud_item_info.h"
#include "catalogue/item_index_state.h"
#include "foundation/string_pool.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace te {

class string_table;

// Rows of the strings table: (id, text).
class text_batch {
public:
    // Copies one row.
    void add(std::uint32_t id, std::string_view text);
    std::size_t size() const { return m_rows.size(); }
    // True when the batch should be handed on: 4096 rows or 4 MiB of text.
    bool full() const;

    // Interns every text (any thread; once), then frees the copies.
    void intern();

    // Records every (id, interned text) in `table` in row order; after
    // intern(), on the thread that owns the table.
    void record(string_table& table) const;

private:
    struct row {
        std::uint32_t id;
        std::size_t end;  // of the text in m_bytes
    };
    std::vector<char> m_bytes;
    std::vector<row> m_rows;
    std::vector<str::cached> m_texts;  // by row, made by intern()
};

// Rows of item_properties: name, modified, size and the two BLOBs.
class row_batch {
public:
    // Copies one row; a null BLOB comes as an empty span.
    void add(std::string_view name, std::int64_t modified, std::int64_t size,
             std::span<const std::uint8_t> properties, std::span<const std::uint8_t> hash);
    std::size_t size() const { return m_rows.size(); }
    // True when the batch should be handed on: 2048 rows or 4 MiB of bytes.
    bool full() const;

    // Decodes every row with the texts of `strings` (decode_properties,
    // decode_signature) into a stored row, or a cloud entry when its
    // properties hold a CloudAccountId; malformed rows and rows without a
    // name are left out. Then frees the copies. Any thread; once;
    // `strings` must not change meanwhile.
    void decode(const string_table& strings);

    // The decoded rows, to be moved out after decode().
    std::vector<stored_row>& local() { return m_local; }
    std::vector<cloud_item_info>& cloud() { return m_cloud; }

private:
    struct row {
        std::int64_t modified;
        std::int64_t size;
        std::size_t name_end;        // the name in m_bytes, from the previous row's hash end
        std::size_t properties_end;  // then the properties BLOB
        std::size_t hash_end;        // then the hash BLOB
    };
    std::vector<std::uint8_t> m_bytes;
    std::vector<row> m_rows;
    std::vector<stored_row> m_local;
    std::vector<cloud_item_info> m_cloud;
};

}  // namespace te
