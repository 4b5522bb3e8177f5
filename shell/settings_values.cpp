// shell/settings_values.cpp: the defaults, and the tables that say where
// each setting is stored, so load and save walk the same list.
#include "shell/settings_values.h"

#include "shell/cloud_providers.h"
#include "shell/service_identifiers.h"

#include "foundation/date.h"
#include "foundation/digests.h"
#include "foundation/key_value_text.h"
#include "foundation/text_format.h"
#include "platform/registry.h"
#include "platform/secret_store.h"
#include "platform/user_folders.h"
#include "shell/settings_writes.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace te {

namespace {

// Gives the settings their defaults and carries them between memory, the settings file and the
// secret store. The constructor fills in defaults, load lays over them whatever was stored, and
// save writes everything back. Credentials are loaded from the secret store alone, so
// move_file_secrets has to run before load for those still in the file to be seen. Switches and
// numbers are atomics read one by one, while the texts share one mutex and are worked on as a
// copy.
constexpr char secrets_kept_text[] = "No keyring answered: the passwords and sign-ins of this run were not stored.";

// Where a value lives: a group of the settings file (null: the top level)
// and its name there.
struct place {
    // Both members point at string literals in the tables below, so a place owns nothing and can
    // be constexpr.
    const char* group;
    const char* name;
};

struct switch_value {
    place where;
    // A pointer to member, not an address: the table can then be a constant and serve whichever
    // settings object load or save runs on.
    std::atomic<bool> settings::*field;
};

struct number_value {
    place where;
    std::atomic<std::int32_t> settings::*field;
};

struct text_value {
    place where;
    // Points into settings::texts, not settings, so that load and save can apply it to a private
    // copy without holding the lock.
    std::string settings::texts::*field;
};

// The names are the file's format. Renaming one leaves the stored value unread, and the setting
// falls back to its default at the next load.
constexpr switch_value switches[] = {
    {{nullptr, "IsTester"}, &settings::is_tester},
    {{nullptr, "Hidden"}, &settings::hidden},
    {{nullptr, "Confirm"}, &settings::confirm},
    {{nullptr, "OverwriteGpsCoordinates"}, &settings::overwrite_gps_coordinates},
    {{nullptr, "First"}, &settings::first},
    {{nullptr, "ShowRotated"}, &settings::show_rotated},
    {{nullptr, "ShowResults"}, &settings::show_results},
    {{nullptr, "CreateOriginals"}, &settings::create_originals},
    {{nullptr, "CheckForUpdates"}, &settings::check_for_updates},
    {{nullptr, "InstallUpdates"}, &settings::install_updates},
    {{nullptr, "ScaleUp"}, &settings::scale_up},
    {{nullptr, "ShowDuplicateMarkers"}, &settings::show_duplicate_markers},
    {{nullptr, "ShowSidecarMarkers"}, &settings::show_sidecar_markers},
    {{nullptr, "HighlightLargeItems"}, &settings::highlight_large_items},
    {{nullptr, "show_nav_bar"}, &settings::show_nav_bar},
    {{nullptr, "show_media_tools"}, &settings::show_media_tools},
    {{nullptr, "UseGpu"}, &settings::use_gpu},
    {{nullptr, "UseD3d11va"}, &settings::use_d3d11va},
    {{nullptr, "SendCrashDumps"}, &settings::send_crash_dumps},
    {{"Import", "Move"}, &settings::import_move},
    {{"WallPaper", "Maximize"}, &settings::wallpaper_maximize},
    {{"Email", "Desktop"}, &settings::email_desktop},
    {{"Email", "Google"}, &settings::email_google},
    {{"Email", "Microsoft"}, &settings::email_microsoft},
    {{"Email", "Zip"}, &settings::email_zip},
    {{"Email", "Limit"}, &settings::email_limit},
    {{"Email", "Convert"}, &settings::email_convert},
    {{"Convert", "LimitQuality"}, &settings::convert_limit_quality},
    {{"Convert", "LimitDimension"}, &settings::convert_limit_dimension},
    {{"Index", "Pictures"}, &settings::index_pictures},
    {{"Index", "Video"}, &settings::index_video},
    {{"Index", "Music"}, &settings::index_music},
    {{"Index", "Desktop"}, &settings::index_desktop},
    {{"Index", "Download"}, &settings::index_download},
    {{"Index", "Documents"}, &settings::index_documents},
    {{"Index", "DropBox"}, &settings::index_dropbox},
    {{"Index", "SkyDrive"}, &settings::index_skydrive},
    {{"Index", "GoogleDrive"}, &settings::index_google_drive},
};

constexpr number_value numbers[] = {
    {{nullptr, "ResizeSize"}, &settings::resize_size},
    {{nullptr, "Volume"}, &settings::volume},
    {{nullptr, "Quality"}, &settings::quality},
    {{nullptr, "SlideshowDelay"}, &settings::slideshow_delay},
    {{nullptr, "ItemsScale"}, &settings::items_scale},
    {{nullptr, "ItemSplitter"}, &settings::item_splitter},
    {{nullptr, "UpdateMin"}, &settings::update_min},
    {{nullptr, "FontSize"}, &settings::font_size},
    {{nullptr, "Instantiations"}, &settings::instantiations},
    {{nullptr, "AutoPlay"}, &settings::auto_play},
    {{"Email", "Max"}, &settings::email_max},
    {{"Convert", "Quality"}, &settings::convert_quality},
    {{"Convert", "Max"}, &settings::convert_max},
};

// These are written to the settings file as readable text. A password or token belongs in
// secret_texts instead.
constexpr text_value plain_texts[] = {
    {{nullptr, "OutFolder"}, &settings::texts::out_folder},
    {{nullptr, "OutName"}, &settings::texts::out_name},
    {{nullptr, "AvailableVersion"}, &settings::texts::available_version},
    {{nullptr, "AvailableTestVersion"}, &settings::texts::available_test_version},
    {{nullptr, "Tags"}, &settings::texts::tags},
    {{nullptr, "FavouriteTags"}, &settings::texts::favourite_tags},
    {{nullptr, "Copyright"}, &settings::texts::copyright},
    {{nullptr, "Creator"}, &settings::texts::creator},
    {{nullptr, "Album"}, &settings::texts::album},
    {{nullptr, "AlbumArtist"}, &settings::texts::album_artist},
    {{nullptr, "Genre"}, &settings::texts::genre},
    {{nullptr, "TvShow"}, &settings::texts::tv_show},
    {{"Facebook", "Album"}, &settings::texts::facebook_album},
    {{"Import", "DestPath"}, &settings::texts::import_dest_path},
    {{"Import", "SrcPath"}, &settings::texts::import_src_path},
    {{"Email", "GoogleName"}, &settings::texts::email_google_name},
    {{"Email", "MicrosoftName"}, &settings::texts::email_microsoft_name},
    {{"Email", "To"}, &settings::texts::email_to},
    {{nullptr, "CrashReportHost"}, &settings::texts::crash_report_host},
    {{"Email", "Subject"}, &settings::texts::email_subject},
    {{"Email", "Message"}, &settings::texts::email_message},
    {{"Rename", "Template"}, &settings::texts::rename_template},
    {{"Rename", "Start"}, &settings::texts::rename_start},
};

// An entry here is loaded from and saved to the secret store, and through file_secret_names it is
// also cleared from the settings file. Each needs a group: secret_key takes it as a std::string,
// which cannot be built from a null pointer.
constexpr text_value secret_texts[] = {
    {{"Facebook", "Token"}, &settings::texts::facebook_token},
    {{"Email", "GooglePassword"}, &settings::texts::email_google_password},
    {{"Email", "MicrosoftPassword"}, &settings::texts::email_microsoft_password},
};

// Shared by load and save, so that both use the same name for the values handled outside the
// tables.
constexpr const char last_run_name[] = "LastRun";
constexpr const char features_name[] = "Features";
constexpr const char section_display_name[] = "view_section_display";

// The name of a secret in the secret store: "<group>/<name>".
std::string secret_key(const std::string& group, const char* name)
{
    // For example "Cloud-0/RefreshToken". move_file_secrets, load and save all build the key here;
    // if they differed, a moved credential would not be found again.
    return group + "/" + name;
}

int current_year()
{
    const auto civil = date_t::now().to_civil();
    return civil ? civil->year : 1601;
}

std::string pictures_folder()
{
    std::string folder = platform::user_folder_path(platform::user_folder::pictures);
    return folder.empty() ? platform::home_folder() + "/Pictures" : folder;
}

// Reads the text `name` into `text`; a store without it leaves `text` as it was.
void read_text(const platform::registry& store, const char* group, const char* name, std::string& text)
{
    if (auto stored = store.read_string(group, name))
        text = std::move(*stored);
}

// Reads the eight texts `base` + "0" .. "7" into `texts`; one the store
// lacks stays as it was.
void read_texts(const platform::registry& store, const char* group, const char* base, std::array<std::string, 8>& texts)
{
    const auto stored = store.read_strings(group, base);
    // An absent entry is skipped, but a stored empty text is copied, so an entry the user cleared
    // stays cleared.
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (stored[i])
            texts[i] = *stored[i];
}

// Reads a secret into `text`; a store without it leaves `text` as it was.
void read_secret(platform::secret_store& secrets, const std::string& key, std::string& text)
{
    if (auto secret = secrets.read(key))
        text = std::move(*secret);
}

// Stores `text` as the secret `key`, or forgets it when empty; false when
// the secret could be kept for this run only.
bool write_secret(platform::secret_store& secrets, const std::string& key, const std::string& text)
{
    if (text.empty()) {
        (void)secrets.remove(key);
        // Nothing had to be kept, so this counts as success; a run without credentials does not
        // report a missing keyring.
        return true;
    }
    return secrets.store(key, text) == platform::secret_store::kept::in_keyring;
}

void load_cloud_account(const platform::registry& store, platform::secret_store& secrets, int slot,
                        settings::cloud_account& account)
{
    // Slot 3, for example, reads the group "Cloud-3" of the file and the secrets
    // "Cloud-3/RefreshToken" and "Cloud-3/Scope".
    const std::string group = cloud_group(slot);
    read_secret(secrets, secret_key(group, "RefreshToken"), account.refresh_token);
    read_secret(secrets, secret_key(group, "Scope"), account.scope);
    read_text(store, group.c_str(), "Provider", account.provider);
    read_text(store, group.c_str(), "Name", account.name);
    read_text(store, group.c_str(), "LastUpdate", account.last_update);
    // The key is derived, not stored, and must come last: it needs the provider and the refresh
    // token read above.
    account.key = cloud_account_key(account.provider, account.refresh_token);
}

// The registry's writes below fail only when its file is not writable; the
// values then stay as the file has them, and `writes` tells the log.
bool save_cloud_account(platform::registry& store, platform::secret_store& secrets, int slot,
                        const settings::cloud_account& account, settings_writes& writes)
{
    const std::string group = cloud_group(slot);
    writes.note(store.write_string(account.name, group.c_str(), "Name"), group.c_str(), "Name");
    writes.note(store.write_string(account.provider, group.c_str(), "Provider"), group.c_str(), "Provider");
    writes.note(store.write_string(account.last_update, group.c_str(), "LastUpdate"), group.c_str(), "LastUpdate");
    // Both secrets are written before the results are combined; with the calls joined by && a
    // token that was not kept would leave the scope unwritten.
    const bool token_kept = write_secret(secrets, secret_key(group, "RefreshToken"), account.refresh_token);
    const bool scope_kept = write_secret(secrets, secret_key(group, "Scope"), account.scope);
    return token_kept && scope_kept;
}

void load_texts(const platform::registry& store, platform::secret_store& secrets, settings::texts& t)
{
    for (const auto& value : plain_texts)
        read_text(store, value.where.group, value.where.name, t.*value.field);
    for (const auto& value : secret_texts)
        read_secret(secrets, secret_key(value.where.group, value.where.name), t.*value.field);
    read_texts(store, "Index", "Path", t.index_paths);
    read_texts(store, "FavouriteSearch", "Title", t.favourite_titles);
    read_texts(store, "FavouriteSearch", "Path", t.favourite_paths);
    // The count of 8 recurs in save_texts and file_secret_names and has to match the size of
    // cloud_accounts.
    for (int slot = 0; slot < 8; ++slot)
        load_cloud_account(store, secrets, slot, t.cloud_accounts[static_cast<std::size_t>(slot)]);
}

// Removes every credential name from the file `store`; a removal that fails
// is noted in `writes`.
void remove_file_secrets(platform::registry& store, settings_writes& writes)
{
    for (const file_secret_name& secret : file_secret_names())
        writes.note(store.remove(secret.group.c_str(), secret.name.c_str()), secret.group.c_str(),
                    secret.name.c_str());
}

bool save_texts(platform::registry& store, platform::secret_store& secrets, const settings::texts& t,
                settings_writes& writes)
{
    bool all_kept = true;
    for (const auto& value : plain_texts)
        writes.note(store.write_string(t.*value.field, value.where.group, value.where.name), value.where.group,
                    value.where.name);
    // The &= evaluates its right side whatever all_kept holds, so one secret that is not kept does
    // not stop the others from being written.
    for (const auto& value : secret_texts)
        all_kept &= write_secret(secrets, secret_key(value.where.group, value.where.name), t.*value.field);
    writes.note(store.write_strings("Index", "Path", t.index_paths), "Index", "Path");
    writes.note(store.write_strings("FavouriteSearch", "Title", t.favourite_titles), "FavouriteSearch", "Title");
    writes.note(store.write_strings("FavouriteSearch", "Path", t.favourite_paths), "FavouriteSearch", "Path");
    for (int slot = 0; slot < 8; ++slot)
        all_kept &= save_cloud_account(store, secrets, slot, t.cloud_accounts[static_cast<std::size_t>(slot)], writes);
    return all_kept;
}

}  // namespace

