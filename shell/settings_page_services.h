// shell/settings_page_services.h: the settings page's services over the
// run: its values read from and written to the program's settings, the
// index's and database's figures, the run's queues and modal loop, and the
// online providers and account slots. Leaving the page reopens the shown
// search and asks for indexing through the browsing state. User-interface
// thread, except the queues, providers and accounts (any thread).
#pragma once

#include "views/settings_page.h"

#include <functional>
#include <utility>

namespace te {

class run_services;
class settings;

// The page's values as `values` holds them.
settings_page_values page_values_of(const settings& values);
// Stores `page` into `values`: every switch and number, and the texts
// under the settings' lock.
void store_page_values(settings& values, const settings_page_values& page);

class settings_page_services final : public settings_page_services_i {
public:
    struct parts {
        settings& values;
        run_services& run;
        std::function<void()> page_left;         // reopen, display, cloud listings
        std::function<void()> request_indexing;
        std::function<QWidget*()> main_window;   // may return null
        spell_checker& spelling;
        const app_context& context;  // the run's, whose loop pop-ups wait in
    };
    explicit settings_page_services(parts with) : m_parts(std::move(with)) {}

    settings_page_values read_values() override { return page_values_of(m_parts.values); }
    void write_values(const settings_page_values& page) override { store_page_values(m_parts.values, page); }
    bool sync_folder_exists(sync_folder which) override;

    std::size_t index_rows() override;
    std::int64_t database_bytes() override;
    int database_errors() override;
    bool indexing() override;

    void queue_database(std::function<void(database&)> task) override;
    void queue_async(std::function<void()> task) override;
    void queue_ui(std::function<void()> task) override;
    void run_modal(platform::event& done) override;

    void page_left() override;
    void request_indexing() override;
    QWidget* main_window() override;
    spell_checker& spelling() override { return m_parts.spelling; }
    const app_context& context() override { return m_parts.context; }

    cloud_account_slot cloud_slot(std::size_t slot) override;
    void set_cloud_slot(std::size_t slot, const cloud_account_slot& account) override;
    cloud_provider_i& cloud_provider(const std::string& name) override;
    cloud_account_table& cloud_accounts() override;
    bool sign_ins_kept() override;
    oauth_setup sign_in_setup() override;

private:
    parts m_parts;
};

}  // namespace te
