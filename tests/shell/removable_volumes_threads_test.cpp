// The removable volumes listed from many threads at once, as the window,
// the indexing pass and the import's drive list do, against a private
// message bus standing in for the system bus and a UDisks2 of the test's
// own on it, which calls every drive removable and counts the questions:
// only the window's thread asks, once; every thread gets its answer;
// threads that come and go meanwhile leave Qt's D-Bus alone (Qt adopts a
// thread that uses it and lets go when it ends, which the heap once did
// not survive). Once over a mount table of the test's own, whatever this
// machine has mounted, and once over this machine's mounts where a block
// device is mounted.
#include "platform/removable_volumes.h"
#include "platform/volumes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace removable_volumes_threads_test {
namespace {

// A message bus of its own (dbus-daemon), named as the system bus in this
// process; stopped when the object goes. Not running when it cannot start.
class private_system_bus {
public:
    private_system_bus()
    {
        FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!out)
            return;
        std::array<char, 512> line{};
        if (std::fgets(line.data(), line.size(), out))
            m_address = std::string(line.data(), std::strcspn(line.data(), "\n"));
        if (std::fgets(line.data(), line.size(), out))
            m_pid = std::atoi(line.data());
        pclose(out);
        if (!m_address.empty())
            setenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.c_str(), 1);
    }
    ~private_system_bus()
    {
        if (m_pid > 0)
            kill(m_pid, SIGTERM);
    }
    private_system_bus(const private_system_bus&) = delete;
    private_system_bus& operator=(const private_system_bus&) = delete;
    bool running() const { return !m_address.empty() && m_pid > 0; }
    QString address() const { return QString::fromStdString(m_address); }

private:
    std::string m_address;
    int m_pid = 0;
};

// UDisks2's property reads: every block device's drive is one drive, which
// is removable. Counts the reads.
class fake_udisks final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QStringLiteral("org.freedesktop.DBus.Properties") || message.arguments().size() != 2)
            return false;
        ++reads;
        const QString name = message.arguments().at(1).toString();
        QVariant value;
        if (name == QStringLiteral("Drive"))
            value = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/UDisks2/drives/card")));
        else
            value = name == QStringLiteral("Removable");
        return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
    }
    std::atomic<int> reads{0};
};

std::vector<std::string> roots(const std::vector<platform::removable_volume>& volumes)
{
    std::vector<std::string> out;
    for (const platform::removable_volume& volume : volumes)
        out.push_back(volume.root);
    return out;
}

// A mount table of two mounts: a memory card at /media/tester/CARD, whose
// device the kernel does not mark removable (/dev/null stands in for a USB
// card reader's: no block device of that name), and a RAM file system.
constexpr char card_mountinfo[] =
    "24 1 0:22 / /run rw,nosuid shared:5 - tmpfs tmpfs rw,mode=755\n"
    "61 24 8:17 / /media/tester/CARD rw,nosuid,nodev shared:33 - vfat /dev/null rw,uid=1000\n";

// True when a block device under /dev is mounted here: UDisks2 can be
// asked about this machine's mounts.
bool block_device_mounted()
{
    for (const platform::mount_entry& mount : platform::parse_mountinfo(platform::read_system_text("/proc/self/mountinfo"))) {
        struct stat status {};
        if (mount.source.rfind("/dev/", 0) == 0 && ::stat(mount.source.c_str(), &status) == 0 && S_ISBLK(status.st_mode))
            return true;
    }
    return false;
}

// Exit codes of the run below, for the message.
enum run_end { passed = 0, no_bus = 10, no_service = 11, not_removable = 12, answers_differ = 13, asked_again = 14 };

// Serves UDisks2 on the private bus from a thread of its own, then lists
// the volumes that `make_volumes` gives from the window's thread and from
// `rounds` rounds of short-lived threads at once. The first list must hold
// `expected` when it is not empty, else any volume.
int list_from_many_threads(const std::function<const platform::removable_volumes_i&()>& make_volumes,
                           const std::vector<std::string>& expected_roots, int rounds)
{
    const private_system_bus bus;
    if (!bus.running())
        return no_bus;
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("udisks"));
    // Registered before it moves to the serving thread: the registration
    // gives the object a child, which moves with it.
    fake_udisks udisks;
    const bool served = service.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), &udisks,
                                                      QDBusConnection::SubPath) &&
                        service.registerService(QStringLiteral("org.freedesktop.UDisks2"));
    QThread serving;
    serving.start();
    udisks.moveToThread(&serving);
    const auto end = [&serving](int code) {
        serving.quit();
        serving.wait();
        return code;
    };
    if (!served)
        return end(no_service);
    const platform::removable_volumes_i& volumes = make_volumes();
    const std::vector<std::string> expected = roots(volumes.list());
    if (expected.empty() || (!expected_roots.empty() && expected != expected_roots))
        return end(not_removable);
    const int asked = udisks.reads.load();
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::vector<std::string>> seen(8);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&volumes, &seen, i] {
                for (int call = 0; call < 5; ++call)
                    seen[i] = roots(volumes.list());
            });
        for (int call = 0; call < 5; ++call) {
            if (roots(volumes.list()) != expected)
                return end(answers_differ);
            QCoreApplication::processEvents();
        }
        for (std::thread& thread : threads)
            thread.join();
        for (const std::vector<std::string>& listed : seen)
            if (listed != expected)
                return end(answers_differ);
    }
    return end(udisks.reads.load() == asked ? passed : asked_again);
}

constexpr char run_ends[] =
    "exit 10: no dbus-daemon; 11: the fake UDisks2 could not register; 12: the volumes expected were not "
    "listed; 13: a thread listed other volumes; 14: asked the bus again";

TEST(RemovableVolumesThreads, OnlyTheWindowsThreadAsksUdisksOnceAndEveryThreadGetsItsAnswer)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    // In a process of its own: the system bus is opened once a process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto card_volumes = []() -> const platform::removable_volumes_i& {
        static const platform::mountinfo_removable_volumes volumes([] { return std::string(card_mountinfo); });
        return volumes;
    };
    EXPECT_EXIT(std::_Exit(list_from_many_threads(card_volumes, {"/media/tester/CARD"}, /*rounds=*/20)),
                testing::ExitedWithCode(passed), "")
        << run_ends;
}

TEST(RemovableVolumesThreads, ThisMachinesMountsAsTheProgramListsThem)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    if (!block_device_mounted())
        GTEST_SKIP() << "no block device is mounted here (a chroot or container)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto system_volumes = []() -> const platform::removable_volumes_i& {
        return platform::system_removable_volumes();
    };
    // A machine's mount table is longer than the card's: fewer rounds.
    EXPECT_EXIT(std::_Exit(list_from_many_threads(system_volumes, {}, /*rounds=*/4)), testing::ExitedWithCode(passed),
                "")
        << run_ends;
}

}  // namespace
}  // namespace removable_volumes_threads_test
