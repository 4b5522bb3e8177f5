/*
 * Looks up programs by content type in GIO and starts one of them by its id. The ids that
 * programs_for and handlers_for hand out are desktop entry ids, and launch takes the same ids
 * back, so a caller can keep the text alone. No state lives between calls: each lookup asks GIO
 * again, copies the strings it needs and frees GIO's lists before it returns.
 */
#include "platform/application_registry.h"

#include "platform/gobject_ptr.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

using app_info_ptr = gobject_ptr<GAppInfo>;

// True when `programs` (a list of GAppInfo) holds the program `id`.
bool listed(GList* programs, const char* id)
{
    // Matches by id text, since the two lists that handlers_for compares come from separate calls;
    // a program without an id matches nothing.
    for (GList* entry = programs; entry; entry = entry->next) {
        const char* other = g_app_info_get_id(G_APP_INFO(entry->data));
        if (other && std::strcmp(other, id) == 0)
            return true;
    }
    return false;
}

class gio_application_registry final : public application_registry_i {
public:
    std::vector<std::string> programs_for(const std::string& content_type) override
    {
        std::vector<std::string> ids;
        GList* all = g_app_info_get_all_for_type(content_type.c_str());
        for (GList* entry = all; entry; entry = entry->next)
            if (const char* id = g_app_info_get_id(G_APP_INFO(entry->data)))
                ids.emplace_back(id);
        // The id pointers belong to the programs, so the texts are copied into `ids` before this
        // frees the list and drops its references.
        g_list_free_full(all, g_object_unref);
        return ids;
    }

    std::vector<program_handler> handlers_for(const std::string& content_type) override
    {
        std::vector<program_handler> out;
        GList* all = g_app_info_get_all_for_type(content_type.c_str());
        GList* recommended = g_app_info_get_recommended_for_type(content_type.c_str());
        for (GList* entry = all; entry; entry = entry->next) {
            GAppInfo* program = G_APP_INFO(entry->data);
            const char* id = g_app_info_get_id(program);
            const char* name = g_app_info_get_display_name(program);
            if (!id || !name)
                continue;
            out.push_back({id, name, listed(recommended, id)});
        }
        g_list_free_full(recommended, g_object_unref);
        g_list_free_full(all, g_object_unref);
        return out;
    }

    std::string content_type_of_name(const std::string& file_name) override
    {
        gboolean uncertain = FALSE;
        // With no file contents passed, the guess rests on the name alone; an uncertain one gives
        // the empty text.
        gchar* type = g_content_type_guess(file_name.c_str(), nullptr, 0, &uncertain);
        std::string out = type && !uncertain ? type : "";
        g_free(type);
        return out;
    }

    io_result launch(const std::string& id, const std::vector<std::string>& files) override
    {
        // GIO returns null when it finds no usable entry of this id, which is answered with ENOENT
        // before any list is built.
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

std::unique_ptr<application_registry_i> make_desktop_application_registry()
{
    return std::make_unique<gio_application_registry>();
}

}  // namespace platform
