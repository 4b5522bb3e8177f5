// The desktop background hand-off against fake desktop services: on a
// private message bus (our own dbus-daemon, no service files) a fake
// portal takes the file; without a portal GNOME's settings are written
// (a schema of our own under GSETTINGS_SCHEMA_DIR, the memory backend);
// with neither nothing is set.
#include "platform/desktop_background.h"

#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QUrl>

#include <gio/gio.h>

#include <optional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace desktop_background_test {

using test_support::temp_folder;

// A dbus-daemon of the test's own, stopped at the end.
class private_bus {
public:
    // The child daemon reports its address through a pipe, and the constructor returns only once
    // that line has been read. If the pipe, the fork or the start of the daemon fails, address
    // stays empty, which is what the test asserts on.
    explicit private_bus(const temp_folder& folder)
    {
        // The socket is made inside the given folder, so that folder must outlive the bus. The
        // policy lets a client own any name, and the test needs that to claim the portal's name.
        const std::string config = folder.write("bus.conf",
                                                "<busconfig><type>session</type>"
                                                "<listen>unix:dir=" + folder.path() + "</listen>"
                                                "<auth>EXTERNAL</auth><policy context=\"default\">"
                                                "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        // In the child, standard output becomes the pipe's write end, where --print-address=1 puts
        // the address. --nofork keeps the daemon under the pid returned here, so the destructor
        // signals the right process. If the exec fails, _exit leaves without running the exit
        // handlers copied from the test program.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::execlp("dbus-daemon", "dbus-daemon", ("--config-file=" + config).c_str(), "--nofork", "--print-address=1",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The address ends at the first newline. The parent has closed its own write end by now,
        // so a child that dies early gives end of file here instead of an endless wait.
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            address += c;
        ::close(fds[0]);
    }
    ~private_bus()
    {
        // The guard matters: with -1, kill would signal every process the user may signal. The
        // waitpid reaps the child, so the daemon is gone before the folder with its socket is
        // removed.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // Empty when no daemon could be started.
    std::string address;

private:
    pid_t m_pid = -1;
};

// The portal: answers SetWallpaperURI with a request path and notes the
// address and options it was given.
class fake_portal final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Returning false leaves the message unhandled, and Qt then answers the caller with an error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != "org.freedesktop.portal.Wallpaper" || message.member() != "SetWallpaperURI")
            return false;
        const QList<QVariant> args = message.arguments();
        // The portal call carries a parent window, the URI and an options map, in that order. A
        // call with another count still gets its reply but leaves uri and set_on empty, so the
        // test's comparisons fail.
        if (args.size() == 3) {
            uri = args[1].toString().toStdString();
            // A map read off the bus comes as a QDBusArgument that still has to be unpacked, while
            // a map that is already a plain variant is taken directly.
            const QVariantMap options = args[2].canConvert<QDBusArgument>()
                                            ? qdbus_cast<QVariantMap>(args[2].value<QDBusArgument>())
                                            : args[2].toMap();
            set_on = options.value("set-on").toString().toStdString();
        }
        // The fake sends no Response signal on this request path, so the method reply alone has to
        // count as success.
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath("/org/freedesktop/portal/desktop/request/1"))));
        return true;
    }
    std::string uri;
    std::string set_on;
};

// The defaults differ from what the test expects after a write: empty URIs, and 'zoom' where
// 'centered' should appear. A value that was never written therefore shows up.
const char schema_xml[] =
    "<schemalist><schema id=\"org.example.background\" path=\"/org/example/background/\">"
    "<key name=\"picture-uri\" type=\"s\"><default>''</default></key>"
    "<key name=\"picture-uri-dark\" type=\"s\"><default>''</default></key>"
    "<key name=\"picture-options\" type=\"s\"><default>'zoom'</default></key>"
    "</schema></schemalist>";

// Reads one key through the default backend, which GLib shares within the process, so values
// written by the code under test are visible here. GLib builds the default schema source once, at
// its first use, so the environment must be set before that.
std::string setting(const char* key)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.example.background", TRUE);
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    gchar* value = g_settings_get_string(settings, key);
    std::string out = value;
    g_free(value);
    g_object_unref(settings);
    g_settings_schema_unref(schema);
    return out;
}

TEST(DesktopBackground, PortalThenGnomeSettingsThenNothing)
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    // One is created only when none exists, because a process may have just one.
    static int argc = 1;
    static char name[] = "tests_platform";
    static char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    temp_folder folder;
    folder.write("schemas/org.example.background.gschema.xml", schema_xml);
    // GLib loads the compiled schema file and not the XML, so this step has to come before any
    // lookup.
    const auto compiled = test_support::run_program({"glib-compile-schemas", folder / "schemas"});
    ASSERT_EQ(compiled.status, 0) << compiled.text;
    test_support::scoped_env env;
    env.set("GSETTINGS_SCHEMA_DIR", (folder / "schemas").c_str());
    // The memory backend keeps the writes in this process, away from the user's own desktop
    // settings.
    env.set("GSETTINGS_BACKEND", "memory");
    const std::string picture = folder.write("Wallpaper.bmp", "BM");
    const std::string uri = QUrl::fromLocalFile(QString::fromStdString(picture)).toString().toStdString();

    const private_bus bus(folder);
    ASSERT_FALSE(bus.address.empty()) << "dbus-daemon did not start";
    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromStdString(bus.address), "desk-test-bus");
    ASSERT_TRUE(connection.isConnected());

    {
        fake_portal portal;
        // The object is registered before the service name, so whoever sees the name also finds
        // the object.
        ASSERT_TRUE(connection.registerVirtualObject("/org/freedesktop/portal/desktop", &portal));
        ASSERT_TRUE(connection.registerService("org.freedesktop.portal.Desktop"));
        EXPECT_EQ(platform::set_desktop_background(picture, connection, "org.example.background"),
                  platform::background_route::portal);
        EXPECT_EQ(portal.uri, uri);
        EXPECT_EQ(portal.set_on, "background");
        EXPECT_EQ(setting("picture-uri"), "") << "the settings are left alone when the portal took it";
        // Name and object are withdrawn while portal still exists, and the next call then finds no
        // portal on the same bus.
        connection.unregisterService("org.freedesktop.portal.Desktop");
        connection.unregisterObject("/org/freedesktop/portal/desktop");
    }

    // The same call now falls through to the settings, where the light and the dark key both get
    // the URI.
    EXPECT_EQ(platform::set_desktop_background(picture, connection, "org.example.background"),
              platform::background_route::gsettings);
    EXPECT_EQ(setting("picture-uri"), uri);
    EXPECT_EQ(setting("picture-uri-dark"), uri);
    EXPECT_EQ(setting("picture-options"), "centered");

    // No schema has this id. g_settings_new would end the process on an unknown id, so getting a
    // result at all depends on a lookup first.
    EXPECT_EQ(platform::set_desktop_background(picture, connection, "org.example.missing"),
              platform::background_route::none);
    QDBusConnection::disconnectFromBus("desk-test-bus");
}

}  // namespace desktop_background_test
