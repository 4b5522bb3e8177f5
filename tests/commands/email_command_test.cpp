// The e-mail command: its selection check and its two dialog steps, driven
// by a scripted modal loop, and the send settings it reads.
#include "commands/email_command.h"
#include "commands/command.h"
#include "file_commands_fixture.h"
#include "shell/service_identifiers.h"
#include "shell/settings_values.h"
#include "support/jpeg_bytes.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace email_command_test {

using file_commands_test::listed_file_item;
using file_commands_test::listed_folder_item;
using file_commands_test::scripted_loop;
using file_commands_test::show_and_select;
using test_support::temp_folder;

TEST(EmailCommand, AFolderInTheSelectionIsRefusedBeforeStepOne)
{
    temp_folder folder;
    browsing_test::browsing world;
    folder.write("album/x.jpg", "x");
    const auto photo = listed_file_item(folder.write("a.jpg", test_support::jpeg_bytes(8, 8)));
    // Both entries are selected, the folder and the photo: a photo that could be sent does not
    // make up for the folder beside it.
    show_and_select(world, {listed_folder_item(folder / "album")}, {photo}, {0, 1});
    scripted_loop loop([](ui::messge_popup&) { return 0; });
    {
        const ui::modal_loop_scope installed(world.context, loop);
        te::make_email_command()->invoke(world.state);
    }
    // The single pop-up is the refusal. It has the same title as the steps, so the text "send
    // using:" is what tells step one apart from it.
    ASSERT_EQ(loop.shown.size(), 1u);
    EXPECT_EQ(loop.shown[0].rfind("Email|", 0), 0u) << loop.shown[0];
    EXPECT_EQ(loop.shown[0].find("send using:"), std::string::npos) << "no step one";
    // The constant is widened to 64 bits before the shift, since the flag is bit 39 and shifting a
    // 32-bit value by 32 is undefined.
    EXPECT_EQ(world.state.options().features.load() & (std::uint64_t{0x80} << 32), 0u);
}

TEST(EmailCommand, CancelInStepTwoSendsNothingAndKeepsWhatWasTyped)
{
    temp_folder folder;
    browsing_test::browsing world;
    const auto photo = listed_file_item(folder.write("a.jpg", test_support::jpeg_bytes(8, 8)));
    show_and_select(world, {}, {photo}, {0});
    te::settings& options = world.state.options();
    // Choosing the account way instead of the desktop one gives the second step its message
    // fields, which this test types into.
    options.email_desktop = false;
    options.email_google = true;
    // Counted before the command runs, so that work queued while the photo was being listed is not
    // taken for a mail.
    const std::size_t posted = world.async.workers.size();
    int step = 0;
    scripted_loop loop([&](ui::messge_popup& popup) {
        // OK on the first step leads to the second; the loop is called once for each pop-up.
        if (++step == 1)
            return ui::id_ok;
        // Every line edit gets the same text, so the test need not know which one holds the
        // subject.
        for (QLineEdit* edit : popup.findChildren<QLineEdit*>())
            edit->setText("Holiday");
        return ui::id_cancel;
    });
    {
        const ui::modal_loop_scope installed(world.context, loop);
        te::make_email_command()->invoke(world.state);
    }
    ASSERT_EQ(loop.shown.size(), 2u) << "the two steps and no run";
    EXPECT_NE(loop.shown[0].find("send using:"), std::string::npos) << loop.shown[0];
    EXPECT_NE(loop.shown[1].find("Message:"), std::string::npos) << loop.shown[1];
    // Cancel drops the mail but not the typing: the subject is already in the settings for the
    // next time.
    EXPECT_EQ(options.texts_snapshot().email_subject, "Holiday");
    EXPECT_EQ(options.features.load() & (std::uint64_t{0x80} << 32), 0u)
        << "the feature bit is set only when the second step is confirmed";
    EXPECT_EQ(world.async.workers.size(), posted) << "nothing was posted";
}

TEST(EmailCommand, TheDesktopWayShowsNoAccountFields)
{
    temp_folder folder;
    browsing_test::browsing world;
    const auto photo = listed_file_item(folder.write("a.jpg", test_support::jpeg_bytes(8, 8)));
    show_and_select(world, {}, {photo}, {0});
    // The settings are left as the fixture makes them, and with those the command takes the
    // desktop way.
    int step = 0;
    scripted_loop loop([&](ui::messge_popup&) { return ++step == 1 ? ui::id_ok : ui::id_cancel; });
    {
        const ui::modal_loop_scope installed(world.context, loop);
        te::make_email_command()->invoke(world.state);
    }
    ASSERT_EQ(loop.shown.size(), 2u);
    // The desktop way still has a second step, but one that only announces the mail; it must not
    // show the "Message:" field of the account way.
    EXPECT_EQ(loop.shown[1].find("Message:"), std::string::npos) << loop.shown[1];
    EXPECT_NE(loop.shown[1].find("will be sent using email."), std::string::npos) << loop.shown[1];
}

TEST(EmailSettings, TheServerOfTheConfigurationChoosesPortAndSecurity)
{
    const struct {
        const char* configured;
        const char* host;
        int port;
        // Only 587 in this table selects STARTTLS; without a usable port the result is 465 with
        // TLS. In "smtp.example.org:x" the part after the colon is no number, so the whole text
        // stays the host. An empty setting gives an empty host, still with 465 and TLS.
        te::smtp_security security;
    } cases[] = {
        {"smtp.example.org", "smtp.example.org", 465, te::smtp_security::tls},
        {"smtp.example.org:465", "smtp.example.org", 465, te::smtp_security::tls},
        {"smtp.example.org:587", "smtp.example.org", 587, te::smtp_security::starttls},
        {"smtp.example.org:x", "smtp.example.org:x", 465, te::smtp_security::tls},
        {"", "", 465, te::smtp_security::tls},
    };
    te::settings options;
    options.email_google = true;
    options.change_texts([](te::settings::texts& t) {
        t.email_google_name = "me@example.org";
        t.email_google_password = "secret";
        t.email_to = "you@example.org";
    });
    for (const auto& c : cases) {
        // Made anew for each case while `options` is shared, so a difference in host, port or
        // security can come only from the configured text.
        te::service_identifiers services;
        services.smtp_host = c.configured;
        const te::email_settings account = te::email_settings_of(options, services);
        EXPECT_EQ(account.smtp_host, c.host) << c.configured;
        EXPECT_EQ(account.smtp_port, c.port) << c.configured;
        EXPECT_EQ(account.security, c.security) << c.configured;
        // The account's own values come from the settings and must be the same for each server,
        // even when none is configured.
        EXPECT_TRUE(account.google);
        EXPECT_EQ(account.login, "me@example.org");
        EXPECT_EQ(account.password, "secret");
        EXPECT_EQ(account.to, "you@example.org");
    }
}

}  // namespace email_command_test
