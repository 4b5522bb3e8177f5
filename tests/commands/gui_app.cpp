// tests/commands/gui_app.cpp: the commands suite builds menus and tooltips of widgets, which needs
// a QApplication for the run (on the offscreen platform that test_main
// chooses).
#include "support/gui_app.h"

namespace {

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new test_support::gui_app_environment("tests_commands"));

}  // namespace
