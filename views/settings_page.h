// views/settings_page.h: what the settings page (views/settings_view.h)
// edits and what it asks of the program around it.
//
// The page's controls are bound to a settings_page_values the page keeps;
// every change a control stores is written on to the program's settings at
// once (settings_page_services_i::write_values), so the settings always
// hold what the page shows and there is no apply step. Secrets are not
// among the values: the cloud accounts' tokens reach the settings only
// through the account slots, which keep them in the keyring.
//
// The services are implemented by the shell over the run's settings, index,
// database thread, queues and online providers; tests give fakes.
#pragma once

#include "web/cloud_account.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace platform {
class event;
}

namespace te {

class app_context;
class cloud_provider_i;
class database;
class spell_checker;
struct oauth_setup;

// The settings the page edits, as plain values.
struct settings_page_values {
    std::string favourite_tags;                  // "FavouriteTags"
    std::array<std::string, 8> favourite_titles;  // "FavouriteSearch" Title0..7
    std::array<std::string, 8> favourite_paths;   // "FavouriteSearch" Path0..7
    bool show_rotated = true;                    // "ShowRotated"
    bool hidden = false;                         // "Hidden"
    bool show_duplicate_markers = true;          // "ShowDuplicateMarkers"
    bool show_sidecar_markers = true;            // "ShowSidecarMarkers"
    bool confirm = true;                         // "Confirm"
    bool overwrite_gps_coordinates = false;      // "OverwriteGpsCoordinates"
    int slideshow_delay = 3;                     // "SlideshowDelay", 0..30
    bool create_originals = true;                // "CreateOriginals"
    int quality = 90;                            // "Quality", 0..100
    bool check_for_updates = true;               // "CheckForUpdates"
    bool install_updates = true;                 // "InstallUpdates"
    bool is_tester = false;                      // "IsTester"
    bool use_gpu = true;                         // "UseGpu"
    bool use_d3d11va = false;                    // "UseD3d11va" (VA-API here)
    bool send_crash_dumps = false;               // "SendCrashDumps"
    bool index_pictures = true;                  // "Index" Pictures
    bool index_video = true;                     // "Index" Video
    bool index_music = true;                     // "Index" Music
    bool index_desktop = true;                   // "Index" Desktop
    bool index_download = true;                  // "Index" Download
    bool index_documents = true;                 // "Index" Documents
    bool index_dropbox = true;                   // "Index" DropBox
    bool index_skydrive = true;                  // "Index" SkyDrive
    bool index_google_drive = true;              // "Index" GoogleDrive
    std::array<std::string, 8> index_paths;      // "Index" Path0..7

    bool operator==(const settings_page_values&) const = default;
};

// The local folders of file-syncing services, which the page offers only
// where they exist.
enum class sync_folder { dropbox, onedrive, google_drive };

class settings_page_services_i {
public:
    virtual ~settings_page_services_i() = default;

    // ---- Values.
    virtual settings_page_values read_values() = 0;
    virtual void write_values(const settings_page_values& values) = 0;
    virtual bool sync_folder_exists(sync_folder which) = 0;

    // ---- The index and the database, for the descriptions.
    // The rows of the item index (read under its shared lock).
    virtual std::size_t index_rows() = 0;
    // The database file's size as the database thread last read it.
    virtual std::int64_t database_bytes() = 0;
    virtual int database_errors() = 0;
    // True while the indexer runs.
    virtual bool indexing() = 0;

    // ---- Work on other threads; any thread may post.
    virtual void queue_database(std::function<void(database&)> task) = 0;
    virtual void queue_async(std::function<void()> task) = 0;
    virtual void queue_ui(std::function<void()> task) = 0;
    // Serves the user-interface thread's events until `done` is set (or
    // the program closes): how a maintenance step or a sign-in is awaited.
    virtual void run_modal(platform::event& done) = 0;

    // ---- The program around the page.
    // After the page was left: reopen the shown search (index locations may
    // have changed), update the display and refresh the cloud listings.
    virtual void page_left() = 0;
    virtual void request_indexing() = 0;
    // The window pop-ups disable while they are up (may be null).
    virtual QWidget* main_window() = 0;
    // The run's context, whose loop the page's pop-ups wait in.
    virtual const app_context& context() = 0;
    // The run's spelling dictionary, for the tag field.
    virtual spell_checker& spelling() = 0;

    // ---- Online accounts.
    virtual cloud_account_slot cloud_slot(std::size_t slot) = 0;
    // Stores `account` in `slot` of the settings (its secrets in the
    // keyring at save).
    virtual void set_cloud_slot(std::size_t slot, const cloud_account_slot& account) = 0;
    virtual cloud_provider_i& cloud_provider(const std::string& name) = 0;
    // The run's working states of the accounts (access tokens).
    virtual cloud_account_table& cloud_accounts() = 0;
    // True when a sign-in stored now is kept for the next runs (the
    // keyring answers); false when it lasts for this run only.
    virtual bool sign_ins_kept() = 0;
    // How a sign-in opens the browser and listens for its answer.
    virtual oauth_setup sign_in_setup() = 0;
};

}  // namespace te
