// tests/ui/gui_app.cpp: the ui suite drives and paints widgets, which needs
// a QApplication; one lives for the whole run (on the offscreen platform
// that test_main chooses).
#include <gtest/gtest.h>

#include <QApplication>

namespace {

class gui_app_environment final : public testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "tests_ui";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new gui_app_environment);

}  // namespace
