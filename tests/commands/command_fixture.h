// tests/commands/command_fixture.h: a browsing state with a dispatch over
// it, views that bind what a test gives them, and a command that counts.
#pragma once

#include "browsing/browsing_fixture.h"
#include "commands/app_commands.h"
#include "commands/command.h"
#include "views/view_base.h"

#include <functional>
#include <memory>

namespace commands_test {

// A view with only a command map.
class map_view final : public te::view_base {
public:
    explicit map_view(te::view_host_i& host) : view_base(host) {}
    void activate(const pix::recti&) override {}
    void deactivate() override {}
};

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
