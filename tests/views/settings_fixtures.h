// tests/views/settings_fixtures.h: the settings page's services for tests:
// values kept in memory, a real database served by a thread of its own (as
// the run's database thread), async work on worker threads whose results
// for the user-interface thread wait in a queue the test drains, and a
// fake online provider.
#pragma once

#include "catalogue/database.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "platform/event.h"
#include "platform/secret_store.h"
#include "support/temp_folder.h"
#include "ui/modal_loop.h"
#include "ui/spell_check.h"
#include "views/settings_page.h"
#include "web/cloud_provider.h"
#include "web/oauth_sign_in.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace settings_test {

// A provider whose sign-in gives `token` as its refresh token and whose
// account check answers `answers`. With `listens`, the sign-in runs the
// real redirect listener instead, which waits for a browser that never
// comes until the sign-in is cancelled or its time runs out.
class fake_provider final : public te::cloud_provider_i {
public:
    std::string token = "refresh-1";
    std::atomic<bool> answers{true};
    std::atomic<int> checks{0};
    bool listens = false;

    const char* name() const override { return "gp"; }
    const char* display_name() const override { return "Google Photos"; }
    std::string missing_identifier() const override { return {}; }
    te::cloud_account_state connect(te::oauth_session& session) override
    {
        te::cloud_account_state state;
        if (listens) {
            te::oauth_endpoints endpoints;
            endpoints.redirect_path = "/oauth2/google";
            (void)te::start_oauth_listener(session, endpoints, [](const std::string&) { return std::string(); });
            return state;
        }
        state.provider = "gp";
        state.refresh_token = token;
        state.scope = "photos.readonly";
        return state;
    }
    platform::result<void> refresh_token(te::cloud_account_state&) override
    {
        ++checks;
        return answers ? platform::result<void>::success() : platform::result<void>::failure(EACCES, "refused");
    }
    platform::result<void> list_items(te::cloud_account_state&, const te::cloud_item_sink&, const te::cloud_date_range&) override
    {
        return platform::result<void>::failure(ENOTSUP);
    }
    pix::image download_thumbnail(te::cloud_account_state&, const std::string&, const prop::set&, int, int) override
    {
        return {};
    }
    platform::result<void> download(te::cloud_account_state&, const std::string&, const te::file_path&,
                                    te::download_progress) override
    {
        return platform::result<void>::failure(ENOTSUP);
    }
    std::string web_url(te::cloud_account_state&, const std::string&) override { return {}; }
};

class fake_services final : public te::settings_page_services_i {
public:
    fake_services() { db.open(te::folder_path(folder.path()), te::metadata_cache_name); }
    ~fake_services() override { join_workers(); }

    // ---- What the test sets and reads.
    te::settings_page_values values;
    int writes = 0;
    std::set<te::sync_folder> sync_folders{te::sync_folder::dropbox, te::sync_folder::google_drive};
    std::atomic<std::size_t> rows{0};
    std::int64_t bytes = 4096;
    bool indexer_runs = false;
    int left = 0;
    int indexing_requests = 0;
    std::atomic<int> database_tasks{0};
    std::thread::id database_thread_seen;  // where the last database task ran
    std::array<te::cloud_account_slot, 8> slots;
    fake_provider provider;
    te::null_cloud_provider unknown;
    te::cloud_account_table accounts;
    te::spell_checker spelling_checker;  // the system's dictionary, loaded if asked
    bool modal_loop = false;  // run_modal runs the pop-ups' real nested loop
    te::oauth_setup sign_in;  // what sign_in_setup gives
    bool keyring_answers = true;  // what sign_ins_kept gives

    test_support::temp_folder folder;
    te::app_context run_context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{run_context};
    te::database db{index, run_context};

    // Runs the tasks posted to the user-interface queue; returns how many.
    int drain_ui()
    {
        std::vector<std::function<void()>> tasks;
        {
            const std::lock_guard hold(m_mutex);
            tasks.swap(m_ui_tasks);
        }
        for (auto& task : tasks)
            task();
        return static_cast<int>(tasks.size());
    }
    void join_workers()
    {
        std::vector<std::thread> workers;
        {
            const std::lock_guard hold(m_mutex);
            workers.swap(m_workers);
        }
        for (std::thread& worker : workers)
            worker.join();
    }

    // ---- settings_page_services_i.
    te::settings_page_values read_values() override { return values; }
    void write_values(const te::settings_page_values& page) override
    {
        values = page;
        ++writes;
    }
    bool sync_folder_exists(te::sync_folder which) override { return sync_folders.count(which) != 0; }
    std::size_t index_rows() override { return rows; }
    std::int64_t database_bytes() override { return bytes; }
    int database_errors() override { return db.errors(); }
    bool indexing() override { return indexer_runs; }
    void queue_database(std::function<void(te::database&)> task) override
    {
        start([this, task = std::move(task)] {
            database_thread_seen = std::this_thread::get_id();
            ++database_tasks;
            task(db);
        });
    }
    void queue_async(std::function<void()> task) override { start(std::move(task)); }
    void queue_ui(std::function<void()> task) override
    {
        const std::lock_guard hold(m_mutex);
        m_ui_tasks.push_back(std::move(task));
    }
    void run_modal(platform::event& done) override
    {
        if (modal_loop) {
            ui::run_until_set(done);
            done.set();
            return;
        }
        done.wait();
        done.set();  // a manual event stays set for the caller
    }
    void page_left() override { ++left; }
    void request_indexing() override { ++indexing_requests; }
    QWidget* main_window() override { return nullptr; }
    const te::app_context& context() override { return run_context; }
    te::spell_checker& spelling() override { return spelling_checker; }
    te::cloud_account_slot cloud_slot(std::size_t slot) override { return slots.at(slot); }
    void set_cloud_slot(std::size_t slot, const te::cloud_account_slot& account) override { slots.at(slot) = account; }
    te::cloud_provider_i& cloud_provider(const std::string& name) override
    {
        return name == "gp" ? static_cast<te::cloud_provider_i&>(provider) : unknown;
    }
    te::cloud_account_table& cloud_accounts() override
    {
        accounts.load_slots(slots);
        return accounts;
    }
    bool sign_ins_kept() override { return keyring_answers; }
    te::oauth_setup sign_in_setup() override { return sign_in; }

private:
    void start(std::function<void()> task)
    {
        const std::lock_guard hold(m_mutex);
        m_workers.emplace_back(std::move(task));
    }

    std::mutex m_mutex;
    std::vector<std::function<void()>> m_ui_tasks;
    std::vector<std::thread> m_workers;
};

}  // namespace settings_test
