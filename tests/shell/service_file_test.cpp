// Tests that the service configuration, which names the trusted
// certificates, the product site and whose updates run, is read only when
// no other user could have changed it: every reader of it gets nothing from
// a file or folder that others may write, and the refusal says why.
#include "shell/service_file.h"

#include "platform/registry.h"
#include "shell/cloud_providers.h"
#include "shell/product_site.h"
#include "shell/service_identifiers.h"
#include "shell/update_service.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// Builds a private configuration in a temporary home and checks what its readers return as modes,
// owners and links change. The fixture leaves the file at 0600 and its two folders at 0700, so a
// test starts from an accepted state and loosens one thing at a time. The refusal text and the
// values the readers hand out are checked side by side, because a reader gives no error of its
// own: it falls back to its built-in values. The last test replaces the settings folder with a
// link and needs root to do so.
class ServiceFile : public testing::Test {
protected:
    // Modes are set explicitly after the writes because those of new files and folders depend on
    // the umask. With a umask of 002 a folder made with 0777 ends up as 0775, which is the very
    // mode the AFolderAbove row expects to be refused.
    ServiceFile()
    {
        env.set("HOME", home.path().c_str());
        certificate = home.write("publisher.pem", "-----BEGIN CERTIFICATE-----\n");
        // The signer, roots file and sign-in host differ from the values expected after a refusal,
        // so a reader that ignored the file could not pass the first test.
        conf = home.write("config/Tessavorin/services.conf",
                          "product_site = https://updates.example.org\n"
                          "update_certificate = " + certificate + "\n"
                          "expected_setup_signer = Someone Else\n"
                          "ca_file = /etc/their-roots.pem\n"
                          "google_auth_host = accounts.example.org\n");
        ::chmod(conf.c_str(), 0600);
        ::chmod((home / "config").c_str(), 0700);
        ::chmod((home / "config/Tessavorin").c_str(), 0700);
    }

    test_support::temp_folder home;
    test_support::scoped_env env;
    std::string certificate;
    std::string conf;
};

TEST_F(ServiceFile, IsReadWhenOnlyItsUserMayChangeIt)
{
    const te::service_file file(conf);
    EXPECT_EQ(file.refusal(), "");
    EXPECT_EQ(file.text("expected_setup_signer"), "Someone Else");
    EXPECT_EQ(file.text("missing", "fallback"), "fallback");
    EXPECT_EQ(te::read_product_site(conf).address, "https://updates.example.org");
    const te::update_config update = te::read_update_config(conf, home.path());
    EXPECT_EQ(update.trust.expected_signer, "Someone Else");
    // The file written for this holds just a header line, so the check is that something was taken
    // from it, not that it parses.
    EXPECT_FALSE(update.trust.publisher_certificate.empty());
    EXPECT_EQ(te::read_service_identifiers(conf).ca_file, "/etc/their-roots.pem");
    EXPECT_EQ(te::read_cloud_service_config(conf).google_auth_host, "accounts.example.org");
}

