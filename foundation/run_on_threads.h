// foundation/run_on_threads.h: one job shared out over a few threads that
// live only as long as the job.
#pragma once

#include <cstddef>
#include <functional>

namespace te {

// Runs `work(k)` once for every k in [0, workers): k = 0 on the calling
// thread, the others on helper threads started for it, all joined before
// this returns. A helper that cannot be started (the system has no more
// threads) leaves its share to the calling thread, which runs it after
// work(0). When any call throws, the others still run to their end; then
// the exception of the lowest k is rethrown.
void run_on_threads(std::size_t workers, const std::function<void(std::size_t)>& work);

}  // namespace te
