// The self-tests' doubles: work for the user-interface thread, the workers
// and the place table is done before the post returns; database work is
// dropped; stored flags answer at once and cached web answers never.
#include "self_test/test_doubles.h"

#include "self_test/fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

TEST(SelfTestDoubles, QueuedWorkRunsBeforeThePostReturnsOrNotAtAll)
{
    te::null_async_strategy async;
    int ui = 0;
    int workers = 0;
    bool places = false;
    bool database = false;
    // Nothing drains a queue between the posts and the checks, so the counters can only be 1 if
    // each task ran inside its own post.
    async.queue_ui([&] { ++ui; });
    async.queue_async([&] { ++workers; });
    // Comparing addresses shows that the task gets the strategy's own place table and not a copy.
    async.queue_location([&](te::location_cache& table) { places = &table == &async.places(); });
    async.queue_database([&](te::database&) { database = true; });
    EXPECT_EQ(ui, 1);
    EXPECT_EQ(workers, 1);
    EXPECT_TRUE(places);
    EXPECT_FALSE(database);
    // Since the task runs inside the call, what it throws reaches whoever posted it.
    EXPECT_THROW(async.queue_async([] { throw std::string("x"); }), std::string);
}

TEST(SelfTestDoubles, FlagsAnswerAtOnceAndWebAnswersNever)
{
    te::null_async_strategy async;
    std::optional<std::int32_t> flag;
    // The 2 is not kept: the load answers 0. An empty optional does not equal 0, so the check also
    // fails if the callback is not called.
    async.set_item_flag("/photos/a.jpg", 2);
    async.load_item_flag("/photos/a.jpg", [&](std::int32_t value) { flag = value; });
    EXPECT_EQ(flag, 0);

    std::optional<std::size_t> stored;
    async.load_item_flags([&](te::item_flag_map flags) { stored = flags.size(); });
    EXPECT_EQ(stored, 0u);

    bool answered = false;
    // Even a result stored under the same key brings no answer: the callback is not called at all,
    // not even with an empty text.
    async.store_web_result("place_details:x", "{}");
    async.load_web_result("place_details:x", [&](std::string) { answered = true; });
    EXPECT_FALSE(answered);
}

TEST(SelfTestDoubles, TheTestDataFolderIsTheOnlyIndexedFolder)
{
    te::test_state_strategy state;
    const te::index_folders folders = state.index_folders();
    EXPECT_TRUE(folders.excluded.empty());
    // The expectation depends on the machine: one included folder where the sample data is found,
    // none where it is not. Both outcomes pass.
    if (te::test_data_found()) {
        EXPECT_EQ(folders.included.size(), 1u);
        EXPECT_TRUE(folders.included.contains(te::test_data_folder()));
    } else {
        EXPECT_TRUE(folders.included.empty());
    }
}

}  // namespace