// Each step makes the square of the height a third larger, so the height itself grows by about
// 1.155. Step 0 is sqrt(5059) = 71.1, rounded to 71; step 1 is sqrt(5059 * 1.3333) = 82.1, giving
// 82; step 7 gives 195.
std::array<std::int32_t, 8> thumbnail_row_heights()
{
    std::array<std::int32_t, 8> heights{};
    for (std::size_t i = 0; i < heights.size(); ++i)
        heights[i] = static_cast<std::int32_t>(std::lround(std::sqrt(5059.0 * std::pow(1.3333, static_cast<double>(i)))));
    return heights;
}

// Slot 2 gives "Cloud-2". The result names both the group in the file and the front part of the
// secret's key, so a change of the format would cut off stored accounts.
std::string cloud_group(int slot)
{
    return str::format("%s-%d", "Cloud", slot);
}

// Collects the names of credentials that must not stay in the settings file: 3 from secret_texts,
// 2 for each of the 8 cloud slots and 4 for the groups at the end, 23 in all. move_file_secrets
// and remove_file_secrets both go by this list.
std::vector<file_secret_name> file_secret_names()
{
    std::vector<file_secret_name> names;
    for (const auto& value : secret_texts)
        names.push_back({value.where.group, value.where.name});
    for (int slot = 0; slot < 8; ++slot)
        for (const char* name : {"RefreshToken", "Scope"})
            names.push_back({cloud_group(slot), name});
    // No table above covers these two groups, so they are spelled out here to be taken from the
    // file as well.
    for (const char* group : {"Flickr", "Twitter"})
        for (const char* name : {"Token", "TokenSecret"})
            names.push_back({group, name});
    return names;
}

