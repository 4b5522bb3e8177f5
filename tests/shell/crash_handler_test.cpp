// Tests of the crash handler in a forked child that crashes for real, and of
// what the next start makes of it: the list of files that crashed, the
// record, the report offered, and a refusal that sends nothing.
#include "shell/crash_handler.h"

#include "foundation/app_context.h"
#include "foundation/crash_file_list.h"
#include "foundation/error_log.h"
#include "foundation/work_crew.h"
#include "shell/crash_reports.h"
#include "shell/thread_table.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using te::file_path;
using te::folder_path;

// Forks a child that installs a crash handler recording into `records` and
// `list`, opens a read scope for each of `reading`, and raises `signal`.
// The signal the child died of, or -1 when it did not die of one.
int crash_child(const std::string& records, const std::string& list, const std::vector<std::string>& reading,
                int signal)
{
    const pid_t child = fork();
    if (child == 0) {
        te::app_context context(std::make_unique<platform::null_secret_backend>());
        context.jobs.running_jobs = 3;
        te::log_line("void __cdecl reader(void) - token=s3cret while reading");
        const te::crash_handler handler(context, folder_path::from_text(records.c_str()), file_path(list));
        if (!handler.installed())
            _exit(3);
        std::vector<std::unique_ptr<te::crash_file_list::scope>> scopes;
        for (const std::string& path : reading)
            scopes.push_back(std::make_unique<te::crash_file_list::scope>(context.crash_files, file_path(path)));
        std::raise(signal);
        _exit(4);  // not reached: the handler re-raises with the default action
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSIGNALED(status))
        return -1;
    return WTERMSIG(status);
}

std::vector<std::string> lines_of(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(test_support::read_file(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(CrashHandler, ACrashRecordsTheFilesBeingReadAndTheNextStartSkipsThem)
{
    test_support::temp_folder home;
    const std::string records = home / "crash_records";
    const std::string list = home / te::crash_list_name;
    const std::string first = home / "Pictures/bad one.jpg";
    const std::string second = home / "Videos/clip.mp4";
    ASSERT_EQ(crash_child(records, list, {first, second}, SIGSEGV), SIGSEGV);

    const auto listed = lines_of(list);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), (std::set<std::string>{first, second}));
    EXPECT_EQ((std::filesystem::status(records).permissions() & std::filesystem::perms::all),
              std::filesystem::perms::owner_all)
        << "the record folder is private";

    // The next start: both files are skipped, one report is offered.
    te::crash_file_list next;
    next.load(file_path(list));
    EXPECT_TRUE(next.contains(file_path(first)));
    EXPECT_TRUE(next.contains(file_path(second)));
    const auto crashes = te::find_crash_records(folder_path::from_text(records.c_str()));
    ASSERT_EQ(crashes.size(), 1u);
    const te::crash_record& record = crashes[0].record;
    EXPECT_EQ(record.signal, SIGSEGV);
    EXPECT_EQ(record.version, te::program_version);
    EXPECT_EQ(record.jobs, 3);
    EXPECT_EQ(std::set<std::string>(record.files.begin(), record.files.end()), (std::set<std::string>{first, second}));
    EXPECT_FALSE(record.backtrace.empty());
    EXPECT_GT(record.time, 0);

    const std::string home_path = home.path();
    const te::report_privacy privacy{"tessa", home_path, false, {}};
    const std::string text = te::crash_report_text(record, privacy);
    EXPECT_NE(text.find("\nLog Text: \n\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Signal: SIGSEGV"), std::string::npos);
    EXPECT_NE(text.find("void __cdecl reader(void) - token=<hidden>"), std::string::npos) << text;
    for (const char* hidden : {"s3cret", "bad one.jpg", "clip.mp4"})
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " is in\n" << text;
    EXPECT_EQ(text.find(home_path), std::string::npos);
}

// Deeper than any thread's stack reaches.
volatile int overflow_depth = 1 << 30;

// Recurses until the thread's stack runs out.
[[gnu::noinline]] int overflow_stack(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth >= overflow_depth)
        return frame[0];
    return overflow_stack(depth + 1) + frame[0];
}

// The environment that makes the test program a child that overflows a
// worker's stack: its home folder, and which worker ("run" or "crew").
constexpr const char* overflow_home_variable = "TSV_TEST_OVERFLOW_HOME";
constexpr const char* overflow_worker_variable = "TSV_TEST_OVERFLOW_WORKER";

// In the re-started child: installs the crash handler and overflows the
// stack of one of the run's worker threads or of a work crew's helper.
[[noreturn]] void overflow_a_worker(const std::string& home, const std::string& worker)
{
    te::app_context context(std::make_unique<platform::null_secret_backend>());
    const te::crash_handler handler(context, folder_path::from_text((home + "/crash_records").c_str()),
                                    file_path(home + "/" + te::crash_list_name));
    if (!handler.installed())
        _exit(3);
    if (worker == "crew") {
        te::work_crew crew(1, "test crew");
        crew.post([] { (void)overflow_stack(0); });
        for (;;)
            pause();  // the helper takes the task; its overflow ends the process
    }
    te::worker_threads threads(context);
    te::worker_threads::bodies bodies;
    bodies[static_cast<std::size_t>(te::worker_thread::indexing)] = [] { (void)overflow_stack(0); };
    threads.start(std::move(bodies));
    threads.stop();
    _exit(4);  // not reached: the overflow ends the process
}

