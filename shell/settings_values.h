// shell/settings_values.h: every user setting of the program with its
// default, and their load from and save to the settings file.
//
// One object serves the whole run; it is built with the defaults, loaded at
// start-up (not on the first run, when the settings file did not exist) and
// saved once at exit, after every worker has been joined. Numbers and
// switches are atomics, so any thread reads them and the version check may
// clear "First" and "Features". Texts and lists are kept under a lock:
// read them with `texts_snapshot`, change them with `change_texts`.
//
// Credentials (mail passwords, the refresh tokens and scopes of the cloud
// accounts, the Facebook token) never go to the settings file: they go to
// the secret store under "<group>/<name>" ("Email/GooglePassword",
// "Cloud-3/RefreshToken"); with no keyring they are kept for this run only.
// Credentials that an older version or a hand edit left in the file are
// moved into the secret store at start (move_file_secrets) and removed from
// the file by every save.
#pragma once

#include "catalogue/section_display_modes.h"
#include "foundation/no_copy.h"
#include "foundation/program_version.h"
#include "platform/result.h"
#include "web/cloud_account.h"  // cloud_account_key

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
class registry;
class secret_store;
}  // namespace platform

namespace te {

class cloud_provider_registry;

// The eight row heights of the thumbnail grid, indexed by "ItemsScale":
// round(sqrt(5059 * 1.3333^i)), halves away from zero.
std::array<std::int32_t, 8> thumbnail_row_heights();

// Where the user roughly is, as the version check last said; not stored.
// The place search orders its results from here and the map starts here.
struct user_place {
    std::string city;
    std::string country;  // two-letter code; empty until known
    double latitude = 51.5255317687988;  // central London until known
    double longitude = -0.116743430495262;
};

class settings final : public no_copy {
public:
    // One connected online photo account (slot 0 to 7, group "Cloud-<slot>").
    struct cloud_account {
        std::string key;  // "*" + provider + CRC-32 of the refresh token, 8 hex digits
        std::string name;
        std::string provider;
        std::string refresh_token;  // secret
        std::string scope;          // secret
        std::string last_update;    // "year-month-day"
    };

    // The texts and lists, all kept under one lock.
    struct texts {
        std::string out_folder;  // the user's Pictures folder
        std::string out_name = "Results";
        // Until a check answers, the newest version known is this one.
        std::string available_version = program_version;
        std::string available_test_version = program_version;
        std::string tags;
        std::string favourite_tags =
            "family food friends landscape nature night portrait selfie todo travel urban viewed";
        std::string copyright;  // "© <user> <year> - All Rights Reserved"
        std::string creator;    // the user's login name
        std::string album;
        std::string album_artist;
        std::string genre;
        std::string tv_show;
        std::string facebook_album;
        std::string facebook_token;  // secret
        std::string import_dest_path;  // the user's Pictures folder
        std::string import_src_path;   // the user's Downloads folder, or ""
        std::string email_google_name;
        std::string email_google_password;  // secret
        std::string email_microsoft_name;
        std::string email_microsoft_password;  // secret
        std::string email_to;
        std::string crash_report_host;  // host (and port) reports are posted to over https; empty: none
        std::string email_subject;
        std::string email_message;
        std::string rename_template = "Item ###";
        std::string rename_start = "1";
        std::array<std::string, 8> index_paths;
        std::array<std::string, 8> favourite_titles{"Last 7 days", "Top Rated"};
        std::array<std::string, 8> favourite_paths{"created:7", "rating:5"};
        std::array<cloud_account, 8> cloud_accounts;
        user_place place;  // not stored
    };

    // Every default; the texts that depend on the user (Pictures and
    // Downloads folders, login name, current year) are read from the session.
    settings();
    ~settings();

    // Reads every stored value; a value that is missing or unreadable keeps
    // what the field holds. Secrets come from `secrets`. `today` is the
    // current day number (days since 1601-01-01): "not run today" becomes
    // false when "LastRun" equals it.
    void load(const platform::registry& store, platform::secret_store& secrets, std::int32_t today);

    // Writes every value (booleans as 0 or 1) and "LastRun" = `today` into
    // `store`, each one attempted; secrets go to `secrets`, an empty one is
    // removed there. A failure, for the caller to log, when a value could
    // not be written (the first write's errno value, EACCES where the
    // settings file cannot be written; the text names the value, its cause
    // and how many failed) or when some secret could be kept for this run
    // only (ENOKEY: no keyring answered); both causes are told when both
    // happened. Every credential name (file_secret_names) is removed from
    // the file.
    [[nodiscard]] platform::result<void> save(platform::registry& store, platform::secret_store& secrets,
                                              std::int32_t today) const;

    // ORs `bits` into the "Features" word; no bit set by another thread
    // meanwhile is lost. Any thread.
    void record_features(std::uint64_t bits) { features.fetch_or(bits); }
    // The "Features" word, cleared in the same atomic step; bits recorded
    // after it stay for the next take. Any thread.
    std::uint64_t take_features() { return features.exchange(0); }

    // A copy of the texts, taken under the lock.
    texts texts_snapshot() const;

    // Calls `change(texts&)` under the lock.
    template <class Change>
    void change_texts(Change&& change)
    {
        const std::lock_guard lock(m_texts_mutex);
        change(m_texts);
    }

    // The grid's group display modes. The modes the user toggled on the
    // fixed groups ("view_section_display") are loaded and saved with the
    // other values; any thread (their own lock).
    section_display_modes section_modes;

