// platform/removable_volumes.h: the mounted volumes of removable drives
// (memory cards, USB sticks) with their labels, for indexing a drive by
// its volume label. The system list reads the mounts of
// /proc/self/mountinfo whose device the kernel marks removable
// (/sys/class/block/<disk>/removable) or, where the kernel's flag is unset
// (USB card readers), whose drive UDisks2 calls removable over the system
// bus, with the labels of volume_label. The bus is asked only while a Qt
// application runs and only from its thread, once per device; other
// threads see the answers it got (a device it has not asked about counts
// as fixed there until it has).
// Tests hand their own list, or a mount table of their own to be judged
// as the system's is. Any thread.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct removable_volume {
    std::string root;   // mount point, absolute, no trailing '/'
    std::string label;  // volume label; empty when it has none
};

class removable_volumes_i {
public:
    virtual ~removable_volumes_i() = default;

    // Every mounted volume of a removable drive, in mount order.
    virtual std::vector<removable_volume> list() const = 0;
};

// No removable volumes (tests, tools).
class null_removable_volumes final : public removable_volumes_i {
public:
    std::vector<removable_volume> list() const override { return {}; }
};

// The volumes of removable drives among the mounts that a mountinfo text
// lists, judged as the system list judges them: the kernel's flag, else
// UDisks2's answer. The system list reads /proc/self/mountinfo; tests
// hand the text of a mount table of their own.
class mountinfo_removable_volumes final : public removable_volumes_i {
public:
    // `read_mountinfo` gives the mount table's text afresh at each list();
    // it is called from the listing thread.
    explicit mountinfo_removable_volumes(std::function<std::string()> read_mountinfo)
        : m_read_mountinfo(std::move(read_mountinfo))
    {
    }

    std::vector<removable_volume> list() const override;

private:
    std::function<std::string()> m_read_mountinfo;
};

// The volumes of this machine.
const removable_volumes_i& system_removable_volumes();

}  // namespace platform
