// tests/self_test/gui_app.cpp: the self-test suite measures text and draws
// the test view, which needs a QApplication for the run (on the offscreen
// platform that test_main chooses).
#include "support/gui_app.h"

namespace {

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new test_support::gui_app_environment("tests_self_test"));

}  // namespace
