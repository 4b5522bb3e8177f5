// platform/process_io.h: what this process has read so far, as the kernel
// counts it (/proc/self/io): used to show how much of a file a reader took.
#pragma once

#include <cstdint>

namespace platform {

struct process_io_counts {
    std::uint64_t read_call_bytes = 0;  // "rchar": bytes returned by every read call
    std::uint64_t disk_bytes = 0;       // "read_bytes": bytes fetched from storage
};

// The counts so far; zeroes where the kernel does not keep them.
process_io_counts process_io();

}  // namespace platform
