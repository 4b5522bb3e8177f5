// shell/database_tasks.h: the work that other threads hand to the database
// thread: each call copies its arguments into a task on the database queue,
// where it runs with the database; results travel back as tasks on the
// queue named for them (the user-interface queue for flags, so the caller's
// function runs on that thread). Any thread; nothing waits for the work.
// A failed SQL call is counted by the database: a flag read then reports 0,
// an empty map or an empty text. Every task but maintenance keeps the order
// it was posted in.
#pragma once

#include "catalogue/item_flag_map.h"
#include "foundation/task_queue.h"

#include <cstdint>
#include <functional>
#include <string>

namespace te {

class database;

class database_tasks {
public:
    // Tasks go on `database_queue` and use `db`; flag results go on
    // `ui_queue`, web answers on `async_queue`. All must outlive the tasks.
    database_tasks(database& db, platform::task_queue& database_queue, platform::task_queue& ui_queue,
                   platform::task_queue& async_queue)
        : m_db(db), m_database_queue(database_queue), m_ui_queue(ui_queue), m_async_queue(async_queue)
    {
    }

    // Runs `task` with the database on the database thread.
    void post(std::function<void(database&)> task);
    // As post, for a task that only reads: it may also run between the
    // steps of a long write (database::set_waiting_reads), when no other
    // task waits before it.
    void post_read(std::function<void(database&)> task);
    // As post, for maintenance (the cleanup after an indexing walk): it runs
    // once no other task waits, so the reads of the first screen go first.
    void post_maintenance(std::function<void(database&)> task);

    // Stores `flag` for `path`.
    void set_item_flag(std::string path, std::int32_t flag);
    // Reads the flag of `path` (0 when none) and calls `done` with it on the
    // user-interface queue.
    void load_item_flag(std::string path, std::function<void(std::int32_t)> done);
    // Reads every stored flag and calls `done` with them on the async
    // queue.
    void load_item_flags(std::function<void(item_flag_map)> done);
    // Stores a web service's answer `value` under `key`.
    void store_web_result(std::string key, std::string value);
    // Reads the answer stored under `key` (empty when none) and calls `done`
    // with it on the async queue (not the user-interface thread).
    void load_web_result(std::string key, std::function<void(std::string)> done);

private:
    database& m_db;
    platform::task_queue& m_database_queue;
    platform::task_queue& m_ui_queue;
    platform::task_queue& m_async_queue;
};

}  // namespace te