    // Not stored.
    std::atomic<std::int32_t> thumbnail_width{300};
    std::atomic<std::int32_t> thumbnail_height{300};
    std::atomic<bool> write_copyright{false};
    std::atomic<bool> write_creator{false};
    std::atomic<bool> write_album{false};
    std::atomic<bool> write_album_artist{false};
    std::atomic<bool> write_genre{false};
    std::atomic<bool> write_tv_show{false};
    std::atomic<bool> not_run_today{true};
    std::atomic<bool> animate{false};

    // Top-level numbers.
    std::atomic<std::int32_t> resize_size{2048};
    std::atomic<std::int32_t> volume{1000};
    std::atomic<std::int32_t> quality{90};
    std::atomic<std::int32_t> slideshow_delay{3};
    std::atomic<std::int32_t> items_scale{5};
    std::atomic<std::int32_t> item_splitter{5000};
    std::atomic<std::int32_t> update_min{0};
    std::atomic<std::int32_t> font_size{-16};
    // The "Features" word: bits of features used, OR-ed in by any thread
    // (record_features), sent and cleared in one step (take_features).
    std::atomic<std::uint64_t> features{0};
    std::atomic<std::int32_t> instantiations{0};
    std::atomic<std::int32_t> auto_play{1};

    // Top-level switches.
    std::atomic<bool> is_tester{false};
    std::atomic<bool> hidden{false};
    std::atomic<bool> confirm{true};
    std::atomic<bool> overwrite_gps_coordinates{false};
    std::atomic<bool> first{true};
    std::atomic<bool> show_rotated{true};
    std::atomic<bool> show_results{true};
    std::atomic<bool> create_originals{true};
    std::atomic<bool> check_for_updates{true};
    std::atomic<bool> install_updates{true};
    std::atomic<bool> scale_up{true};
    std::atomic<bool> show_duplicate_markers{true};
    std::atomic<bool> show_sidecar_markers{true};
    std::atomic<bool> highlight_large_items{true};
    std::atomic<bool> show_nav_bar{true};
    std::atomic<bool> show_media_tools{true};
    std::atomic<bool> use_gpu{true};
    std::atomic<bool> use_d3d11va{false};
    // Off until the user agrees: a crash report leaves the machine.
    std::atomic<bool> send_crash_dumps{false};

    // Groups.
    std::atomic<bool> import_move{false};
    std::atomic<bool> wallpaper_maximize{true};
    std::atomic<bool> email_desktop{true};
    std::atomic<bool> email_google{false};
    std::atomic<bool> email_microsoft{false};
    std::atomic<bool> email_zip{false};
    std::atomic<bool> email_limit{true};
    std::atomic<bool> email_convert{true};
    std::atomic<std::int32_t> email_max{1024};
    std::atomic<bool> convert_limit_quality{false};
    std::atomic<std::int32_t> convert_quality{90};
    std::atomic<bool> convert_limit_dimension{false};
    std::atomic<std::int32_t> convert_max{1024};
    std::atomic<bool> index_pictures{true};
    std::atomic<bool> index_video{true};
    std::atomic<bool> index_music{true};
    std::atomic<bool> index_desktop{true};
    std::atomic<bool> index_download{true};
    std::atomic<bool> index_documents{true};
    std::atomic<bool> index_dropbox{true};
    std::atomic<bool> index_skydrive{true};
    std::atomic<bool> index_google_drive{true};

    // The run's state of the connected accounts (access tokens, address
    // caches), kept beside the slots it follows (shell/cloud_providers.h).
    cloud_account_table& cloud_account_states() const { return m_cloud_account_states; }
    // The run's registry of the online photo services, made from the
    // configuration file service_identifiers_path() names at the first call
    // and kept while these settings live: references handed out stay
    // valid, and settings made after the configuration folder moved (a
    // test's) meet that folder's services (shell/cloud_providers.h).
    const cloud_provider_registry& cloud_providers() const;

private:
    mutable std::mutex m_texts_mutex;
    texts m_texts;
    mutable cloud_account_table m_cloud_account_states;
    mutable std::once_flag m_cloud_providers_made;
    mutable std::unique_ptr<const cloud_provider_registry> m_cloud_providers;
};

// The group of cloud slot `slot`: "Cloud-0" .. "Cloud-7".
std::string cloud_group(int slot);

// A credential's place in the settings file: group and value name.
struct file_secret_name {
    std::string group;
    std::string name;
};

// Every value of the settings file that holds a credential when an older
// version or a hand edit put it there: the mail passwords, the Facebook
// token, the refresh token and scope of the eight cloud slots, and the
// tokens of the Flickr and Twitter accounts of older versions.
std::vector<file_secret_name> file_secret_names();

// What move_file_secrets found in the settings file.
struct file_secrets_moved {
    int found = 0;                            // credential values in the file
    std::vector<std::string> this_run_only;   // "<group>/<name>" of those no keyring took
};

// Moves the credentials found in the settings file `store` (a value under a
// file_secret_names name) into `secrets` under "<group>/<name>". A secret
// `secrets` holds already wins (the keyring's copy is the newer). One the
// keyring takes, one it holds already and an empty or unreadable one leave
// the file, which is then saved. One that no keyring takes is kept in this
// run's memory and stays in the file for now (listed in this_run_only):
// the user is told before it goes, which is at the close, when
// settings::save removes every credential from the file. What was found,
// or the save's failure (the values then stay in the file until a save
// succeeds).
platform::result<file_secrets_moved> move_file_secrets(platform::registry& store, platform::secret_store& secrets);

// What the user is told at the start when `moved` holds credentials that no
// keyring took: that they serve this run only and leave the settings file
// at the close; empty when there are none.
std::string keyring_missing_notice(const file_secrets_moved& moved);

}  // namespace te
