// shell/settings_page_services.cpp: the settings page over the run.
#include "shell/settings_page_services.h"

#include "catalogue/database.h"
#include "foundation/known_folders.h"
#include "platform/file_system.h"
#include "platform/shell_services.h"
#include "shell/cloud_providers.h"
#include "shell/product_site.h"
#include "shell/run_services.h"
#include "shell/settings_values.h"
#include "ui/modal_loop.h"
#include "web/oauth_sign_in.h"

namespace te {
namespace {

// The switches and numbers of the page and of the settings, in pairs.
template <class Settings, class Page, class Visit>
void each_number(Settings& values, Page& page, Visit&& visit)
{
    // Both types are template parameters so that this one list serves both directions:
    // page_values_of passes const settings, store_page_values a const page. A pair left out here
    // would be neither shown on the page nor stored from it.
    visit(values.show_rotated, page.show_rotated);
    visit(values.hidden, page.hidden);
    visit(values.show_duplicate_markers, page.show_duplicate_markers);
    visit(values.show_sidecar_markers, page.show_sidecar_markers);
    visit(values.confirm, page.confirm);
    visit(values.overwrite_gps_coordinates, page.overwrite_gps_coordinates);
    visit(values.slideshow_delay, page.slideshow_delay);
    visit(values.create_originals, page.create_originals);
    visit(values.quality, page.quality);
    visit(values.check_for_updates, page.check_for_updates);
    visit(values.install_updates, page.install_updates);
    visit(values.is_tester, page.is_tester);
    visit(values.use_gpu, page.use_gpu);
    visit(values.use_d3d11va, page.use_d3d11va);
    visit(values.send_crash_dumps, page.send_crash_dumps);
    visit(values.index_pictures, page.index_pictures);
    visit(values.index_video, page.index_video);
    visit(values.index_music, page.index_music);
    visit(values.index_desktop, page.index_desktop);
    visit(values.index_download, page.index_download);
    visit(values.index_documents, page.index_documents);
    visit(values.index_dropbox, page.index_dropbox);
    visit(values.index_skydrive, page.index_skydrive);
    visit(values.index_google_drive, page.index_google_drive);
}

bool is_folder(const folder_path& folder)
{
    // A path whose attributes cannot be read gives false, as does a plain file.
    const auto info = platform::file_attributes_ex(folder.str());
    return info && (info->attributes & platform::attribute_directory) != 0;
}

}  // namespace

settings_page_values page_values_of(const settings& values)
{
    settings_page_values page;
    // Each switch and number is loaded by itself, so a change from another thread may fall between
    // two of them; the texts below come from one locked copy and belong together.
    each_number(values, page, [](const auto& setting, auto& field) { field = setting.load(); });
    const settings::texts texts = values.texts_snapshot();
    page.favourite_tags = texts.favourite_tags;
    page.favourite_titles = texts.favourite_titles;
    page.favourite_paths = texts.favourite_paths;
    page.index_paths = texts.index_paths;
    return page;
}

void store_page_values(settings& values, const settings_page_values& page)
{
    each_number(values, page, [](auto& setting, const auto& field) { setting.store(field); });
    // Edits the live texts in place and assigns these four members alone, so the accounts and the
    // other texts keep what they hold. Writing back an earlier snapshot instead could undo a
    // change made meanwhile.
    values.change_texts([&page](settings::texts& texts) {
        texts.favourite_tags = page.favourite_tags;
        texts.favourite_titles = page.favourite_titles;
        texts.favourite_paths = page.favourite_paths;
        texts.index_paths = page.index_paths;
    });
}

bool settings_page_services::sync_folder_exists(sync_folder which)
{
    switch (which) {
    case sync_folder::dropbox: return is_folder(known_folders::dropbox());
    case sync_folder::onedrive: return is_folder(known_folders::onedrive());
    case sync_folder::google_drive: return is_folder(known_folders::google_drive());
    }
    // Reached only by a value outside the three enumerators handled above, which counts as no
    // folder.
    return false;
}

std::size_t settings_page_services::index_rows()
{
    return m_parts.run.index.stored_count();
}

std::int64_t settings_page_services::database_bytes()
{
    return m_parts.run.index.context().jobs.cache_size.load();
}

int settings_page_services::database_errors()
{
    return m_parts.run.db.errors();
}

bool settings_page_services::indexing()
{
    return m_parts.run.index.context().jobs.indexing_count.load() > 0;
}

void settings_page_services::queue_database(std::function<void(database&)> task)
{
    m_parts.run.queue_database(std::move(task));
}

void settings_page_services::queue_async(std::function<void()> task)
{
    m_parts.run.queue_async(std::move(task));
}

void settings_page_services::queue_ui(std::function<void()> task)
{
    m_parts.run.queue_ui(std::move(task));
}

void settings_page_services::run_modal(platform::event& done)
{
    ui::modal_loop_of(m_parts.context).run(done);
}

void settings_page_services::page_left()
{
    // The hook is optional; calling an empty std::function would throw std::bad_function_call.
    if (m_parts.page_left)
        m_parts.page_left();
}

void settings_page_services::request_indexing()
{
    if (m_parts.request_indexing)
        m_parts.request_indexing();
}

QWidget* settings_page_services::main_window()
{
    // Null comes back both when no hook was given and when the hook has no window, so callers must
    // check.
    return m_parts.main_window ? m_parts.main_window() : nullptr;
}

cloud_account_slot settings_page_services::cloud_slot(std::size_t slot)
{
    // Works on a copy of the texts, so the result stays valid when the account changes later. A
    // slot past the end makes at() throw std::out_of_range.
    const settings::cloud_account account = m_parts.values.texts_snapshot().cloud_accounts.at(slot);
    // The values are matched by position, so their order must follow the members of
    // cloud_account_slot.
    return {account.key, account.name, account.provider, account.refresh_token, account.scope, account.last_update};
}

void settings_page_services::set_cloud_slot(std::size_t slot, const cloud_account_slot& account)
{
    m_parts.values.change_texts([&](settings::texts& texts) {
        settings::cloud_account& stored = texts.cloud_accounts.at(slot);
        // The key is stored as given, not derived here. It is not saved with the account: the next
        // load computes it from provider and refresh token, so the caller's key should agree with
        // cloud_account_key.
        stored.key = account.key;
        stored.name = account.name;
        stored.provider = account.provider;
        stored.refresh_token = account.refresh_token;
        stored.scope = account.scope;
        stored.last_update = account.last_update;
    });
}

cloud_provider_i& settings_page_services::cloud_provider(const std::string& name)
{
    // The first use of cloud_providers() reads the configuration file; later calls look up in the
    // same registry.
    return m_parts.values.cloud_providers().find(name);
}

cloud_account_table& settings_page_services::cloud_accounts()
{
    // The te:: is needed: inside the class the member of the same name hides the free function.
    return te::cloud_accounts(m_parts.values);
}

bool settings_page_services::sign_ins_kept()
{
    return m_parts.run.index.context().secrets.keyring_answers();
}

oauth_setup settings_page_services::sign_in_setup()
{
    oauth_setup setup;
    // The browser is opened on the user-interface thread, which serves its
    // queue while the sign-in's pop-up waits.
    setup.open_browser = [&run = m_parts.run](const std::string& address) {
        // The address is copied into the task, which may run after the caller's string is gone;
        // run is held by reference and must outlive the setup.
        run.queue_ui([address] { (void)platform::open_web_address(address); });
    };
    // Read afresh for each sign-in, unlike the provider registry, which keeps the configuration of
    // its first use.
    setup.token_options = read_cloud_service_config(service_identifiers_path()).options;
    // The answer page the browser shows links to the program's web site as
    // the configuration names it.
    setup.page_links.web_site = read_product_site(service_identifiers_path()).address;
    // Closing the window joins the workers, the sign-in's among them: it
    // must not wait for a browser then.
    setup.closing = &m_parts.run.exit_event();
    return setup;
}

}  // namespace te