// Takes each credential in the file through the same steps: copy it to the secret store if need
// be, then remove it from the file. The copy comes first, so a failure between the two leaves the
// credential in the file. What the store can hold for this run only stays in the file and is
// listed in this_run_only. A failed removal or save ends the move with an error.
platform::result<file_secrets_moved> move_file_secrets(platform::registry& store, platform::secret_store& secrets)
{
    file_secrets_moved moved;
    int removed_count = 0;
    for (const file_secret_name& secret : file_secret_names()) {
        const char* group = secret.group.c_str();
        const char* name = secret.name.c_str();
        const std::optional<std::string> text = store.read_string(group, name);
        // A binary value has no text to move, but it still counts as found and is removed below.
        if (!text && !store.read_binary(group, name))
            continue;  // not in the file
        ++moved.found;
        const std::string key = secret_key(secret.group, name);
        // The order of the tests matters: store() is called only for a text that is not empty and
        // whose key the secret store lacks. A secret already there wins, and the file's copy is
        // just removed.
        if (text && !text->empty() && !secrets.read(key)
            && secrets.store(key, *text) == platform::secret_store::kept::for_this_run) {
            moved.this_run_only.push_back(key);  // leaves the file at the close, after the user was told
            continue;
        }
        if (const platform::io_result removed = store.remove(group, name); !removed)
            return platform::result<file_secrets_moved>::failure(
                removed.error, "a credential cannot be removed from the settings file");
        ++removed_count;
    }
    // With nothing removed the file needs no rewriting; found and this_run_only may still hold
    // entries.
    if (removed_count == 0)
        return moved;
    if (const platform::io_result saved = store.save(); !saved)
        return platform::result<file_secrets_moved>::failure(
            saved.error, "the settings file cannot be written: the credentials in it stay there");
    return moved;
}

