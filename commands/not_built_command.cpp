#include "commands/not_built_command.h"

#include "foundation/error_log.h"

namespace te {

void not_built_command::invoke(view_state& state)
{
    log_line(tooltip(state));
}

bool not_built_command::enabled(const view_state& state) const
{
    (void)state;
    return false;
}

std::string not_built_command::tooltip(const view_state& state) const
{
    (void)state;
    return m_name + " is not built yet";
}

}  // namespace te
