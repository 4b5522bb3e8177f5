#include "platform/application_registry.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cerrno>

namespace platform {

namespace {

struct object_unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

using app_info_ptr = std::unique_ptr<GAppInfo, object_unref>;

class gio_application_registry final : public application_registry_i {
public:
    std::vector<std::string> programs_for(const std::string& content_type) override
    {
        std::vector<std::string> ids;
        GList* all = g_app_info_get_all_for_type(content_type.c_str());
        for (GList* entry = all; entry; entry = entry->next)
            if (const char* id = g_app_info_get_id(G_APP_INFO(entry->data)))
                ids.emplace_back(id);
        g_list_free_full(all, g_object_unref);
        return ids;
    }

    std::string program_name(const std::string& id) override
    {
        const app_info_ptr program(G_APP_INFO(g_desktop_app_info_new(id.c_str())));
        if (!program)
            return id;
        const char* name = g_app_info_get_display_name(program.get());
        return name && *name ? std::string(name) : id;
    }

    io_result launch(const std::string& id, const std::vector<std::string>& files) override
    {
        const app_info_ptr program(G_APP_INFO(g_desktop_app_info_new(id.c_str())));
        if (!program)
            return io_result{ENOENT};
        GList* uris = nullptr;
        for (const std::string& file : files)
            if (gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr))
                uris = g_list_append(uris, uri);
        GError* error = nullptr;
        const bool started = g_app_info_launch_uris(program.get(), uris, nullptr, &error);
        g_list_free_full(uris, g_free);
        if (error)
            g_error_free(error);
        return started ? io_result::success() : io_result{ECHILD};
    }
};

}  // namespace

std::string content_type_of_name(const std::string& name)
{
    gboolean uncertain = FALSE;
    gchar* guessed = g_content_type_guess(name.c_str(), nullptr, 0, &uncertain);
    if (!guessed)
        return "application/octet-stream";
    gchar* mime = g_content_type_get_mime_type(guessed);
    g_free(guessed);
    if (!mime)
        return "application/octet-stream";
    std::string out(mime);
    g_free(mime);
    return out;
}

std::unique_ptr<application_registry_i> make_desktop_application_registry()
{
    return std::make_unique<gio_application_registry>();
}

}  // namespace platform
