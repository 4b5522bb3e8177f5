// shell/self_tests.h: what the shell asks of the built-in self-test: the
// headless run of the command line, whether the test view is offered, and
// the view itself. The self-test (self_test/) sits above the shell, whose
// browsing state and doubles it uses; it implements these, the shell only
// calls them.
#pragma once

#include <memory>

namespace te {

class view_base;
class view_state;

// True when `argv` asks for the self-test ("--self-test").
bool self_test_requested(int argc, char** argv);

// `tessavorin --self-test [--filter NAME]`: runs the registered tests
// whose names contain NAME (ignoring case; all without a filter) one after
// another on Qt's offscreen platform, prints each failure as its name and
// message and "N passed, N failed" last (", N skipped" after it when tests
// were skipped), and returns 0 only when some ran and none failed (1 also
// when the filter matched no test, which it says on standard error; 2 for
// a malformed command line). Without the sample set (an installed program
// has none) the tests that read samples are skipped, and standard error
// says once where the samples were looked for and how to make them. Makes
// its own QApplication, so none may exist yet.
int run_self_test(int argc, char** argv);

// True when the test data folder was found: the tests button, the "Run
// tests" entry and the test view are offered only then.
bool self_test_available();

// The test view over `state`, which outlives it; it runs every test when
// it is activated. User-interface thread.
std::unique_ptr<view_base> make_test_view(view_state& state);

}  // namespace te