// A stack overflow on one of the run's worker threads or on a work crew's
// helper is recorded: the handler runs on the worker's own alternate stack.
// The child is this test program started again with the sanitizer's own
// per-thread alternate stacks turned off, so that only the program's own
// stack can catch the overflow.
TEST(CrashHandler, AStackOverflowOnAWorkerThreadIsRecorded)
{
    if (const char* home = std::getenv(overflow_home_variable))
        overflow_a_worker(home, std::getenv(overflow_worker_variable) ? std::getenv(overflow_worker_variable) : "");

    for (const char* worker : {"run", "crew"}) {
        SCOPED_TRACE(worker);
        test_support::temp_folder home;
        const std::string records = home / "crash_records";
        const pid_t child = fork();
        if (child == 0) {
            const char* sanitizer = std::getenv("ASAN_OPTIONS");
            const std::string options = std::string(sanitizer ? sanitizer : "") + ":use_sigaltstack=0";
            setenv("ASAN_OPTIONS", options.c_str(), 1);
            setenv(overflow_home_variable, home.path().c_str(), 1);
            setenv(overflow_worker_variable, worker, 1);
            for (const char* sharding : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
                unsetenv(sharding);  // the one test runs whatever shard ran its parent
            const int quiet = open("/dev/null", O_WRONLY);  // the child's own test report
            if (quiet >= 0)
                dup2(quiet, STDOUT_FILENO);
            const std::string filter = "--gtest_filter=CrashHandler.AStackOverflowOnAWorkerThreadIsRecorded";
            char* const argv[] = {const_cast<char*>("crash_handler_test"), const_cast<char*>(filter.c_str()), nullptr};
            execv("/proc/self/exe", argv);
            _exit(5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        const auto crashes = te::find_crash_records(folder_path::from_text(records.c_str()));
        EXPECT_EQ(crashes.size(), 1u) << "the overflow on the worker left a record";
        if (!crashes.empty()) {
            EXPECT_EQ(crashes[0].record.signal, SIGSEGV);
        }
    }
}

TEST(CrashHandler, ACrashWhileNoFileIsReadLeavesTheListUnmade)
{
    test_support::temp_folder home;
    const std::string records = home / "crash_records";
    const std::string list = home / te::crash_list_name;
    ASSERT_EQ(crash_child(records, list, {}, SIGABRT), SIGABRT);
    EXPECT_FALSE(std::filesystem::exists(list));
    const auto crashes = te::find_crash_records(folder_path::from_text(records.c_str()));
    ASSERT_EQ(crashes.size(), 1u) << "the crash itself is still recorded";
    EXPECT_TRUE(crashes[0].record.files.empty());
}

TEST(CrashHandler, ARefusedReportIsDiscardedAndNothingIsSent)
{
    test_support::temp_folder home;
    const std::string records = home / "crash_records";
    ASSERT_EQ(crash_child(records, home / te::crash_list_name, {home / "a.jpg"}, SIGBUS), SIGBUS);
    const auto crashes = te::find_crash_records(folder_path::from_text(records.c_str()));
    ASSERT_EQ(crashes.size(), 1u);

    struct decision_case {
        const char* name;
        bool send_always;
        bool can_send;
        te::crash_choice answer;
        std::size_t asked;
        std::size_t to_send;
        bool include_paths;
    };
    const decision_case cases[] = {
        {"Refused", false, true, {false, false}, 1, 0, false},
        {"AgreedWithPaths", false, true, {true, true}, 1, 1, true},
        {"NoAddressCannotSend", false, false, {true, true}, 1, 0, false},
        {"StandingConsentSendsWithoutPaths", true, true, {false, false}, 0, 1, false},
    };
    for (const decision_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t asked = 0;
        std::string shown;
        const te::crash_question ask = [&](const te::pending_crash&, const std::function<std::string(bool)>& text_of,
                                           bool) {
            ++asked;
            shown = text_of(false);
            return c.answer;
        };
        // Each case decides on a copy of the record, so a discard does not
        // take it from the next case.
        const std::string copy = home / (std::string(c.name) + ".dmp");
        std::filesystem::copy_file(crashes[0].record_file.str(), copy);
        const te::pending_crash pending{file_path(copy), crashes[0].record};
        const auto agreed = te::decide_crash_reports({pending}, c.send_always, c.can_send, ask, {"tessa", home.path(), false, {}});
        EXPECT_EQ(asked, c.asked);
        if (asked) {
            EXPECT_NE(shown.find("Log Text: "), std::string::npos) << "the offer shows what would be sent";
        }
        ASSERT_EQ(agreed.size(), c.to_send);
        if (c.to_send) {
            EXPECT_EQ(agreed[0].privacy.include_paths, c.include_paths);
        }
        EXPECT_EQ(std::filesystem::exists(copy), c.to_send == 1) << "what is not sent is removed at once";
    }
}

}  // namespace
