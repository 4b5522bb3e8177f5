// foundation/job_counters.cpp: the process-wide job counters.
#include "foundation/job_counters.h"

namespace te {

std::atomic<std::int32_t> running_jobs{0};
std::atomic<std::int32_t> indexing_count{0};
std::atomic<std::int32_t> scanning_items{0};
std::atomic<std::int32_t> items_indexed{0};
std::atomic<std::int32_t> items_saved{0};
std::atomic<std::int64_t> cache_size{0};

}  // namespace te
