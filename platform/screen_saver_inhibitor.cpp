// platform/screen_saver_inhibitor.cpp: the freedesktop screen saver
// interface over QtDBus.
#include "platform/screen_saver_inhibitor.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace platform {

namespace {

// Holds at most one screen saver inhibition, as a wanted state plus the cookie the service
// returned, where cookie 0 means none is held. Every change goes through allow(), including the
// release in the destructor, which costs no bus call when the state is already allowed.
constexpr char service[] = "org.freedesktop.ScreenSaver";
constexpr char path[] = "/org/freedesktop/ScreenSaver";
constexpr char interface_name[] = "org.freedesktop.ScreenSaver";

}  // namespace

screen_saver_inhibitor::screen_saver_inhibitor() = default;

screen_saver_inhibitor::~screen_saver_inhibitor()
{
    allow(true);
}

bool screen_saver_inhibitor::allow(bool allowed)
{
    if (allowed == m_allowed)
        return true;
    m_allowed = allowed;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_cookie = 0;
        return false;
    }
    QDBusInterface screen_saver(service, path, interface_name, bus);
    if (!allowed) {
        const QDBusReply<std::uint32_t> reply = screen_saver.call("Inhibit", "Tessavorin", "Playing media");
        m_cookie = reply.isValid() ? reply.value() : 0;
        return reply.isValid();
    }
    const std::uint32_t cookie = m_cookie;
    // Cleared before the call goes out, so inhibiting() turns false even when UnInhibit fails. A
    // zero cookie means Inhibit never succeeded, so there is nothing to release.
    m_cookie = 0;
    if (cookie == 0)
        return true;
    return screen_saver.call("UnInhibit", cookie).type() != QDBusMessage::ErrorMessage;
}

}  // namespace platform
