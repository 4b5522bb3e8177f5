// platform/process_io.cpp: /proc/self/io (see process_io.h).
#include "platform/process_io.h"

#include <fstream>
#include <string>

namespace platform {

// Picks two counters out of the kernel's list of name and number pairs, passing over the other
// names.
process_io_counts process_io()
{
    process_io_counts counts;
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    // A file that did not open fails the first read, so the zeroes stay.
    while (io >> key >> value) {
        if (key == "rchar:")
            counts.read_call_bytes = value;
        else if (key == "read_bytes:")
            counts.disk_bytes = value;
    }
    return counts;
}

}  // namespace platform