// Returns an empty text when there is nothing to tell the user. Otherwise it lists the keys, never
// the values, as in "Email/GooglePassword, Cloud-0/RefreshToken".
std::string keyring_missing_notice(const file_secrets_moved& moved)
{
    if (moved.this_run_only.empty())
        return {};
    std::string names;
    for (const std::string& key : moved.this_run_only)
        names += (names.empty() ? "" : ", ") + key;
    return "No keyring (Secret Service) answers, so the passwords and sign-ins found in the settings file "
           "cannot be kept (" + names + "). They serve this run only and are removed from the settings file when "
           "Tessavorin closes: you will then have to enter the password or sign in again.";
}

settings::settings()
{
    const std::string user = platform::full_user_name();
    m_texts.out_folder = pictures_folder();
    // Must follow the line above, as the import destination starts out as the same folder.
    m_texts.import_dest_path = m_texts.out_folder;
    m_texts.import_src_path = platform::user_folder_path(platform::user_folder::downloads);
    m_texts.creator = user;
    m_texts.copyright = str::format("© %s %d - All Rights Reserved", user.c_str(), current_year());
    // Gives the still empty accounts a key by the same rule as load_cloud_account, so a key is set
    // even if load is not called.
    for (auto& account : m_texts.cloud_accounts)
        account.key = cloud_account_key(account.provider, account.refresh_token);
}

