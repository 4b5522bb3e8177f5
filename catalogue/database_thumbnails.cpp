// catalogue/database_thumbnails.cpp: the thumbnails' file of the metadata
// cache: where it lies, attached to the cache's connection, made anew when
// damaged, and the stored thumbnails read.
#include "catalogue/database.h"

#include "catalogue/database_parts.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "foundation/error_log.h"
#include "foundation/item_selector.h"

#include <sqlite3.h>

#include <deque>
#include <string>
#include <unordered_set>

namespace te {

namespace {

constexpr int max_thumbnail_folders = 100;

// The thumbnails' own file, attached as "thumbnails": the cache's table of
// thumbnails over pages of 16 KB, so that a thumbnail of some 50 KB takes 4
// pages (in the log, and in each checkpoint's copy) where the cache's 2 KB
// pages take 25. The cache's own table keeps what an older version stored
// there; it is read when the thumbnails' file lacks a key.
constexpr char thumbnail_schema[] =
    "PRAGMA thumbnails.page_size = 16384; PRAGMA thumbnails.journal_mode = WAL; "
    "PRAGMA thumbnails.synchronous = FULL; "
    "CREATE TABLE IF NOT EXISTS thumbnails.item_thumbnails (name TEXT NOT NULL, modified INTEGER64 NOT NULL, "
    "size INTEGER64  NOT NULL, bitmap BLOB NULL, CONSTRAINT pk_item_thumbnails PRIMARY KEY (name, modified, size));";

constexpr char select_thumbnail_sql[] =
    "select bitmap from thumbnails.item_thumbnails where name=?1 AND modified=?2 AND size=?3 "
    "union all select bitmap from main.item_thumbnails where name=?1 AND modified=?2 AND size=?3 limit 1";

// Folds the write-ahead log of the database file `path` into it (its last
// connection's close does); true when no log is left.
bool fold_log(const std::string& path)
{
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        (void)sqlite3_exec(connection, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(connection);
    return !platform::file_exists(path + "-wal");
}

}  // namespace

file_path database::thumbnails_path() const
{
    if (m_path.name().empty())
        return {};
    if (!m_thumbnails_path.name().empty())
        return m_thumbnails_path;
    const std::string name = m_path.name().c_str();
    const std::string stem = name.size() > 3 && name.ends_with(".db") ? name.substr(0, name.size() - 3) : name;
    return file_path(m_path.folder(), stem + "_thumbnails.db");
}

file_path database::place_thumbnails()
{
    const file_path beside = thumbnails_path();
    if (beside.name().empty() || m_thumbnails_folder.is_empty() || m_thumbnails_folder == m_path.folder())
        return beside;
    const file_path wanted(m_thumbnails_folder, beside.name().c_str());
    (void)m_fs.make_folder(m_thumbnails_folder.str(), 0700);  // made by now, or the move tells why not
    const std::string from = beside.str();
    if (!size_of(from))
        return wanted;
    if (size_of(wanted.str())) {
        // A move cut short after its copy was in place: the copy is whole.
        for (const char* suffix : {"", "-wal", "-shm"})
            (void)m_fs.unlink(from + suffix);
        return wanted;
    }
    if (size_of(from + "-wal") && !fold_log(from)) {
        log_line("The thumbnails " + file_for_log(from) + " stay beside the cache: their log could not be folded in");
        return beside;
    }
    (void)m_fs.unlink(from + "-shm");
    if (const platform::io_result moved = m_fs.move_no_replace(from, wanted.str()); !moved) {
        log_line("The thumbnails " + file_for_log(from) + " could not be moved to " + file_for_log(wanted.str()) + ": "
                 + moved.text());
        return beside;
    }
    return wanted;
}

void database::remove_thumbnails_file()
{
    const std::string path = thumbnails_path().str();
    if (path.empty())
        return;
    for (const char* suffix : {"", "-wal", "-shm"})
        (void)m_fs.unlink(path + suffix);
}

int database::attach_thumbnails()
{
    sqlite3_stmt* attach = nullptr;
    int rc = sqlite3_prepare_v2(m_connection, "ATTACH DATABASE ? AS thumbnails", -1, &attach, nullptr);
    if (rc == SQLITE_OK) {
        const std::string path = thumbnails_path().str();
        sqlite3_bind_text(attach, 1, path.c_str(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(attach);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(attach);
    if (rc != SQLITE_OK)
        return rc;
    // A file that is no database shows at its first use.
    rc = sqlite3_exec(m_connection, thumbnail_schema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        (void)sqlite3_exec(m_connection, "DETACH DATABASE thumbnails", nullptr, nullptr, nullptr);
    else
        make_owner_only(thumbnails_path().str());
    return rc;
}

bool database::remake_damaged_thumbnails()
{
    const auto sound = [this](const char* check) {
        statement quick(*this, check);
        return quick.step() && std::string(quick.column_text(0)) == "ok";
    };
    if (sound("pragma thumbnails.quick_check") || !sound("pragma main.quick_check"))
        return false;
    log_line("The thumbnails of the metadata cache " + file_for_log(thumbnails_path().str()) + " turned out damaged ("
             + m_last_cause + "): they are made again");
    for (auto& [sql, handle] : m_statements)
        sqlite3_finalize(handle);
    m_statements.clear();
    (void)sqlite3_exec(m_connection, "DETACH DATABASE thumbnails", nullptr, nullptr, nullptr);
    remove_thumbnails_file();
    m_corrupt = false;
    if (const int rc = attach_thumbnails(); rc != SQLITE_OK) {
        count_error(rc);
        return false;  // the whole file is made anew then
    }
    refresh_cache_size();
    return true;
}

pix::image database::load_thumbnail(const item_row_key& key)
{
    const operation running(*this);
    if (key.name.empty() || !m_connection)
        return {};
    statement select(*this, select_thumbnail_sql);
    select.bind_text(1, key.name.c_str());
    select.bind_int64(2, static_cast<std::int64_t>(key.modified));
    select.bind_int64(3, key.size);
    if (!select.step())
        return {};
    const auto bytes = select.column_blob(0);
    te::blob copy;
    copy.assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return pix::image(std::move(copy));
}

std::vector<database::found_thumbnail> database::load_thumbnails(const item_set& shown)
{
    const operation running(*this);
    std::vector<found_thumbnail> found;
    for (const auto& folder : shown.folders) {
        if (m_context.is_closing())
            return found;
        if (folder->thumbnail.is_complete())
            continue;
        std::deque<folder_path> pending{folder->folder};
        std::unordered_set<folder_path> listed{folder->folder};
        bool done = false;
        while (!pending.empty() && !done && !m_context.is_closing()) {
            const folder_path current = pending.front();
            pending.pop_front();
            for (const item_row_key& key : m_index.rows_of_folder(current)) {
                pix::image picture = load_thumbnail(key);
                if (picture.is_complete()) {
                    found.push_back({folder, std::move(picture), key.modified});
                    done = true;
                    break;
                }
            }
            if (listed.size() >= max_thumbnail_folders)
                continue;
            for (const listed_folder& sub : item_selector{current}.list_folders(/*show_hidden=*/false))
                if (listed.size() < max_thumbnail_folders && listed.insert(sub.folder).second)
                    pending.push_back(sub.folder);
        }
    }
    for (const auto& file : shown.files) {
        if (m_context.is_closing())
            return found;
        if (file->thumbnail.is_complete())
            continue;
        pix::image picture = load_thumbnail({file->name, file->modified, static_cast<std::int64_t>(file->size)});
        if (picture.is_complete())
            found.push_back({file, std::move(picture), file->modified});
    }
    return found;
}

}  // namespace te
