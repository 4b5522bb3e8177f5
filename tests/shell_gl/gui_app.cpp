// tests/shell_gl/gui_app.cpp: the main window on a real X server (Xvfb)
// needs a QApplication for the run.
#include "support/gui_app.h"

namespace {

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new test_support::gui_app_environment("tests_shell_gl"));

}  // namespace
