// platform/removable_volumes.cpp: removable mounts from mountinfo and sysfs.
#include "platform/removable_volumes.h"

#include "platform/path_parts.h"
#include "platform/volumes.h"

#include <cstdlib>
#include <memory>
#include <string_view>

namespace platform {

namespace {

std::string resolved(const std::string& path)
{
    std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), &free);
    return real ? std::string(real.get()) : std::string();
}

// True when the block device `device` (/dev/sdb1) or the disk it is a
// partition of is marked removable by the kernel.
bool is_removable_device(const std::string& device)
{
    const std::string real = resolved(device);
    if (real.rfind("/dev/", 0) != 0)
        return false;
    std::string block = resolved("/sys/class/block/" + std::string(name_of(real)));
    for (int level = 0; level < 2 && !block.empty(); ++level) {
        if (read_system_text((block + "/removable").c_str()).starts_with("1"))
            return true;
        block = folder_of(block, block);  // a partition's disk
    }
    return false;
}

class system_volumes final : public removable_volumes_i {
public:
    std::vector<removable_volume> list() const override
    {
        std::vector<removable_volume> out;
        for (const mount_entry& mount : parse_mountinfo(read_system_text("/proc/self/mountinfo")))
            if (is_removable_device(mount.source))
                out.push_back({mount.mount_point, volume_label(mount.mount_point)});
        return out;
    }
};

}  // namespace

const removable_volumes_i& system_removable_volumes()
{
    static const system_volumes volumes;
    return volumes;
}

}  // namespace platform
