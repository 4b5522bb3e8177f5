// platform/removable_volumes.cpp: removable mounts from mountinfo, sysfs
// and UDisks2.
#include "platform/removable_volumes.h"

#include "platform/path_parts.h"
#include "platform/volumes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QThread>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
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

constexpr char udisks_service[] = "org.freedesktop.UDisks2";
constexpr int udisks_timeout_ms = 2000;

// The object path element UDisks2 gives the device `name` ("sdb1"): every
// byte but letters and digits as "_" and two hex digits.
std::string udisks_element(std::string_view name)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9'))
            out += c;
        else
            out.append("_").append(1, hex[byte >> 4]).append(1, hex[byte & 15]);
    }
    return out;
}

// Property `name` of `interface` of the UDisks2 object `path`; invalid when
// the system bus, the service or the property is not there.
QVariant udisks_property(const QString& path, const char* interface, const char* name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(udisks_service, path, "org.freedesktop.DBus.Properties", "Get");
    call << QString::fromLatin1(interface) << QString::fromLatin1(name);
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, udisks_timeout_ms);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().front()).variant();
}

// True when UDisks2 calls the drive of the block device `real` (resolved,
// under /dev) removable. Asks the system bus: the application's thread
// only.
bool ask_udisks(const std::string& real)
{
    const QString block =
        QString::fromStdString("/org/freedesktop/UDisks2/block_devices/" + udisks_element(name_of(real)));
    const QVariant drive = udisks_property(block, "org.freedesktop.UDisks2.Block", "Drive");
    const QString drive_path = qvariant_cast<QDBusObjectPath>(drive).path();
    if (drive_path.isEmpty() || drive_path == "/")
        return false;
    for (const char* flag : {"Removable", "MediaRemovable"})
        if (udisks_property(drive_path, "org.freedesktop.UDisks2.Drive", flag).toBool())
            return true;
    return false;
}

// UDisks2's answers by resolved device, shared by every thread.
struct udisks_answers {
    std::mutex mutex;
    std::map<std::string, bool> removable;
};

udisks_answers& answers()
{
    static udisks_answers shared;
    return shared;
}

// True when UDisks2 calls the drive of the block device `device` removable
// (USB card readers and sticks the kernel marks fixed). Only the Qt
// application's own thread asks the bus (once per device; the answer is
// kept): Qt's D-Bus objects made on the program's worker threads, which
// Qt adopts and lets go when they end, are not used at all. Other threads
// get the kept answer, false for a device not asked about yet. False
// without a running Qt application (the bus needs one) or a system bus.
bool udisks_says_removable(const std::string& device)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    const std::string real = resolved(device);
    if (real.rfind("/dev/", 0) != 0)
        return false;
    udisks_answers& kept = answers();
    {
        const std::lock_guard lock(kept.mutex);
        if (const auto found = kept.removable.find(real); found != kept.removable.end())
            return found->second;
    }
    if (QThread::currentThread() != application->thread())
        return false;
    const bool removable = ask_udisks(real);
    const std::lock_guard lock(kept.mutex);
    kept.removable[real] = removable;
    return removable;
}

}  // namespace

std::vector<removable_volume> mountinfo_removable_volumes::list() const
{
    std::vector<removable_volume> out;
    for (const mount_entry& mount : parse_mountinfo(m_read_mountinfo()))
        if (is_removable_device(mount.source) || udisks_says_removable(mount.source))
            out.push_back({mount.mount_point, volume_label(mount.mount_point)});
    return out;
}

const removable_volumes_i& system_removable_volumes()
{
    static const mountinfo_removable_volumes volumes([] { return read_system_text("/proc/self/mountinfo"); });
    return volumes;
}

}  // namespace platform
