#include "platform/desktop_background.h"

#include "platform/gobject_ptr.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <gio/gio.h>

#include <memory>

namespace platform {
namespace {

// A portal shows no dialog here ("show-preview" off), so it answers at
// once; a desktop without one is given up on after this.
constexpr int portal_timeout_ms = 5000;

struct schema_unref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};

QString file_uri(const std::string& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded);
}

// True when the portal on `bus` took the request (its Response comes later
// and is not waited for: the portal has accepted the file by then).
bool ask_portal(const std::string& path, const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                       "org.freedesktop.portal.Wallpaper", "SetWallpaperURI");
    QVariantMap options;
    options.insert("show-preview", false);
    options.insert("set-on", QString("background"));
    call << QString() << file_uri(path) << options;
    return QDBusConnection(bus).call(call, QDBus::Block, portal_timeout_ms).type() == QDBusMessage::ReplyMessage;
}

// True when the schema `schema_id` is installed and its store kept the file.
bool write_gnome_settings(const std::string& path, const std::string& schema_id)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    const std::unique_ptr<GSettingsSchema, schema_unref> schema(
        g_settings_schema_source_lookup(source, schema_id.c_str(), TRUE));
    if (!schema || !g_settings_schema_has_key(schema.get(), "picture-uri"))
        return false;
    const gobject_ptr<GSettings> settings(g_settings_new_full(schema.get(), nullptr, nullptr));
    const std::string uri = file_uri(path).toStdString();
    bool written = g_settings_set_string(settings.get(), "picture-uri", uri.c_str());
    if (g_settings_schema_has_key(schema.get(), "picture-uri-dark"))
        written = g_settings_set_string(settings.get(), "picture-uri-dark", uri.c_str()) && written;
    if (g_settings_schema_has_key(schema.get(), "picture-options"))
        written = g_settings_set_string(settings.get(), "picture-options", "centered") && written;
    g_settings_sync();
    if (!written)
        return false;
    // A store that could not keep the change (dconf without a session bus)
    // has taken the set and then gone back to the old value: only a value
    // read back after the sync says the desktop has it.
    gchar* stored = g_settings_get_string(settings.get(), "picture-uri");
    const bool kept = stored && uri == stored;
    g_free(stored);
    return kept;
}

}  // namespace

background_route set_desktop_background(const std::string& path)
{
    return set_desktop_background(path, QDBusConnection::sessionBus(), gnome_background_schema);
}

background_route set_desktop_background(const std::string& path, const QDBusConnection& bus,
                                        const std::string& schema_id)
{
    if (ask_portal(path, bus))
        return background_route::portal;
    if (write_gnome_settings(path, schema_id))
        return background_route::gsettings;
    return background_route::none;
}

}  // namespace platform
