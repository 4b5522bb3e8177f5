// tests/render/gui_app.cpp: the render suite measures and rasterises text
// with Qt fonts and drives widgets, which needs a QApplication for the run.
#include "support/gui_app.h"

namespace {

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new test_support::gui_app_environment("tests_render"));

}  // namespace
