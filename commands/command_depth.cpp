#include "commands/command_depth.h"

namespace te {

// The counter of commands, popup menus and context menus in progress.
std::atomic<std::int32_t>& interaction_depth()
{
    static std::atomic<std::int32_t> depth{0};
    return depth;
}

// The counter of commands and context menus in progress.
std::atomic<std::int32_t>& command_depth()
{
    static std::atomic<std::int32_t> depth{0};
    return depth;
}

}  // namespace te
