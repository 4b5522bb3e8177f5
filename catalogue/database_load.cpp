// catalogue/database_load.cpp: the stored rows of the metadata cache read
// into the item index at open, helpers decoding while the database thread
// steps.
#include "catalogue/database.h"

#include "catalogue/database_parts.h"
#include "catalogue/index_row_loader.h"
#include "catalogue/stored_row_batch.h"
#include "foundation/error_log.h"
#include "foundation/ready_count.h"
#include "foundation/work_crew.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <exception>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>

namespace te {

namespace {

std::span<const std::uint8_t> blob_of(sqlite3_stmt* handle, int column)
{
    const void* bytes = sqlite3_column_blob(handle, column);
    const int size = sqlite3_column_bytes(handle, column);
    if (!bytes || size <= 0)
        return {};
    return {static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(size)};
}

const char* text_of(sqlite3_stmt* handle, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle, column));
    return text ? text : "";
}

// Success, unless `rc`, the result of the last call on `connection`, says
// the file is corrupt: then a failure naming `table` and SQLite's message.
platform::result<void> corruption_in(sqlite3* connection, const char* table, int rc)
{
    if (!is_corruption(rc))
        return platform::result<void>::success();
    return platform::result<void>::failure(EIO, std::string(table) + ": " + sqlite3_errmsg(connection));
}

}  // namespace

platform::result<void> database::read_all(const char* table, const char* sql,
                                          const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3_stmt* handle = nullptr;
    if (sqlite3_prepare_v2(m_connection, sql, -1, &handle, nullptr) != SQLITE_OK) {
        count_error();
        const platform::result<void> prepared = corruption_in(m_connection, table, sqlite3_errcode(m_connection));
        sqlite3_finalize(handle);
        return prepared;
    }
    int rc = SQLITE_ROW;
    while (!m_context.is_closing() && (rc = sqlite3_step(handle)) == SQLITE_ROW)
        row(handle);
    const bool failed = rc != SQLITE_DONE && rc != SQLITE_ROW;
    if (failed)
        count_error();
    const platform::result<void> read = corruption_in(m_connection, table, failed ? rc : SQLITE_OK);
    if (sqlite3_finalize(handle) != SQLITE_OK && !failed)
        count_error();
    return read;
}

namespace {

// Hands the rows of one table to the load crew a batch at a time: the
// database thread adds rows to the current batch, and each full batch goes
// to a helper, which runs `process` on it with its number (0 for the
// first). The batches stay in table order until the feed goes.
template <class batch_t>
class batch_feed final : public no_copy {
public:
    batch_feed(work_crew& crew, std::function<void(batch_t&, std::size_t)> process)
        : m_crew(crew), m_process(std::move(process))
    {
    }
    // A batch may still be in a helper's hands when a throw ends the feed.
    ~batch_feed() override
    {
        try {
            m_crew.wait();
        } catch (const std::exception& error) {  // the load ends with an earlier failure
            log_exception("te::batch_feed::~batch_feed()", error);
        } catch (...) {
            log_line("te::batch_feed::~batch_feed() - an exception of unknown type");
        }
    }

    // The batch that takes the next row.
    batch_t& current()
    {
        if (m_batches.empty())
            m_batches.emplace_back();
        return m_batches.back();
    }

    // Hands the current batch on when it is full.
    void added()
    {
        if (!m_batches.back().full())
            return;
        hand_on();
        m_batches.emplace_back();
    }

    // Hands the last batch on, waits for every helper and returns the
    // processed batches in order. Rethrows what a helper threw.
    std::deque<batch_t>& finish()
    {
        if (!m_batches.empty() && m_batches.back().size() != 0)
            hand_on();
        m_crew.wait();
        return m_batches;
    }

private:
    void hand_on()
    {
        m_crew.post([this, &batch = m_batches.back(), number = m_batches.size() - 1] { m_process(batch, number); });
    }

    work_crew& m_crew;
    std::function<void(batch_t&, std::size_t)> m_process;
    std::deque<batch_t> m_batches;  // a deque: a batch stays put while rows are added behind it
};

}  // namespace

platform::result<void> database::load_strings(work_crew& crew)
{
    m_strings.clear();
    batch_feed<text_batch> feed(crew, [](text_batch& batch, std::size_t) { batch.intern(); });
    platform::result<void> read = read_all("strings", "select id, name from strings", [&](sqlite3_stmt* handle) {
        feed.current().add(static_cast<std::uint32_t>(sqlite3_column_int(handle, 0)),
                           std::string_view(text_of(handle, 1)));
        feed.added();
    });
    for (const text_batch& batch : feed.finish())
        batch.record(m_strings);
    return read;
}

platform::result<void> database::load_rows(work_crew& crew, item_index_state::row_loader& loader,
                                           std::vector<cloud_item_info>& cloud)
{
    // Decoded batches go to the loader in table order: each waits for the
    // one before it. A failed batch closes the order, and the batches
    // behind it give up.
    (void)read_all("item_properties", "select count(*) from item_properties", [&](sqlite3_stmt* handle) {
        loader.expect(static_cast<std::size_t>(std::max<std::int64_t>(sqlite3_column_int64(handle, 0), 0)));
    });
    ready_count handed;
    batch_feed<row_batch> feed(crew, [&](row_batch& batch, std::size_t number) {
        try {
            batch.decode(m_strings);
            if (number > 0 && handed.wait_beyond(number - 1) < number)
                return;
            loader.add(std::move(batch.local()));
            handed.publish(number + 1);
        } catch (...) {
            handed.close();
            throw;
        }
    });
    constexpr char rows_sql[] = "select name, modified, size, properties, hash from item_properties";
    platform::result<void> read = read_all("item_properties", rows_sql, [&](sqlite3_stmt* handle) {
        feed.current().add(std::string_view(text_of(handle, 0)), sqlite3_column_int64(handle, 1),
                           sqlite3_column_int64(handle, 2), blob_of(handle, 3), blob_of(handle, 4));
        feed.added();
    });
    for (row_batch& batch : feed.finish()) {
        std::move(batch.cloud().begin(), batch.cloud().end(), std::back_inserter(cloud));
        batch = row_batch();  // its copies of the column bytes go at once
    }
    return read;
}

void database::load()
{
    const std::lock_guard hold(m_mutex);
    std::vector<cloud_item_info> cloud;
    platform::result<void> loaded = platform::result<void>::success();
    std::optional<item_index_state::row_loader> loader(std::in_place, m_index, m_load_helpers);
    {
        work_crew crew(m_load_helpers, "cache load");
        loaded = load_strings(crew);
        if (loaded)
            loaded = load_rows(crew, *loader, cloud);
    }
    if (loaded) {
        loader->install(std::move(cloud));
        return;
    }
    // A corrupt file: start again on a new one; the old one is kept beside
    // it, and the index takes no rows.
    log_line("The metadata cache " + file_for_log(m_path.str()) + " turned out damaged (" + loaded.text() + ")");
    loader.reset();
    close_connection();
    const std::string aside = move_aside();
    if (open_connection() && !apply_schema())
        close_connection();
    salvage(aside);
    m_strings.clear();
    m_index.install_loaded_rows({}, {}, 0);
}

}  // namespace te