// Defined here, where cloud_provider_registry is a complete type, as deleting the registry that
// m_cloud_providers owns requires.
settings::~settings() = default;

const cloud_provider_registry& settings::cloud_providers() const
{
    // Threads that arrive together wait for one of them to build the registry, and later calls
    // reuse it. If the building throws, the flag stays unset and the next call tries again.
    std::call_once(m_cloud_providers_made, [this] {
        m_cloud_providers = std::make_unique<const cloud_provider_registry>(
            read_cloud_service_config(service_identifiers_path()));
    });
    return *m_cloud_providers;
}

void settings::load(const platform::registry& store, platform::secret_store& secrets, std::int32_t today)
{
    for (const auto& value : switches) {
        // A missing entry leaves the default untouched, and any number other than 0 means on.
        if (const auto stored = store.read_dword(value.where.group, value.where.name))
            (this->*value.field) = *stored != 0;
    }
    for (const auto& value : numbers) {
        if (const auto stored = store.read_dword(value.where.group, value.where.name))
            (this->*value.field) = static_cast<std::int32_t>(*stored);
    }
    if (const auto stored_features = store.read_qword(nullptr, features_name))
        features = *stored_features;
    const auto last_run = store.read_dword(nullptr, last_run_name);
    // True on a first run and whenever the stored day differs. With 100 stored, today 100 gives
    // false, and both 101 and 99 give true, so a clock set back counts as a new day.
    not_run_today = !last_run || static_cast<std::int32_t>(*last_run) != today;

    if (const auto toggled_text = store.read_string(nullptr, section_display_name)) {
        std::map<std::string, std::string> toggled;
        str::split_key_values(*toggled_text, toggled);
        section_modes.set_stored(std::move(toggled));
    }

    // The file and the secret store are read into a copy, so the lock is not held during slow
    // reads and other threads never see half-loaded texts. The copy then replaces all texts at
    // once, including any changed since the snapshot, so load belongs before other threads start
    // editing them.
    texts loaded = texts_snapshot();
    load_texts(store, secrets, loaded);
    change_texts([&](texts& t) { t = std::move(loaded); });
}

// Keeps going after a failed write: each result is noted in writes, and the outcome is formed at
// the end. One bad entry therefore does not cost the user the rest.
platform::result<void> settings::save(platform::registry& store, platform::secret_store& secrets,
                                      std::int32_t today) const
{
    settings_writes writes;
    for (const auto& value : switches)
        writes.note(store.write_dword(value.where.group, value.where.name, (this->*value.field).load() ? 1u : 0u),
                    value.where.group, value.where.name);
    for (const auto& value : numbers)
        writes.note(store.write_int(value.where.group, value.where.name, (this->*value.field).load()),
                    value.where.group, value.where.name);
    writes.note(store.write_features(features.load()), nullptr, features_name);
    // The next load compares this day with its own to set not_run_today.
    writes.note(store.write_dword(nullptr, last_run_name, static_cast<std::uint32_t>(today)), nullptr, last_run_name);
    writes.note(store.write_string(str::join_key_values(section_modes.stored()), nullptr, section_display_name), nullptr,
                section_display_name);
    // The secrets go to the secret store before their names are removed from the file. The removal
    // happens even when they could be kept for this run only, as keyring_missing_notice tells the
    // user.
    const bool secrets_kept = save_texts(store, secrets, texts_snapshot(), writes);
    remove_file_secrets(store, writes);
    const platform::result<void> written = writes.outcome();
    if (secrets_kept)
        return written;
    // Only the keyring fell short here, so ENOKEY lets the caller tell this from a file that could
    // not be written. When both failed, the file's error code is returned with the two messages
    // joined.
    if (written)
        return platform::result<void>::failure(ENOKEY, secrets_kept_text);
    return platform::result<void>::failure(written.error().error, written.text() + " " + secrets_kept_text);
}

settings::texts settings::texts_snapshot() const
{
    // The copy is made while the lock is held, so the caller gets texts that belong together and
    // can read them without locking.
    const std::lock_guard lock(m_texts_mutex);
    return m_texts;
}

}  // namespace te
