// Tests of platform/shared_library.h: a library opened on first use, its
// functions resolved once, its failure told once and kept; a facade's table
// filled from the real library, and SANE's facade over libsane.
#include "platform/shared_library.h"

#include "platform/sane_library.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// A resolver's calls and what it found, per test library (resolvers take no
// context: the program's tables are namespace-scope too).
std::atomic<int> zlib_resolves{0};
// Set by resolve_zlib, and null until a load has run it with success.
const char* (*resolved_zlib_version)() = nullptr;
// Filled by tell_library_failure without a lock, so only tests that load from a single thread pass
// that function as their sink. Each of them clears the list first.
std::vector<std::string> library_failures_told;

// Counts its runs, so that a test can tell one resolve shared by several loads from one resolve
// per load.
platform::result<void> resolve_zlib(void* handle)
{
    ++zlib_resolves;
    return platform::resolve_symbol(handle, "zlibVersion", resolved_zlib_version);
}

platform::result<void> resolve_missing_function(void* handle)
{
    // The pointer is thrown away; what matters is the failure handed back, whose text names the
    // function.
    const char* (*absent)() = nullptr;
    return platform::resolve_symbol(handle, "tsv_no_such_function", absent);
}

void tell_library_failure(const std::string& error)
{
    library_failures_told.push_back(error);
}

TEST(LazyLibrary, OpensOnceFromManyThreadsAndResolvesTheLibrarysOwnFunctions)
{
    zlib_resolves = 0;
    platform::lazy_library zlib("libz.so.1", "zlib could not be loaded: ", resolve_zlib);
    EXPECT_FALSE(zlib.is_loaded()) << "nothing is opened before it is asked for";
    EXPECT_EQ(zlib.failure(), "");
    std::vector<std::thread> threads;
    std::atomic<int> loaded{0};
    // Each thread adds 1 only if its own load() succeeded, so a total of 4 means that the callers
    // which did not open the library saw success too.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] { loaded += zlib.load() ? 1 : 0; });
    // The joins must come before the checks: they end the additions to the count and make the
    // pointer set in another thread visible here.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(loaded, 4);
    EXPECT_EQ(zlib_resolves, 1);
    EXPECT_TRUE(zlib.is_loaded());
    EXPECT_EQ(zlib.load_error(), "");
    EXPECT_EQ(zlib.failure(), "");
    // With the library loaded this simply returns; without it the process would abort, as the
    // death test below shows.
    zlib.require("zlibVersion");
    ASSERT_NE(resolved_zlib_version, nullptr);
    EXPECT_EQ(std::string(resolved_zlib_version()).substr(0, 2), "1.");
}

