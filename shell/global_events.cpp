// shell/global_events.cpp: the process-wide event set.
#include "shell/global_events.h"

namespace te {

global_events& global_events::get()
{
    static global_events events;
    return events;
}

}  // namespace te
