// media/row_bands.h: work over the rows of a picture shared among threads.
// Any thread.
#pragma once

#include <algorithm>
#include <thread>
#include <vector>

namespace pix {

// Calls rows(first, end) for bands that together cover [0, count) once, on
// up to `threads` threads (the calling thread alone when 1), and returns
// when all are done. `rows` must be safe to call concurrently on disjoint
// bands.
template <typename Rows>
void in_bands(int count, int threads, const Rows& rows)
{
    const int bands = std::clamp(threads, 1, std::max(1, count));
    if (bands == 1) {
        rows(0, count);
        return;
    }
    std::vector<std::jthread> workers;
    for (int i = 0; i < bands; ++i) {
        const int first = static_cast<int>(static_cast<long long>(count) * i / bands);
        const int end = static_cast<int>(static_cast<long long>(count) * (i + 1) / bands);
        workers.emplace_back([&rows, first, end] { rows(first, end); });
    }
}

}  // namespace pix
