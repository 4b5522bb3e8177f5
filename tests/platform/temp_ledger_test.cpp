// The ledger of long-lived temporary files: what a run that ended abruptly
// left behind is removed at the next start, and nothing else is.
#include "platform/temp_ledger.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using test_support::temp_folder;

// The id of a process that has ended (a child that exited and was reaped).
long ended_process()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(TempLedger, AStartRemovesWhatAnEndedRunLeftAndNothingElse)
{
    temp_folder dir;
    const std::string ledger_path = dir / "ledger";
    const std::string left = dir.write(".tessavorin-00000001.mp4", "half a conversion");
    const std::string live = dir.write(".tessavorin-00000002.mp4", "still converting");
    const std::string other = dir.write("holiday.mp4", "a user's file");
    const long gone = ended_process();
    dir.write("ledger", std::to_string(gone) + "\t" + left + "\n" + std::to_string(::getppid()) + "\t" + live + "\n"
                            + std::to_string(gone) + "\t" + other + "\n" + "garbage line\n");

    platform::temp_ledger ledger(ledger_path);
    EXPECT_EQ(ledger.sweep(), std::vector<std::string>{left});
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(live)) << "its process still runs";
    EXPECT_TRUE(std::filesystem::exists(other)) << "no name the program gives its temporary files";
    EXPECT_EQ(ledger.sweep(), std::vector<std::string>{}) << "struck off once swept";
    EXPECT_TRUE(std::filesystem::exists(live));
}

TEST(TempLedger, AFileStruckOffIsNotSwept)
{
    temp_folder dir;
    platform::temp_ledger ledger(dir / "ledger");
    const std::string done = dir.write(".tessavorin-00000003.mp4", "renamed into place soon");
    const std::string open = dir.write(".tessavorin-00000004.mp4", "this run's");
    ASSERT_TRUE(ledger.add(done));
    ASSERT_TRUE(ledger.add(open));
    ledger.remove(done);
    // The sweep of a later start, by this process standing in for it.
    EXPECT_EQ(ledger.sweep(), std::vector<std::string>{open});
    EXPECT_TRUE(std::filesystem::exists(done));
}

}  // namespace