// A library missing, or without one of the functions asked for: the load
// fails for good with the prefix and the system's reason, told once.
TEST(LazyLibrary, AFailedLoadIsToldOnceAndKept)
{
    struct failure_case {
        const char* soname;
        platform::lazy_library::resolver resolve;
        const char* reason;  // in the system's words
    };
    // The first case fails on opening, as there is no such library. The second opens zlib and
    // fails in the resolver.
    const failure_case cases[] = {
        {"libtsv-absent.so.7", resolve_zlib, "libtsv-absent.so.7"},
        {"libz.so.1", resolve_missing_function, "tsv_no_such_function"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.soname);
        library_failures_told.clear();
        platform::lazy_library library(c.soname, "The test library could not be loaded: ", c.resolve,
                                       tell_library_failure);
        EXPECT_EQ(library.failure(), "") << "nothing was tried yet";
        EXPECT_FALSE(library.load());
        // The second load must fail again without telling again, which the single entry expected
        // in library_failures_told checks.
        EXPECT_FALSE(library.load());
        const std::string error = library.load_error();
        // Searching backwards from position 0 can match only at the very start, so 0 means that
        // the error begins with the prefix.
        EXPECT_EQ(error.rfind("The test library could not be loaded: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(library.failure(), error);
        EXPECT_EQ(library_failures_told, std::vector<std::string>{error});
    }
}

TEST(LazyLibraryDeathTest, ACallWithoutTheLibraryTellsWhyAndAborts)
{
    platform::lazy_library absent("libtsv-absent.so.7", "The test library could not be loaded: ", resolve_zlib);
    // The statement runs in a child process, and the pattern is matched against what that child
    // writes to its standard error. The brackets are escaped because the pattern is a regular
    // expression.
    EXPECT_DEATH(absent.require("a test function"),
                 "The test library could not be loaded: .*libtsv-absent.so.7.* \\(a test function was called "
                 "without it\\)");
}

#define TEST_ZLIB_FUNCTIONS(X) \
    X(compressBound)           \
    X(zlibVersion)
// Makes a struct with one callable member for each name in the list, used below as
// table.compressBound(...).
TSV_LIBRARY_TABLE(zlib_functions, TEST_ZLIB_FUNCTIONS)

#define TEST_ZLIB_MISSING_FUNCTIONS(X) \
    X(zlibVersion)                     \
    X(tsv_no_such_function)
extern "C" int tsv_no_such_function(int);
// The second name is declared just above but zlib has no such function, so the table compiles and
// filling it fails at load time.
TSV_LIBRARY_TABLE(zlib_missing_functions, TEST_ZLIB_MISSING_FUNCTIONS)

std::atomic<int> zlib_starts{0};

// Runs once the table is filled, which it relies on by calling zlibVersion through it. A failure
// returned here fails the whole load.
platform::result<void> start_zlib(const zlib_functions& table)
{
    ++zlib_starts;
    return table.zlibVersion() != nullptr ? platform::result<void>::success()
                                          : platform::result<void>::failure(EIO, "no version");
}

platform::result<void> refuse_to_start(const zlib_functions&)
{
    return platform::result<void>::failure(EIO, "it did not initialise (code 2)");
}

TEST(LibraryFunctions, FillsTheTableFromTheRealLibraryAndStartsItOnce)
{
    zlib_starts = 0;
    platform::library_functions<zlib_functions, start_zlib> zlib("libz.so.1", "zlib could not be loaded: ",
                                                                 "a zlib function");
    EXPECT_FALSE(zlib.is_loaded());
    // functions() loads the library on demand. The explicit load() after it finds the work done,
    // so zlib_starts stays at 1.
    const zlib_functions& table = zlib.functions();
    EXPECT_TRUE(zlib.is_loaded()) << "loaded by the first call through it";
    EXPECT_TRUE(zlib.load());
    EXPECT_EQ(zlib_starts, 1);
    // For 100000 the parts are 100000 / 4096 = 24, 100000 / 16384 = 6 and 100000 / 2^25 = 0, each
    // rounded down; 100000 + 24 + 6 + 0 + 13 = 100043.
    EXPECT_EQ(table.compressBound(100'000), 100'043u) << "zlib's own bound: the size, a part per 4096, 16384 and 2^25, 13";
    EXPECT_EQ(std::string(table.zlibVersion()).substr(0, 2), "1.");
}

// A call through a library whose start fails, told on the standard error
// (no failure sink).
void call_unstarted_zlib()
{
    platform::library_functions<zlib_functions, refuse_to_start> unsunk("libz.so.1", "zlib could not be loaded: ",
                                                                        "a zlib function");
    (void)unsunk.functions();
}

// A missing function or a start that fails fails the load for good, with
// the prefix and the cause, told once; a call through it aborts.
TEST(LibraryFunctions, AMissingFunctionOrAFailedStartFailsTheLoad)
{
    library_failures_told.clear();
    // No start function is given, so the load can fail only on opening or on the table. One
    // missing name is enough, although zlibVersion is there.
    platform::library_functions<zlib_missing_functions> missing("libz.so.1", "zlib could not be loaded: ",
                                                                "a zlib function", tell_library_failure);
    EXPECT_FALSE(missing.load());
    EXPECT_NE(missing.load_error().find("tsv_no_such_function"), std::string::npos) << missing.load_error();

    platform::library_functions<zlib_functions, refuse_to_start> refused("libz.so.1", "zlib could not be loaded: ",
                                                                         "a zlib function", tell_library_failure);
    EXPECT_FALSE(refused.load());
    // The whole error is the prefix followed directly by the text that refuse_to_start returned.
    EXPECT_EQ(refused.load_error(), "zlib could not be loaded: it did not initialise (code 2)");
    // Both libraries share one sink, so the list holds one entry for each, in the order in which
    // they were loaded.
    EXPECT_EQ(library_failures_told, (std::vector<std::string>{missing.load_error(), refused.load_error()}));
    // The library object is built inside the called function, so its load is first tried, and
    // fails, in the child process whose standard error is matched.
    EXPECT_DEATH(call_unstarted_zlib(), "zlib could not be loaded: it did not initialise \\(code 2\\) \\(a zlib "
                                        "function was called without it\\)");
}

TEST(SaneLibrary, LoadsLibsaneAndCallsItsOwnFunctions)
{
    // An assertion rather than an expectation, since the test must stop here if libsane is absent:
    // the last line calls into the library.
    ASSERT_TRUE(platform::sane::load()) << platform::sane::load_error();
    EXPECT_EQ(platform::sane::load_error(), "");
    EXPECT_STREQ(platform::sane::sane_strstatus(SANE_STATUS_GOOD), "Success");
}

}  // namespace
