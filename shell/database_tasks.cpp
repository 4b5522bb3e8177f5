// shell/database_tasks.cpp: the tasks of the database thread.
#include "shell/database_tasks.h"

#include "catalogue/database.h"

#include <memory>
#include <utility>

namespace te {

// Packs each call into a closure for the database queue, whose three ways in (plain, read,
// maintenance) decide when it may run. The closures bind the database and the queues themselves,
// not this object, so a posted task needs only those to stay alive. Loads make a second hop: the
// answer goes in a new task to the queue where the caller's function runs.
void database_tasks::post(std::function<void(database&)> task)
{
    m_database_queue.enqueue([&db = m_db, task = std::move(task)] { task(db); });
}

void database_tasks::post_read(std::function<void(database&)> task)
{
    m_database_queue.enqueue_read([&db = m_db, task = std::move(task)] { task(db); });
}

void database_tasks::post_maintenance(std::function<void(database&)> task)
{
    m_database_queue.enqueue_maintenance([&db = m_db, task = std::move(task)] { task(db); });
}

void database_tasks::set_item_flag(std::string path, std::int32_t flag)
{
    post([path = std::move(path), flag](database& db) { db.store_item_flag(path, flag); });
}

void database_tasks::load_item_flag(std::string path, std::function<void(std::int32_t)> done)
{
    post_read([&ui = m_ui_queue, path = std::move(path), done = std::move(done)](database& db) {
        const std::int32_t flag = db.load_item_flag(path);
        ui.enqueue([done, flag] { done(flag); });
    });
}

void database_tasks::load_item_flags(std::function<void(item_flag_map)> done)
{
    post_read([&async = m_async_queue, done = std::move(done)](database& db) {
        // Shared, because a closure's by-value captures are const when it runs: through the
        // pointer the map can still be moved out to `done`.
        auto flags = std::make_shared<item_flag_map>();
        db.load_item_flags(*flags);
        async.enqueue([done, flags] { done(std::move(*flags)); });
    });
}

void database_tasks::store_web_result(std::string key, std::string value)
{
    post([key = std::move(key), value = std::move(value)](database& db) { db.write_web_cache(key, value); });
}

void database_tasks::load_web_result(std::string key, std::function<void(std::string)> done)
{
    // Posted with post, not post_read, so this load does not run between the steps of a long
    // write.
    post([&async = m_async_queue, key = std::move(key), done = std::move(done)](database& db) {
        std::string value = db.read_web_cache(key);
        async.enqueue([done, value = std::move(value)] { done(value); });
    });
}

}  // namespace te
