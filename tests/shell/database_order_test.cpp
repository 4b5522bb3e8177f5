// Tests of the order in which the database thread serves its tasks: the
// cleanup after an indexing walk is maintenance, so the reads the first
// screen waits for go first when it has not started, and run between its
// steps when it has; a read never passes a write posted before it.
#include "shell/database_tasks.h"

#include "catalogue/database.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "foundation/string_pool.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class DatabaseOrder : public testing::Test {
protected:
    void SetUp() override
    {
        db.open(te::folder_path(data.path()), "tessavorin_metadata_cache");
        ASSERT_TRUE(db.is_open());
        db.store_item_flag("/photos/a.jpg", 2);
    }

    // The keys of an indexing walk over `count` files.
    static std::vector<te::item_row_key> walk_keys(int count)
    {
        std::vector<te::item_row_key> keys;
        for (int i = 0; i < count; ++i) {
            const std::string name = "photo" + std::to_string(i) + ".jpg";
            keys.push_back({str::string_pool::instance().intern(str::text_range(name.c_str())), 1000, 10});
        }
        return keys;
    }

    // Posts a read of the flag of a.jpg that records `name` and the flag it
    // read, and whether the cleanup was running at the time.
    void post_flag_read(const char* name)
    {
        tasks.post_read([this, name](te::database& store) {
            order.push_back(std::string(name) + (in_cleanup ? " (during cleanup)" : "") + " = " +
                            std::to_string(store.load_item_flag("/photos/a.jpg")));
        });
    }

    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    test_support::temp_folder data;
    te::item_index_state index{context};
    te::database db{index, context};
    platform::task_queue database_queue;
    platform::task_queue ui_queue;
    platform::task_queue async_queue;
    te::database_tasks tasks{db, database_queue, ui_queue, async_queue};
    std::vector<std::string> order;
    bool in_cleanup = false;
};

TEST_F(DatabaseOrder, ReadPostedAfterTheCleanupIsServedFirstWhenItHasNotStarted)
{
    tasks.post_maintenance([this](te::database& store) {
        store.cleanup(walk_keys(3));
        order.push_back("cleanup");
    });
    post_flag_read("read");
    std::int32_t flag = -1;
    tasks.load_item_flag("/photos/a.jpg", [&](std::int32_t value) { flag = value; });
    database_queue.run();
    EXPECT_EQ(order, (std::vector<std::string>{"read = 2", "cleanup"}));
    ui_queue.run();
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(db.errors(), 0);
}

// Reads that arrive while the cleanup runs are served between its steps,
// inside its transaction; a read posted behind a write waits for the write,
// which waits for the cleanup.
TEST_F(DatabaseOrder, RunningCleanupLetsTheReadsAtTheHeadRunBetweenItsSteps)
{
    db.set_waiting_reads([this] { database_queue.run_reads(); });
    tasks.post_maintenance([this](te::database& store) {
        post_flag_read("first read");  // posted as the cleanup starts
        tasks.set_item_flag("/photos/a.jpg", 1);
        post_flag_read("read after the write");
        in_cleanup = true;
        store.cleanup(walk_keys(1000));
        in_cleanup = false;
        order.push_back("cleanup");
    });
    database_queue.run();
    EXPECT_EQ(order, (std::vector<std::string>{"first read (during cleanup) = 2", "cleanup", "read after the write = 1"}));
    EXPECT_EQ(db.errors(), 0) << "the reads ran inside the cleanup's transaction without a failed call";

    // The cleanup still does its work, and maintenance keeps its order: the
    // zero flag it deletes is gone for the maintenance task after it.
    tasks.set_item_flag("/photos/zero.jpg", 0);
    tasks.post_maintenance([](te::database& store) { store.cleanup({}); });
    te::item_flag_map flags;
    tasks.post_maintenance([&](te::database& store) { store.load_item_flags(flags); });
    database_queue.run();
    EXPECT_EQ(flags, (te::item_flag_map{{"/photos/a.jpg", 1}}));
}

}  // namespace
