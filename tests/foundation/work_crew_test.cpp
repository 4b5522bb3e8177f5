// The helper threads of one job: every task runs once whatever the number
// of helpers, a failing task leaves the others running and its exception
// comes out of wait(), and a crew that goes waits for what was queued and
// logs a failure nobody waited for.
// Then the ready count that lets readers follow a writer.
#include "foundation/error_log.h"
#include "foundation/ready_count.h"
#include "foundation/work_crew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Drives te::work_crew with the number of helper threads as the parameter, zero included, and then
// te::ready_count with real reader threads. A crew takes tasks through post(), and either wait()
// or its destructor sees them through, with wait() handing a failure to the caller and the
// destructor logging it. A ready count lets a writer publish how many items may be read, while
// readers block in wait_beyond() until there are more or the count is closed.
class WorkCrew : public testing::TestWithParam<unsigned> {};

TEST_P(WorkCrew, RunsEveryTaskOnceAndCanBeUsedAgain)
{
    constexpr int task_count = 500;
    // The second round uses slots 500 to 999, so a task of the first round that ran again would
    // show as a 2 in its old slot.
    std::vector<std::atomic<int>> runs(2 * task_count);
    // Declared after the counters its tasks refer to, so the crew is destroyed first and no task
    // outlives them, even when an assertion returns early.
    te::work_crew crew(GetParam(), "test crew");
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < task_count; ++i)
            crew.post([&runs, slot = round * task_count + i] { ++runs[slot]; });
        crew.wait();
        for (int i = 0; i < task_count * (round + 1); ++i)
            ASSERT_EQ(runs[i].load(), 1) << "task " << i << " after round " << round;
    }
}

TEST_P(WorkCrew, WaitRethrowsTheFirstFailureOnceTheOthersRan)
{
    std::atomic<int> ran{0};
    te::work_crew crew(GetParam(), "test crew");
    for (int i = 0; i < 50; ++i)
        crew.post([&ran, i] {
            if (i == 10)
                throw std::runtime_error("task 10 failed");
            ++ran;
        });
    try {
        crew.wait();
        ADD_FAILURE() << "the failure was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "task 10 failed");
    }
    EXPECT_EQ(ran.load(), 49);
    EXPECT_NO_THROW(crew.wait()) << "reported once";
}

TEST_P(WorkCrew, GoingWaitsForTheQueuedTasksAndLogsTheirFailure)
{
    std::atomic<int> ran{0};
    // The counter is shared by the whole process, so only its growth is compared.
    const std::int32_t logged = te::exception_count.load();
    {
        te::work_crew crew(GetParam(), "test crew");
        for (int i = 0; i < 200; ++i)
            crew.post([&ran] { ++ran; });
        // Nobody calls wait() here, so the end of the block has to run the queue and deal with
        // this exception.
        crew.post([] { throw std::runtime_error("dropped with the crew"); });
    }
    EXPECT_EQ(ran.load(), 200);
    EXPECT_EQ(te::exception_count.load(), logged + 1);
}

INSTANTIATE_TEST_SUITE_P(Helpers, WorkCrew, testing::Values(0u, 1u, 3u),
                         [](const auto& info) { return "Helpers" + std::to_string(info.param); });

TEST(ReadyCount, ReadersFollowTheWriterToTheEnd)
{
    constexpr std::size_t item_count = 10'000;
    std::vector<std::size_t> items(item_count);
    te::ready_count ready;
    std::vector<std::size_t> sums(3);
    std::vector<std::thread> readers;
    // The vector has its final size before the first thread starts, so the references to its
    // elements stay valid.
    for (std::size_t& sum : sums)
        readers.emplace_back([&, &sum = sum] {
            std::size_t done = 0;
            // A reader touches only items below the count it was given, while the writer goes on
            // filling those above. After closing, wait_beyond() returns a count no greater than
            // done, which ends the loop.
            for (std::size_t count = ready.wait_beyond(0); count > done; count = ready.wait_beyond(done))
                for (; done < count; ++done)
                    sum += items[done];
        });
    {
        // Closes the count when the block is left. Without that, readers that have taken the last
        // item would wait for ever and the joins below would hang.
        const te::close_on_exit closing(ready);
        for (std::size_t i = 0; i < item_count; ++i) {
            items[i] = i;
            // An item is written before the count that covers it is published: i = 99 makes the
            // first 100 readable.
            if (i % 100 == 99)
                ready.publish(i + 1);
        }
        ready.publish(item_count);
    }
    for (std::thread& reader : readers)
        reader.join();
    for (const std::size_t sum : sums)
        EXPECT_EQ(sum, item_count * (item_count - 1) / 2);
}

TEST(ReadyCount, AFailedWriterReleasesItsReaders)
{
    te::ready_count ready;
    // A start value other than 0, so that the final check proves that wait_beyond() returned.
    std::size_t seen = 99;
    std::thread reader([&] { seen = ready.wait_beyond(0); });
    try {
        // Destroyed while the exception unwinds, before the handler is entered, so the reader is
        // already released when it is joined.
        const te::close_on_exit closing(ready);
        throw std::runtime_error("writer failed");
    } catch (const std::runtime_error&) {
    }
    reader.join();
    EXPECT_EQ(seen, 0u) << "nothing was made ready";
}

}  // namespace
