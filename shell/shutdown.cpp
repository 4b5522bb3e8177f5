// shell/shutdown.cpp: closing flag, exit event, join.
#include "shell/shutdown.h"

namespace te {

void stop_threads(app_context& context, std::vector<std::thread>& threads)
{
    context.begin_closing();
    context.events.exit.set();
    for (std::thread& thread : threads) {
        if (thread.joinable())
            thread.join();
    }
    threads.clear();
}

}  // namespace te
