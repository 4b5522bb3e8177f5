// commands/show_flags_command.cpp: "Show items flagged for action /
// delete": the current search narrowed to that flag. A search that has a
// flag term already gets that term changed, never a second one.
#include "commands/browse_commands.h"

#include "catalogue/search.h"
#include "commands/command.h"
#include "shell/view_state.h"

#include <algorithm>

namespace te {
namespace {

class show_flags_command final : public command_i {
public:
    explicit show_flags_command(int flag) : m_flag(flag) {}
    void invoke(view_state& state) override
    {
        search_t target = state.navigation().search();
        const auto term = std::ranges::find(target.terms, term_kind::flag, &search_term::kind);
        if (term != target.terms.end()) {
            term->flag = m_flag;
        } else {
            search_term flag;
            flag.kind = term_kind::flag;
            flag.flag = m_flag;
            target.terms.push_back(flag);
        }
        (void)state.navigation().navigate(target);  // a refused move says so itself
    }

private:
    const int m_flag;  // 1 for action, 2 for delete
};

}  // namespace

std::shared_ptr<command_i> make_show_flags_command(int flag)
{
    return std::make_shared<show_flags_command>(flag);
}

}  // namespace te
