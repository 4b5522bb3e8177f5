// tests/commands/command_fixture.h: a browsing state with a dispatch over
// it and a command that counts. Views that only hold a command map are
// te::null_view.
#pragma once

#include "browsing/browsing_fixture.h"
#include "commands/app_commands.h"
#include "commands/command.h"
#include "views/view_base.h"

#include <functional>
#include <memory>

namespace commands_test {

// A command that counts its runs, answers `on` to enabled and runs `body`.
class counting_command final : public te::command_i {
public:
    explicit counting_command(bool on = true, std::function<void()> body = {}) : m_on(on), m_body(std::move(body)) {}
    void invoke(te::view_state&) override
    {
        ++runs;
        if (m_body)
            m_body();
    }
    bool enabled(const te::view_state&) const override { return m_on; }
    bool checked(const te::view_state&) const override { return m_on; }
    int runs = 0;

private:
    bool m_on;
    std::function<void()> m_body;
};

struct dispatch {
    browsing_test::browsing world;
    te::app_commands commands{world.state};
};

}  // namespace commands_test
