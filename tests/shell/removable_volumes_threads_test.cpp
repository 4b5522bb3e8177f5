// The system's removable volumes listed from many threads at once, as the
// window, the indexing pass and the import's drive list do, against a
// private message bus standing in for the system bus and a UDisks2 of the
// test's own on it, which calls the root file system's drive removable and
// counts the questions: only the window's thread asks, once; every thread
// gets its answer; threads that come and go meanwhile leave Qt's D-Bus
// alone (Qt adopts a thread that uses it and lets go when it ends, which
// the heap once did not survive).
#include "platform/removable_volumes.h"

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
#include <signal.h>
#include <string>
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

// Exit codes of the run below, for the message.
enum run_end { passed = 0, no_bus = 10, no_service = 11, not_removable = 12, answers_differ = 13, asked_again = 14 };

// Serves UDisks2 on the private bus from a thread of its own, then lists
// the volumes from the window's thread and from rounds of short-lived
// threads at once.
int list_from_many_threads()
{
    const private_system_bus bus;
    if (!bus.running())
        return no_bus;
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("udisks"));
    QThread serving;
    serving.start();
    fake_udisks udisks;
    udisks.moveToThread(&serving);
    const bool served = service.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), &udisks,
                                                      QDBusConnection::SubPath) &&
                        service.registerService(QStringLiteral("org.freedesktop.UDisks2"));
    const auto end = [&serving](int code) {
        serving.quit();
        serving.wait();
        return code;
    };
    if (!served)
        return end(no_service);
    const platform::removable_volumes_i& volumes = platform::system_removable_volumes();
    const std::vector<std::string> expected = roots(volumes.list());
    if (expected.empty())
        return end(not_removable);  // no block device mounted here, or the bus was not asked
    const int asked = udisks.reads.load();
    for (int round = 0; round < 20; ++round) {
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

TEST(RemovableVolumesThreads, OnlyTheWindowsThreadAsksUdisksOnceAndEveryThreadGetsItsAnswer)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    // In a process of its own: the system bus is opened once a process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(list_from_many_threads()), testing::ExitedWithCode(passed), "")
        << "exit 10: no dbus-daemon; 11: the fake UDisks2 could not register; 12: no removable volume "
           "seen (no block device mounted?); 13: a thread listed other volumes; 14: asked the bus again";
}

}  // namespace
}  // namespace removable_volumes_threads_test
