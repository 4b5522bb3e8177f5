// Tests of the run's context: closing reaches the queues made with its token
// and no other run's, and without a keyring secrets last for this run.
#include "foundation/app_context.h"

#include "foundation/task_queue.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

te::app_context make_context()
{
    return te::app_context(std::make_unique<platform::null_secret_backend>());
}

TEST(AppContext, ClosingOnceStopsItsOwnQueuesOnly)
{
    te::app_context closing = make_context();
    te::app_context other = make_context();
    platform::task_queue closing_queue(closing.closing_token());
    platform::task_queue other_queue(other.closing_token());
    int ran = 0;
    for (platform::task_queue* queue : {&closing_queue, &other_queue}) {
        queue->enqueue([] {});  // dropped by a stopped queue
        queue->enqueue([&ran] { ++ran; });
    }

    EXPECT_FALSE(closing.is_closing());
    EXPECT_TRUE(closing.begin_closing());
    EXPECT_FALSE(closing.begin_closing()) << "a run closes once";
    EXPECT_TRUE(closing.is_closing());
    closing_queue.run();
    EXPECT_EQ(ran, 0);

    EXPECT_FALSE(other.is_closing());
    other_queue.run();
    EXPECT_EQ(ran, 1);
}

TEST(AppContext, WithoutAKeyringKeepsSecretsForThisRun)
{
    te::app_context context = make_context();
    EXPECT_EQ(context.secrets.store("Cloud-0/RefreshToken", "tok"), platform::secret_store::kept::for_this_run);
    EXPECT_EQ(context.secrets.read("Cloud-0/RefreshToken"), "tok");
    EXPECT_EQ(make_context().secrets.read("Cloud-0/RefreshToken"), std::nullopt);
}

}  // namespace
