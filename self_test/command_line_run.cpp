// self_test/command_line_run.cpp: the headless self-test of the command
// line (`tessavorin --self-test`, `tsv-self-test`): the registered tests
// run one after another on the calling thread, over the test doubles, on
// Qt's offscreen platform; then each failure is printed (failed tests in
// name order) and the totals last. Without the sample set (an installed
// program has none) the tests still run: those that need no sample pass,
// those that read one are skipped, and the places it was looked for and
// how to make it are said once. The run fails only when a test failed.
#include "shell/self_tests.h"

#include "foundation/text.h"
#include "metadata/xmp_writer.h"
#include "self_test/fixtures.h"
#include "self_test/test_catalogue.h"
#include "self_test/test_doubles.h"
#include "self_test/test_runner.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace te {
namespace {

constexpr char usage[] = "usage: tessavorin --self-test [--filter NAME]\n";

struct self_test_options {
    bool valid = true;
    std::string filter;  // empty: every test
};

self_test_options read_options(int argc, char** argv)
{
    self_test_options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--self-test")
            continue;
        if (argument == "--filter" && i + 1 < argc) {
            options.filter = argv[++i];
            continue;
        }
        options.valid = false;
    }
    return options;
}

// True when `name` contains `filter`, ignoring case.
bool name_matches(const std::string& name, const std::string& filter)
{
    if (filter.empty())
        return true;
    for (std::size_t at = 0; at + filter.size() <= name.size(); ++at) {
        if (str::icmp_range(std::string_view(name).substr(at, filter.size()), filter) == 0)
            return true;
    }
    return false;
}

// What a run of the command line gave.
struct run_totals {
    int passed = 0;
    int failed = 0;
    int skipped = 0;  // tests that read samples, where none are installed
};

// Runs the tests of `catalogue` that `filter` keeps; prints each failure.
run_totals run_matching(const test_runner& catalogue, const std::string& filter)
{
    null_async_strategy immediate;
    run_totals totals;
    test_runner runner(immediate);
    for (const std::shared_ptr<test_case>& test : catalogue.tests()) {
        if (name_matches(test->name, filter))
            runner.add_test(test->name, test->function);
    }
    (void)runner.run_all();
    for (const std::shared_ptr<test_case>& test : runner.tests()) {
        if (test->state == test_success) {
            ++totals.passed;
        } else if (test->state == test_skipped) {
            ++totals.skipped;
        } else {
            ++totals.failed;
            std::printf("%s: %s\n", test->name.c_str(), test->message.c_str());
        }
    }
    return totals;
}

// Says on stderr, once, that no place holds the samples so that the
// `skipped` tests that read them did not run, where the samples were
// looked for and how to make them.
void report_missing_samples(int skipped)
{
    std::string places;
    for (const std::string& place : test_data_places())
        places += (places.empty() ? "" : ", ") + place;
    std::fprintf(stderr,
                 "samples not found at %s: %d %s skipped.\n"
                 "Make them into one of these folders from the source tree with\n"
                 "  tests/fixtures/self-test/make-samples FOLDER\n"
                 "(its tools: scripts/install-deps --test), or in a build folder with\n"
                 "  cmake --build BUILD_FOLDER --target tsv_self_test_samples\n",
                 places.c_str(), skipped, skipped == 1 ? "test that reads them is" : "tests that read them are");
}

}  // namespace

bool self_test_requested(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--self-test") == 0)
            return true;
    }
    return false;
}

int run_self_test(int argc, char** argv)
{
    const self_test_options options = read_options(argc, argv);
    if (!options.valid) {
        std::fputs(usage, stderr);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/1);
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    const QApplication app(qt_argc, qt_argv);
    std::setlocale(LC_NUMERIC, "C");
    (void)prop::xmp_io::initialise();

    null_async_strategy unused;
    test_runner catalogue(unused);
    register_self_tests([&catalogue](std::string name, std::function<void()> body) {
        catalogue.add_test(std::move(name), std::move(body));
    });
    const run_totals totals = run_matching(catalogue, options.filter);
    delete_scratch_files();
    prop::xmp_io::terminate();
    std::fflush(stdout);
    if (!test_data_found())
        report_missing_samples(totals.skipped);
    if (totals.skipped > 0)
        std::printf("%d passed, %d failed, %d skipped\n", totals.passed, totals.failed, totals.skipped);
    else
        std::printf("%d passed, %d failed\n", totals.passed, totals.failed);
    std::fflush(stdout);
    if (totals.passed + totals.failed + totals.skipped == 0) {
        // A filter that matches nothing has tested nothing: not a pass.
        std::fprintf(stderr, "no test matches '%s'\n", options.filter.c_str());
        return 1;
    }
    return totals.failed == 0 ? 0 : 1;
}

bool self_test_available()
{
    return test_data_found();
}

}  // namespace te
