// fuzz/fuzz_mountinfo.cpp: reads arbitrary bytes as a mountinfo file. Nothing
// may crash or read out of range, and every mount found has a mount point.
#include "platform/volumes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const platform::mount_entry& mount : platform::parse_mountinfo(text))
        if (mount.mount_point.empty())
            std::abort();
    return 0;
}
