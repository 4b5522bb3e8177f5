// tests/support/gui_app.h: a QApplication for the whole run of a test
// executable whose tests drive widgets or Qt event loops (on the offscreen
// platform that test_main chooses). Register it once per executable with
//   testing::AddGlobalTestEnvironment(new test_support::gui_app_environment("tests_x"));
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace test_support {

class gui_app_environment final : public testing::Environment {
public:
    explicit gui_app_environment(const char* name) : m_name(name) {}
    void SetUp() override
    {
        m_argv[0] = const_cast<char*>(m_name);
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    const char* m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> m_app;
};

}  // namespace test_support
