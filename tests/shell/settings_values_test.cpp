// Tests of the settings values: the defaults, their round trip through the
// settings file in a private HOME, how switches are read and written, the
// daily flag, and that credentials reach the keyring and never the file.
#include "shell/settings_values.h"

#include "platform/registry.h"
#include "platform/secret_store.h"
#include "platform/user_folders.h"
#include "support/map_keyring.h"
#include "support/temp_folder.h"
#include "support/versions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Restores an environment variable when the test ends.
class saved_variable {
public:
    // Copies the old value at once, since the text getenv returns may be overwritten by a later
    // setenv.
    explicit saved_variable(const char* name) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
    }
    // A variable that was unset is removed again rather than set to an empty text, because
    // programs can tell the two apart.
    ~saved_variable()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Just the pointer is kept, so the name must outlive the object; the fixture passes literals.
    const char* m_name;
    // Empty optional: the variable was not set at all. A variable set to nothing is held as an
    // empty string.
    std::optional<std::string> m_old;
};

// Gives each test a private HOME and a keyring kept in a map, so neither the user's settings nor a
// real keyring is touched. A test writes through one store, moves the file to a fresh HOME and
// reads it through another, which shows what the text on disk really holds.
class SettingsValues : public testing::Test {
protected:
    // Runs after the members are constructed, so the saved variables already hold the original
    // values when HOME is changed here.
    void SetUp() override
    {
        setenv("HOME", m_home.path().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }

    // The settings file under the current HOME.
    static std::string file() { return std::string(std::getenv("HOME")) + "/.config/Tessavorin/Tessavorin.conf"; }

    // Moves the settings file into a second HOME, so the next store parses
    // the text afresh (the settings library caches files it has read).
    std::string move_to_fresh_home()
    {
        // Must come before HOME is switched, because file() builds its path from the current HOME.
        // The store that wrote the file should be out of scope or saved by now, or the text is
        // incomplete.
        const std::string text = test_support::read_file(file());
        // The folders are collected in the fixture because each has to exist until the test ends.
        // The reference is good only until the next emplace_back, which may move the vector's
        // elements.
        const auto& fresh = m_fresh.emplace_back(std::make_unique<test_support::temp_folder>());
        fresh->write(".config/Tessavorin/Tessavorin.conf", text);
        setenv("HOME", fresh->path().c_str(), 1);
        return text;
    }

    // Declared first and so destroyed last: the environment is restored after the stores and
    // folders of the test are gone.
    saved_variable m_saved_home{"HOME"};
    saved_variable m_saved_config{"XDG_CONFIG_HOME"};
    test_support::temp_folder m_home;
    std::vector<std::unique_ptr<test_support::temp_folder>> m_fresh;
    // Comes before the secret store that is built on it. Tests look into this map directly to see
    // what reached the keyring.
    std::map<std::string, std::string> m_keyring;
    platform::secret_store m_secrets{std::make_unique<test_support::map_keyring>(m_keyring)};
    // A day number in the same count as the stored LastRun value. Tests compare it only with
    // itself and the day before, so the date it falls on does not matter.
    static constexpr std::int32_t today = 154'000;
};

TEST(ThumbnailRowHeights, HoldTheEightSteps)
{
    EXPECT_EQ(te::thumbnail_row_heights(), (std::array<std::int32_t, 8>{71, 82, 95, 110, 126, 146, 169, 195}));
}

TEST_F(SettingsValues, AnEmptyFileLeavesEveryDefault)
{
    const te::settings s;
    platform::registry store;
    // Confirms that no settings file was found, without which the loaded values could come from a
    // file and not from the defaults.
    ASSERT_TRUE(store.created());
    te::settings loaded;
    loaded.load(store, m_secrets, today);

    // Runs the same checks on an object that was just constructed and on one loaded from an empty
    // store, so a load that replaced a missing value with zero would fail.
    for (const te::settings* v : std::array<const te::settings*, 2>{&s, &loaded}) {
        EXPECT_EQ(v->resize_size, 2048);
        EXPECT_EQ(v->volume, 1000);
        EXPECT_EQ(v->quality, 90);
        EXPECT_EQ(v->slideshow_delay, 3);
        EXPECT_EQ(v->items_scale, 5);
        EXPECT_EQ(v->item_splitter, 5000);
        EXPECT_EQ(v->font_size, -16);
        EXPECT_EQ(v->features, 0u);
        EXPECT_EQ(v->auto_play, 1);
        EXPECT_TRUE(v->first);
        EXPECT_TRUE(v->confirm);
        EXPECT_FALSE(v->hidden);
        EXPECT_FALSE(v->use_d3d11va);
        EXPECT_FALSE(v->send_crash_dumps) << "crash reports leave the machine only when the user agrees";
        EXPECT_TRUE(v->email_desktop);
        EXPECT_EQ(v->email_max, 1024);
        EXPECT_TRUE(v->index_google_drive);
        EXPECT_TRUE(v->not_run_today);
        EXPECT_FALSE(v->animate);
        const auto t = v->texts_snapshot();
        EXPECT_EQ(t.out_name, "Results");
        EXPECT_EQ(t.available_version, test_support::current_version()) << "until a check answers";
        EXPECT_EQ(t.rename_template, "Item ###");
        EXPECT_EQ(t.rename_start, "1");
        // The picture folder is derived from HOME, so it lies in the temporary folder and not in
        // the real user's home.
        EXPECT_EQ(t.out_folder, m_home / "Pictures");
        EXPECT_EQ(t.import_dest_path, t.out_folder);
        EXPECT_EQ(t.import_src_path, "") << "no Downloads folder in this HOME";
        EXPECT_NE(t.copyright.find(" - All Rights Reserved"), std::string::npos);
        EXPECT_EQ(t.creator, platform::full_user_name());
        EXPECT_EQ(t.copyright.rfind("© " + t.creator + " ", 0), 0u);
        // Two of the eight slots are filled; the six not listed are value-initialised to empty
        // strings and are compared as well.
        EXPECT_EQ(t.favourite_titles, (std::array<std::string, 8>{"Last 7 days", "Top Rated"}));
        EXPECT_EQ(t.favourite_paths, (std::array<std::string, 8>{"created:7", "rating:5"}));
        for (const auto& account : t.cloud_accounts) {
            EXPECT_EQ(account.provider, "");
            EXPECT_EQ(account.key, "*00000000") << "CRC-32 of the empty token";
        }
    }
}

TEST_F(SettingsValues, EveryKindOfValueRoundTripsThroughTheFile)
{
    {
        te::settings s;
        s.volume = 250;
        // A negative number is chosen because values go through an unsigned 32-bit write, where
        // -21 would show up as 4294967275 if the sign were lost.
        s.font_size = -21;
        // Sets the highest and the lowest of the 64 bits, so a value cut to 32 bits or passed
        // through a narrower type loses one of them.
        s.features = 0x8000'0000'0000'0001u;
        s.hidden = true;
        s.confirm = false;
        s.index_music = false;
        // Changed while email_max is left alone, because the two share a name in the file and are
        // told apart by their group.
        s.convert_max = 640;
        s.section_modes.set_stored({{"@folders", "icons"}, {"@2024", "detail"}});
        s.change_texts([](te::settings::texts& t) {
            // Blanks, a comma and quotes are the characters a settings file is likely to split or
            // strip, so this text tests the escaping.
            t.tags = "a b, \"c\"";
            t.rename_template = "Trip ##";
            t.index_paths[3] = "/media/photos";
            t.favourite_titles[2] = "Mine";
            t.cloud_accounts[5].provider = "gp";
            t.cloud_accounts[5].name = "me@example.org";
            // The token travels through m_secrets and not through the file. The load below finds
            // it because both halves of the test use the same secret store.
            t.cloud_accounts[5].refresh_token = "token-5";
        });
        platform::registry store;
        // This puts the values into the store; the store's own save on the next line writes them
        // to disk. Both are checked, since either can fail alone.
        EXPECT_TRUE(s.save(store, m_secrets, today));
        EXPECT_TRUE(store.save());
    }
    const std::string text = move_to_fresh_home();
    // A negative number is written as the number, as a person editing the
    // file reads it, not as its unsigned bit pattern.
    EXPECT_NE(text.find("\nFontSize=-21\n"), std::string::npos) << text;
    platform::registry store;
    // Guards the checks below: if the moved file were not found, the load would quietly leave
    // defaults.
    ASSERT_FALSE(store.created());
    te::settings s;
    s.load(store, m_secrets, today);
    EXPECT_EQ(s.volume, 250);
    EXPECT_EQ(s.font_size, -21);
    EXPECT_EQ(s.features, 0x8000'0000'0000'0001u);
    EXPECT_TRUE(s.hidden);
    EXPECT_FALSE(s.confirm);
    EXPECT_FALSE(s.index_music);
    // Left unchanged above, so it shows that switching index_music off did not reach its
    // neighbour.
    EXPECT_TRUE(s.index_video);
    EXPECT_EQ(s.convert_max, 640);
    EXPECT_EQ(s.email_max, 1024) << "the same name in another group is another value";
    const auto t = s.texts_snapshot();
    EXPECT_EQ(t.tags, "a b, \"c\"");
    EXPECT_EQ(t.rename_template, "Trip ##");
    EXPECT_EQ(s.section_modes.stored(),
              (std::map<std::string, std::string>{{"@folders", "icons"}, {"@2024", "detail"}}));
    EXPECT_EQ(t.index_paths[3], "/media/photos");
    EXPECT_EQ(t.favourite_titles[0], "Last 7 days");
    EXPECT_EQ(t.favourite_titles[2], "Mine");
    EXPECT_EQ(t.cloud_accounts[5].name, "me@example.org");
    EXPECT_EQ(t.cloud_accounts[5].refresh_token, "token-5");
    // The key is not set anywhere in this test, so it must have been worked out from provider and
    // token during the load.
    EXPECT_EQ(t.cloud_accounts[5].key, te::cloud_account_key("gp", "token-5"));
    EXPECT_EQ(t.cloud_accounts[5].key.rfind("*gp", 0), 0u);
    // An asterisk and the two letters of the provider make 3, and the checksum adds 8 hexadecimal
    // digits, 11 in all. Leading zeros have to be kept for the length to hold.
    EXPECT_EQ(t.cloud_accounts[5].key.size(), 3u + 8u);
}

TEST_F(SettingsValues, ASwitchStoredAsTwoReadsTrueAndIsWrittenBackAsOne)
{
    {
        platform::registry store;
        // 2 is neither of the values a switch is written as, so it tells a test for non-zero from
        // a comparison with 1.
        ASSERT_TRUE(store.write_dword(nullptr, "Hidden", 2));
        ASSERT_TRUE(store.write_dword("Import", "Move", 2));
        ASSERT_TRUE(store.write_dword(nullptr, "Confirm", 0));
        EXPECT_TRUE(store.save());
    }
    move_to_fresh_home();
    te::settings s;
    {
        // The block ends the store before the file is moved, so the text read next includes what
        // was saved.
        platform::registry store;
        s.load(store, m_secrets, today);
        EXPECT_TRUE(s.hidden);
        EXPECT_TRUE(s.import_move);
        EXPECT_FALSE(s.confirm);
        (void)s.save(store, m_secrets, today);
    }
    move_to_fresh_home();
    platform::registry store;
    // Read as a raw number, since loading it as a switch would hide a 2 that had been kept.
    EXPECT_EQ(store.read_dword(nullptr, "Hidden"), 1u);
    EXPECT_EQ(store.read_dword("Import", "Move"), 1u);
}

TEST_F(SettingsValues, LastRunTodayMeansTheDailyCheckHasRun)
{
    struct run_case {
        // No value means that LastRun is missing from the file, as distinct from a stored 0.
        std::optional<std::uint32_t> last_run;
        bool not_run_today;
    };
    // The cases are the same day, the day before and no record. Only the first means that the
    // check has already run; a missing record counts as not run.
    for (const run_case c : {run_case{today, false}, run_case{today - 1, true}, run_case{std::nullopt, true}}) {
        // A new home for each case keeps a LastRun written or cached in the previous one from
        // being read here.
        test_support::temp_folder home;
        setenv("HOME", home.path().c_str(), 1);
        {
            platform::registry store;
            // An unrelated value makes sure that a settings file exists even in the case without
            // LastRun, so that case tests a missing value and not a missing file.
            ASSERT_TRUE(store.write_dword(nullptr, "Volume", 5));
            if (c.last_run) {
                ASSERT_TRUE(store.write_dword(nullptr, "LastRun", *c.last_run));
            }
        }
        platform::registry store;
        te::settings s;
        s.load(store, m_secrets, today);
        EXPECT_EQ(s.not_run_today, c.not_run_today) << (c.last_run ? *c.last_run : 0);
    }
}

TEST_F(SettingsValues, CredentialsGoToTheKeyringNeverToTheFile)
{
    {
        te::settings s;
        s.change_texts([](te::settings::texts& t) {
            // An account name is no credential. It is set to show later that ordinary values still
            // reach the file when the secrets beside them do not.
            t.email_google_name = "someone";
            t.email_google_password = "pass-word-1";
            t.facebook_token = "fb-token-2";
            t.cloud_accounts[0].provider = "od";
            t.cloud_accounts[0].refresh_token = "refresh-3";
            t.cloud_accounts[0].scope = "scope-4";
        });
        platform::registry store;
        EXPECT_TRUE(s.save(store, m_secrets, today));
    }
    // The file's whole text is searched for the secrets, so one written under an unexpected name
    // would be found too.
    const std::string text = move_to_fresh_home();
    for (const char* secret : {"pass-word-1", "fb-token-2", "refresh-3", "scope-4"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // Not even the group names may appear, since these two groups would have nothing but
    // credentials to hold.
    for (const char* group : {"Flickr", "Twitter"})
        EXPECT_EQ(text.find(group), std::string::npos) << group;
    EXPECT_NE(text.find("someone"), std::string::npos);
    // Keyring names are the group and the value's name joined by a slash, with the account's
    // number as part of the group.
    EXPECT_EQ(m_keyring["Email/GooglePassword"], "pass-word-1");
    EXPECT_EQ(m_keyring["Cloud-0/RefreshToken"], "refresh-3");
    // count is used because operator[] would insert the missing entry and so change the map under
    // test.
    EXPECT_EQ(m_keyring.count("Email/MicrosoftPassword"), 0u) << "empty secrets are not stored";

    // A fresh run reads them back from the keyring.
    platform::secret_store next_run{std::make_unique<test_support::map_keyring>(m_keyring)};
    platform::registry store;
    te::settings s;
    s.load(store, next_run, today);
    const auto t = s.texts_snapshot();
    EXPECT_EQ(t.email_google_password, "pass-word-1");
    EXPECT_EQ(t.facebook_token, "fb-token-2");
    EXPECT_EQ(t.cloud_accounts[0].scope, "scope-4");
    // Worked out again from the token that came back from the keyring, as the token is not in the
    // file.
    EXPECT_EQ(t.cloud_accounts[0].key, te::cloud_account_key("od", "refresh-3"));
}

// Credentials an older version or a hand edit left in the settings file:
// with a keyring they move into it (one it holds already wins) and leave
// the file at once; without one they serve this run only and stay in the
// file, listed for the notice the user sees, until the save at the close.
TEST_F(SettingsValues, CredentialsLeftInTheFileMoveOutOfIt)
{
    // Writes four credentials and two ordinary values, Provider and GoogleName. The store ends
    // with the lambda, so the file is complete when the caller moves it.
    const auto write_old_file = [] {
        platform::registry store;
        ASSERT_TRUE(store.write_string("old-pass", "Email", "GooglePassword"));
        ASSERT_TRUE(store.write_string("file-copy", "Email", "MicrosoftPassword"));
        ASSERT_TRUE(store.write_string("gp", "Cloud-2", "Provider"));
        ASSERT_TRUE(store.write_string("old-token", "Cloud-2", "RefreshToken"));
        ASSERT_TRUE(store.write_string("flickr-token", "Flickr", "Token"));
        ASSERT_TRUE(store.write_string("someone", "Email", "GoogleName"));
    };
    const char* const old_secrets[] = {"old-pass", "file-copy", "old-token", "flickr-token"};
    struct keyring_case {
        const char* name;
        // True when the backend is a working keyring, false when it is the null one. It selects
        // the expected results throughout the loop.
        bool answers;
    };
    for (const keyring_case c : {keyring_case{"WithAKeyring", true}, keyring_case{"WithoutAKeyring", false}}) {
        SCOPED_TRACE(c.name);
        test_support::temp_folder home;
        setenv("HOME", home.path().c_str(), 1);
        write_old_file();
        move_to_fresh_home();  // read afresh, as the next run would
        // Already holds one of the four secrets with a different text, so the test can see which
        // copy wins.
        std::map<std::string, std::string> keyring{{"Email/MicrosoftPassword", "keyring-copy"}};
        // The first branch is spelled as a pointer to the interface because the two backends'
        // pointer types do not convert to each other, and the conditional needs one common type.
        platform::secret_store secrets{c.answers ? std::unique_ptr<platform::secret_backend_i>(
                                                       std::make_unique<test_support::map_keyring>(keyring))
                                                 : std::make_unique<platform::null_secret_backend>()};
        te::settings s;
        {
            platform::registry store;
            // Runs before the load, so the load finds the credentials in the secret store whether
            // or not a keyring took them.
            const platform::result<te::file_secrets_moved> moved = te::move_file_secrets(store, secrets);
            ASSERT_TRUE(moved.ok()) << moved.text();
            // Counts what was found in the file, not what was moved, so it is 4 in both cases,
            // including the password for which the keyring's copy wins.
            EXPECT_EQ(moved->found, 4);
            const std::vector<std::string> not_kept = {"Email/GooglePassword", "Email/MicrosoftPassword",
                                                       "Cloud-2/RefreshToken", "Flickr/Token"};
            // The order of the names matters in this comparison. With a keyring the list is empty,
            // even though one file copy was passed over.
            EXPECT_EQ(moved->this_run_only, c.answers ? std::vector<std::string>{} : not_kept);
            s.load(store, secrets, today);
        }
        const auto t = s.texts_snapshot();
        EXPECT_EQ(t.email_google_password, "old-pass") << "this run signs in with it";
        EXPECT_EQ(t.cloud_accounts[2].refresh_token, "old-token");
        EXPECT_EQ(t.cloud_accounts[2].key, te::cloud_account_key("gp", "old-token"));
        EXPECT_EQ(t.email_microsoft_password, c.answers ? "keyring-copy" : "file-copy");
        if (c.answers) {
            EXPECT_EQ(keyring["Email/GooglePassword"], "old-pass");
            EXPECT_EQ(keyring["Cloud-2/RefreshToken"], "old-token");
            EXPECT_EQ(keyring["Flickr/Token"], "flickr-token");
            EXPECT_EQ(keyring["Email/MicrosoftPassword"], "keyring-copy");
        }
        // Read in place without another move. With a keyring the credentials must be gone by now,
        // although the test has made no save of its own.
        std::string text = test_support::read_file(file());
        if (!c.answers) {
            for (const char* secret : old_secrets)
                EXPECT_NE(text.find(secret), std::string::npos) << secret << " left before the user was told";
            platform::registry store;
            // The save reports that no keyring answered and still takes the credentials out of the
            // store. The error is therefore no sign that the file was left alone.
            EXPECT_EQ(s.save(store, secrets, today).error().error, ENOKEY);
            // Writes the cleaned store to disk, after which the text has to be read again for the
            // checks below.
            ASSERT_TRUE(store.save().ok());
            text = test_support::read_file(file());
        }
        for (const char* secret : old_secrets)
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " is still in the file:\n" << text;
        EXPECT_NE(text.find("someone"), std::string::npos) << "the other values stay";
    }
}

// A save never leaves a credential in the file, wherever it came from.
TEST_F(SettingsValues, ASaveRemovesCredentialsFromTheFile)
{
    // Its credentials are all empty, so the save has to remove entries for which the program holds
    // no value itself.
    te::settings s;
    {
        platform::registry store;
        ASSERT_TRUE(store.write_string("typed-in", "Email", "GooglePassword"));  // as by a hand edit
        ASSERT_TRUE(store.write_string("tw-secret", "Twitter", "TokenSecret"));
        // No move is made beforehand, so whatever clears the two entries must be part of the save.
        EXPECT_TRUE(s.save(store, m_secrets, today));
    }
    const std::string text = move_to_fresh_home();
    EXPECT_EQ(text.find("typed-in"), std::string::npos) << text;
    EXPECT_EQ(text.find("tw-secret"), std::string::npos) << text;
}

TEST_F(SettingsValues, WithoutAKeyringSecretsStayForTheRunAndTheCallerIsTold)
{
    platform::secret_store no_keyring{std::make_unique<platform::null_secret_backend>()};
    te::settings s;
    s.change_texts([](te::settings::texts& t) { t.email_microsoft_password = "only-now"; });
    // Also shows that the missing keyring is no fault of the file: the save of the values reports
    // ENOKEY, while the store's own save below succeeds.
    platform::registry store;
    const platform::result<void> saved = s.save(store, no_keyring, today);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().error, ENOKEY);
    EXPECT_EQ(saved.text(), "No keyring answered: the passwords and sign-ins of this run were not stored.");
    EXPECT_TRUE(store.save());
    EXPECT_EQ(test_support::read_file(file()).find("only-now"), std::string::npos);
    // The null backend keeps nothing, so this value comes from the secret store itself, which
    // holds it for the run.
    EXPECT_EQ(no_keyring.read("Email/MicrosoftPassword"), "only-now");
}

TEST_F(SettingsValues, ValuesTheSettingsFileCannotTakeGiveTheCause)
{
    const struct {
        const char* name;
        // Selects which of the two secret stores the save gets. Without a keyring two causes meet
        // in one result, and the message has to carry both.
        bool keyring;
        const char* after;  // what follows the first write's cause, also the secrets' cause when they were lost
    } cases[] = {
        {"WithAKeyring", true, " writes failed, the file keeps the values it had."},
        {"WithoutAKeyring", false,
         " writes failed, the file keeps the values it had. No keyring answered: the passwords and sign-ins of this "
         "run were not stored."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::temp_folder home;
        setenv("HOME", home.path().c_str(), 1);
        // A plain file takes the name of the folder, so the settings file cannot be created inside
        // it. Unlike a folder without write permission, this stops root as well.
        home.write(".config/Tessavorin", "a file where the settings folder should be");
        platform::secret_store keyring{std::make_unique<test_support::map_keyring>(m_keyring)};
        platform::secret_store no_keyring{std::make_unique<platform::null_secret_backend>()};
        te::settings s;
        s.change_texts([](te::settings::texts& t) { t.email_google_password = "pass-word-1"; });
        platform::registry store;
        const platform::result<void> saved = s.save(store, c.keyring ? keyring : no_keyring, today);
        ASSERT_FALSE(saved);
        // The failed write decides the error code in both cases. The missing keyring, which alone
        // would give ENOKEY, is added only to the text.
        EXPECT_EQ(saved.error().error, EACCES);
        const std::string text = saved.text();
        // The named setting is the first one whose write failed, so this check depends on the
        // order in which the save writes its values.
        EXPECT_EQ(text.rfind("A setting could not be written (IsTester: Permission denied); ", 0), 0u) << text;
        // Start and end are compared separately because the number of failed writes stands between
        // them, and it would change with each setting added.
        EXPECT_TRUE(text.ends_with(c.after)) << text;
    }
}

TEST(SettingsFeatures, BitsRecordedFromSeveralThreadsWhileAnotherTakesThemAreNeverLost)
{
    // In each trial eight writers record their own eight bits once each
    // while a reader keeps taking and clearing the word; every bit must
    // reach the reader or still be in the word at the end. A take that
    // reads and clears in two steps drops the bits recorded between them.
    constexpr int writers = 8;
    // A lost bit depends on how the threads happen to interleave, so one trial proves little and
    // the run is repeated with fresh settings.
    for (int trial = 0; trial < 200; ++trial) {
        te::settings values;
        std::atomic<int> done{0};
        // Needs no atomic: the reader thread alone changes it until it is joined, and only then
        // does the test's own thread use it.
        std::uint64_t seen = 0;
        std::thread reader([&] {
            while (done.load() < writers)
                seen |= values.take_features();
        });
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w)
            threads.emplace_back([&values, &done, w] {
                // Writer w owns bits 8w to 8w+7, so writer 0 has 0 to 7 and writer 7 has 56 to 63.
                // No bit has two writers, so a lost one cannot be covered up by another thread.
                for (int bit = 0; bit < 8; ++bit)
                    values.record_features(std::uint64_t{1} << (w * 8 + bit));
                // Counted after the writer's last bit, so once the count reaches 8 no further bit
                // can arrive.
                done.fetch_add(1);
            });
        for (std::thread& t : threads)
            t.join();
        reader.join();
        // The reader may stop after its last take while bits recorded just after it are still in
        // the word, so one more take is needed once all threads have ended.
        seen |= values.take_features();
        ASSERT_EQ(seen, ~std::uint64_t{0}) << "trial " << trial;
        EXPECT_EQ(values.features.load(), 0u);
    }
}

}  // namespace