TEST_F(ServiceFile, EveryReaderRefusesAFileOthersCouldHaveWritten)
{
    struct opening {
        const char* name;
        std::string path;  // made writable by others
        mode_t mode;
        // The mode put back at the end of the row, so that the next row has a single opening and
        // its refusal can name only that one.
        mode_t back;
    } const openings[] = {
        {"TheFileItself", conf, 0666, 0600},
        {"ItsGroup", conf, 0620, 0600},
        {"ItsFolder", home / "config/Tessavorin", 0777, 0700},
        {"AFolderAbove", home / "config", 0775, 0700},
    };
    for (const opening& o : openings) {
        SCOPED_TRACE(o.name);
        ASSERT_EQ(::chmod(o.path.c_str(), o.mode), 0);
        // Built anew after the chmod in each row, so the refusal reflects the mode just set.
        const te::service_file file(conf);
        EXPECT_NE(file.refusal().find(o.path), std::string::npos) << file.refusal();
        // A key that is in the file gives the caller's fallback, just as a missing key does.
        EXPECT_EQ(file.text("expected_setup_signer", "fallback"), "fallback");
        EXPECT_EQ(te::read_product_site(conf).address, te::product_site{}.address) << "the built-in site";
        const te::update_config update = te::read_update_config(conf, home.path());
        EXPECT_EQ(update.trust.expected_signer, "Tessavorin") << "the built-in signer, as without the file";
        EXPECT_TRUE(update.trust.publisher_certificate.empty()) << "no update can be trusted";
        EXPECT_EQ(te::read_service_identifiers(conf).ca_file, "") << "only the system's roots";
        EXPECT_EQ(te::read_cloud_service_config(conf).google_auth_host, "accounts.google.com");
        ASSERT_EQ(::chmod(o.path.c_str(), o.back), 0);
    }
}

// The settings folder "config/Tessavorin" a link to a folder elsewhere: a
// private services.conf of the user's in it is read only when every folder
// of its real path is only the user's (or root's) to change; and the
// settings file is never written into another user's folder.
TEST_F(ServiceFile, IsRefusedWhenALinkOnTheWayLeadsIntoAFolderOthersMayChange)
{
    // Giving a folder to another uid takes root. It also makes 0 the test's own uid, which the
    // owner column relies on.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    struct destination {
        const char* name;
        uid_t owner;
        mode_t mode;
        const char* refusal;  // a part of the reason; null: read
    } const destinations[] = {
        {"AnotherUsersFolderWritableByAll", 65534, 0777, "belongs to user 65534"},
        {"MyFolderWritableByAll", 0, 0777, "may be written by other users (mode 0777)"},
        {"MyPrivateFolder", 0, 0700, nullptr},
    };
    for (const destination& d : destinations) {
        SCOPED_TRACE(d.name);
        test_support::temp_folder elsewhere;
        const std::string planted = elsewhere / "planted";
        // The file itself is the test user's own and 0600 in each row, so only the folder around
        // it can cause a refusal.
        const std::string planted_conf =
            elsewhere.write("planted/services.conf", "expected_setup_signer = Planted Signer\n");
        ASSERT_EQ(::chmod(planted_conf.c_str(), 0600), 0);
        ASSERT_EQ(::chown(planted.c_str(), d.owner, d.owner), 0);
        ASSERT_EQ(::chmod(planted.c_str(), d.mode), 0);
        const std::string folder = home / "config/Tessavorin";
        // A link cannot be created over an existing name. In later rows the name is the previous
        // row's link, and remove_all deletes the link itself without following it.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory_symlink(planted, folder);

        // The path keeps its spelling through config/Tessavorin but now resolves to
        // planted/services.conf.
        const te::service_file file(conf);
        EXPECT_EQ(te::read_update_config(conf, home.path()).trust.expected_signer,
                  d.refusal ? "Tessavorin" : "Planted Signer");
        if (!d.refusal) {
            EXPECT_EQ(file.refusal(), "");
            continue;
        }
        // The reason has to name the real folder behind the link, since that is the one whose
        // owner or mode must change.
        EXPECT_NE(file.refusal().find(planted), std::string::npos) << file.refusal();
        EXPECT_NE(file.refusal().find(d.refusal), std::string::npos) << file.refusal();
        if (d.owner != 65534)
            continue;
        {
            // The store goes out of scope before the check below, so a write made on its
            // destruction would be noticed too. Both results are dropped because the test judges
            // by whether the file appeared.
            platform::registry settings(folder + "/Tessavorin.conf");
            (void)settings.write_string("value", nullptr, "Address");
            (void)settings.save();
        }
        EXPECT_FALSE(std::filesystem::exists(planted + "/Tessavorin.conf")) << "the settings stay out of it";
    }
}

}  // namespace
