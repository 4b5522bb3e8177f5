/*
 * Builds one sentence from the stored name, logs it and passes it, with a full stop, to a notice
 * function that all instances share.
 */
#include "commands/not_built_command.h"

#include "foundation/error_log.h"

namespace te {
namespace {

std::function<void(const std::string&)>& notice()
{
    static std::function<void(const std::string&)> shown;
    return shown;
}

}  // namespace

void not_built_command::set_notice(std::function<void(const std::string&)> shown)
{
    notice() = std::move(shown);
}

void not_built_command::invoke(view_state& state)
{
    const std::string text = tooltip(state);
    log_line(text);
    // Calling an empty std::function would throw, so without a notice only the log gets the text.
    if (notice())
        notice()(text + ".");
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
