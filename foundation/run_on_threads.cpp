#include "foundation/run_on_threads.h"

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace te {

void run_on_threads(std::size_t workers, const std::function<void(std::size_t)>& work)
{
    if (workers == 0)
        return;
    std::vector<std::exception_ptr> failures(workers);
    const auto run = [&](std::size_t k) {
        try {
            work(k);
        } catch (...) {
            failures[k] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(workers - 1);
        std::size_t started = 1;
        try {
            for (; started < workers; ++started)
                helpers.emplace_back(run, started);
        } catch (const std::system_error&) {
            // No more threads to be had: this thread takes the shares of
            // those that did not start.
        }
        run(0);
        for (std::size_t k = started; k < workers; ++k)
            run(k);
    }  // joins the helpers
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

}  // namespace te
