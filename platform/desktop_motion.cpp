// platform/desktop_motion.cpp: the desktop's animation switches through Qt
// and GSettings.
#include "platform/desktop_motion.h"

#include "platform/gobject_ptr.h"

#include <QApplication>

#include <gio/gio.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

struct motion_schema_unref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};

// True when the colon-separated `list` holds `name`.
bool lists(std::string_view list, std::string_view name)
{
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (list.substr(0, colon) == name)
            return true;
        if (colon == std::string_view::npos)
            break;
        list.remove_prefix(colon + 1);
    }
    return false;
}

// True when the session's Qt theme reports the desktop's effects.
bool theme_reports_effects(std::string_view desktop, std::string_view qt_theme)
{
    return lists(desktop, "KDE") || qt_theme == "kde";
}

std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

bool animation_allowed(std::string_view desktop, std::string_view qt_theme, bool general_effects,
                       std::optional<bool> gnome_animations)
{
    if (gnome_animations == false)
        return false;
    return !theme_reports_effects(desktop, qt_theme) || general_effects;
}

std::optional<bool> gnome_animations(const char* schema_id)
{
    constexpr const char* key = "enable-animations";
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr)
        return std::nullopt;
    const std::unique_ptr<GSettingsSchema, motion_schema_unref> schema(
        g_settings_schema_source_lookup(source, schema_id, TRUE));
    if (!schema || !g_settings_schema_has_key(schema.get(), key))
        return std::nullopt;
    const gobject_ptr<GSettings> settings(g_settings_new_full(schema.get(), nullptr, nullptr));
    return g_settings_get_boolean(settings.get(), key) != FALSE;
}

bool desktop_allows_animation()
{
    // The effect flags belong to QApplication; a program that made only a
    // QGuiApplication (benches, probes) has no desktop answer to ask for.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return true;
    const std::string_view desktop = environment("XDG_CURRENT_DESKTOP");
    const std::string_view theme = environment("QT_QPA_PLATFORMTHEME");
    // Under KDE its own switch answers through Qt (and KDE copies it into
    // GNOME's), so GNOME's settings are not read there.
    const std::optional<bool> gnome =
        theme_reports_effects(desktop, theme) ? std::nullopt : gnome_animations();
    return animation_allowed(desktop, theme, QApplication::isEffectEnabled(Qt::UI_General), gnome);
}

}  // namespace platform
