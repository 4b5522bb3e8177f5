// tests/shell/gui_app.cpp: the shell suite runs Qt event loops and widgets,
// which needs a QApplication for the run.
#include "support/gui_app.h"

namespace {

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new test_support::gui_app_environment("tests_shell"));

}  // namespace
