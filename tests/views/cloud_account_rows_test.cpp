// tests/views/cloud_account_rows_test.cpp: the cloud account rows of the
// settings page with a fake provider: the connection check answers on a
// worker but reaches its row only on the user-interface thread, the add
// dialog signs in and fills the slot, the remove dialog empties it, and a
// sign-in without a refresh token leaves the slot as it was.
#include "views/cloud_account_rows.h"

#include "settings_fixtures.h"
#include "support/dialog_watch.h"
#include "ui/composite_inputs.h"
#include "ui/control_host.h"
#include "ui/tool_button.h"
#include "render/icon_numbers.h"
#include "web/cloud_account.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace cloud_rows_test {

struct rows_rig {
    settings_test::fake_services services;
    ui::control_host page;
    te::cloud_account_rows rows{services};
    ui::control_list made;

    void make()
    {
        made = rows.make_rows(page);
        page.set_controls(made);
    }
    int icon(std::size_t slot) { return rows.row(slot)->button()->image(); }
};

te::cloud_account_slot signed_in_slot(const char* name, const char* token)
{
    return {te::cloud_account_key("gp", token), name, "gp", token, "scope", "2026-12-01"};
}

TEST(CloudAccountRows, ProposedNamesCountFromOne)
{
    EXPECT_EQ(te::proposed_account_name(0), "Cloud account 1");
    EXPECT_EQ(te::proposed_account_name(7), "Cloud account 8");
}

TEST(CloudAccountRows, ACheckResultReachesItsRowOnlyOnTheInterfaceThread)
{
    rows_rig rig;
    rig.services.slots[1] = signed_in_slot("Family", "token-a");
    rig.services.slots[4] = signed_in_slot("Work", "token-b");
    rig.services.provider.answers = false;  // the service no longer answers
    rig.make();
    rig.services.join_workers();
    EXPECT_EQ(rig.services.provider.checks, 2) << "only slots that name a provider are checked";
    EXPECT_FALSE(rig.rows.row(1)->tested) << "the worker wrote nothing into the row";

    EXPECT_EQ(rig.services.drain_ui(), 2);
    for (std::size_t slot : {1, 4}) {
        EXPECT_TRUE(rig.rows.row(slot)->tested);
        EXPECT_FALSE(rig.rows.row(slot)->test_passed);
        EXPECT_EQ(rig.icon(slot), te::icon::remove) << "a failing account stays in its slot";
    }
    EXPECT_EQ(rig.services.slots[1].name, "Family");
    EXPECT_FALSE(rig.rows.row(0)->tested);
    EXPECT_EQ(rig.icon(0), te::icon::add);
}

TEST(CloudAccountRows, AResultForARowThatIsGoneIsDropped)
{
    settings_test::fake_services services;
    services.slots[0] = signed_in_slot("Family", "token-a");
    {
        ui::control_host page;
        te::cloud_account_rows rows(services);
        page.set_controls(rows.make_rows(page));
        services.join_workers();
    }  // the page and its rows are gone before the answer is applied
    EXPECT_EQ(services.drain_ui(), 1);
}

// Clicks the push button captioned `caption` in each pop-up that has one,
// after typing `name` into its line edit when given.
class dialog_clicker {
public:
    dialog_clicker(QString caption, QString name = {})
        : m_watch([caption, name](QWidget* dialog) {
              QTimer::singleShot(0, dialog, [dialog, caption, name] {
                  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                      if (button->text() != caption)
                          continue;
                      if (!name.isEmpty())
                          if (auto* edit = dialog->findChild<QLineEdit*>())
                              edit->setText(name);
                      button->click();
                      return;
                  }
              });
          })
    {
    }

private:
    test_support::on_dialog_shown m_watch;
};

TEST(CloudAccountRows, TheAddDialogSignsInAndTheRemoveDialogEmptiesTheSlot)
{
    rows_rig rig;
    rig.make();
    {
        dialog_clicker ok(QStringLiteral("&OK"), QStringLiteral("Holiday"));
        rig.rows.account_dialog(2);
    }
    const te::cloud_account_slot& added = rig.services.slots[2];
    EXPECT_EQ(added.name, "Holiday");
    EXPECT_EQ(added.provider, "gp");
    EXPECT_EQ(added.refresh_token, "refresh-1");
    EXPECT_EQ(added.scope, "photos.readonly");
    EXPECT_EQ(added.key, te::cloud_account_key("gp", "refresh-1"));
    EXPECT_TRUE(added.last_update.empty());
    EXPECT_EQ(rig.icon(2), te::icon::remove);
    EXPECT_TRUE(rig.rows.row(2)->tested && rig.rows.row(2)->test_passed);
    EXPECT_EQ(rig.services.accounts.find(added.key).refresh_token, "refresh-1") << "the run's table holds it";

    {
        dialog_clicker cancel(QStringLiteral("&Cancel"));
        rig.rows.account_dialog(2);
    }
    EXPECT_EQ(rig.services.slots[2].refresh_token, "refresh-1") << "Cancel keeps the account";
    {
        dialog_clicker remove(QStringLiteral("&Remove"));
        rig.rows.account_dialog(2);
    }
    const te::cloud_account_slot& removed = rig.services.slots[2];
    EXPECT_TRUE(removed.key.empty() && removed.name.empty() && removed.provider.empty() &&
                removed.refresh_token.empty() && removed.scope.empty() && removed.last_update.empty());
    EXPECT_EQ(rig.icon(2), te::icon::add);
}

TEST(CloudAccountRows, ASignInWithoutARefreshTokenLeavesTheSlotEmpty)
{
    rows_rig rig;
    rig.make();
    rig.services.provider.token.clear();
    EXPECT_FALSE(rig.rows.add_account(5, "Holiday"));
    EXPECT_TRUE(rig.services.slots[5].name.empty());
    EXPECT_EQ(rig.icon(5), te::icon::add);
}

// Answers each dialog shown: clicks the first button (radio buttons too)
// whose caption is in `captions`, in their order, and records every
// dialog's captions.
class dialog_script {
public:
    explicit dialog_script(std::vector<QString> captions)
        : m_watch([this, captions](QWidget* dialog) {
              QTimer::singleShot(0, dialog, [this, dialog, captions] {
                  std::vector<std::string> texts;
                  for (QPushButton* button : dialog->findChildren<QPushButton*>())
                      texts.push_back(button->text().toStdString());
                  shown.push_back(texts);
                  for (const QString& caption : captions)
                      for (QPushButton* button : dialog->findChildren<QPushButton*>())
                          if (button->text() == caption && dialog->isVisible())
                              button->click();
              });
          })
    {
    }

    std::vector<std::vector<std::string>> shown;

private:
    test_support::on_dialog_shown m_watch;
};

// What a run without a keyring leaves after a restart: the name and the
// provider, no refresh token.
te::cloud_account_slot unkept_slot(const char* name)
{
    return {te::cloud_account_key("gp", ""), name, "gp", "", "", "2026-12-01"};
}

// An account whose sign-in was not kept stays an account: its row offers
// the bin, not the plus, and its dialog signs it in again or removes it
// (it once opened "Add cloud account", so the account could neither be
// used nor removed).
TEST(CloudAccountRows, AnAccountWhoseSignInWasNotKeptIsSignedInAgainOrRemoved)
{
    const struct {
        const char* name;
        std::vector<QString> clicks;
        bool kept;  // the slot still holds the account
        std::string token;
    } cases[] = {
        {"signed in again", {QStringLiteral("&OK")}, true, "refresh-1"},
        {"removed", {QStringLiteral("Remove from indexing"), QStringLiteral("&OK")}, false, ""},
        {"cancelled", {QStringLiteral("&Cancel")}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rows_rig rig;
        rig.services.slots[3] = unkept_slot("Holiday");
        rig.make();
        EXPECT_EQ(rig.icon(3), te::icon::remove);
        EXPECT_TRUE(rig.rows.row(3)->tested && !rig.rows.row(3)->test_passed) << "shown as not connected";
        rig.services.join_workers();
        EXPECT_EQ(rig.services.provider.checks, 0) << "nothing to ask the service with";
        {
            dialog_script answers(c.clicks);
            rig.rows.account_dialog(3);
            ASSERT_FALSE(answers.shown.empty());
            EXPECT_EQ(answers.shown[0].size(), 4u) << "two choices, OK and Cancel";
        }
        const te::cloud_account_slot& slot = rig.services.slots[3];
        EXPECT_EQ(slot.name, c.kept ? "Holiday" : "");
        EXPECT_EQ(slot.refresh_token, c.token);
        EXPECT_EQ(rig.icon(3), c.kept ? te::icon::remove : te::icon::add);
    }
}

// Without a keyring the user hears once, at the sign-in, that it will not
// be kept (it was said only in the log, at the end of the run).
TEST(CloudAccountRows, ASignInThatWillNotBeKeptIsToldOnce)
{
    for (const bool keyring : {true, false}) {
        SCOPED_TRACE(keyring ? "keyring" : "no keyring");
        rows_rig rig;
        rig.services.keyring_answers = keyring;
        rig.make();
        dialog_script answers({QStringLiteral("&OK"), QStringLiteral("&Close")});
        rig.rows.account_dialog(2);
        EXPECT_EQ(rig.services.slots[2].refresh_token, "refresh-1");
        const auto told = std::count(answers.shown.begin(), answers.shown.end(), std::vector<std::string>{"&Close"});
        EXPECT_EQ(told, keyring ? 0 : 1);
    }
}

// The sign-in's wait ("Connecting to the internet...") ends like every
// other dialog: Escape (as the close box and the window manager's close)
// cancels the sign-in, whose listener would otherwise wait for a browser
// until its time runs out.
TEST(CloudAccountRows, ClosingTheSignInsWaitCancelsTheSignIn)
{
    rows_rig rig;
    rig.services.modal_loop = true;
    rig.services.provider.listens = true;
    rig.services.sign_in.http_port = 0;
    rig.services.sign_in.sign_in_ms = 60'000;  // a wait that is not ended fails the test then
    rig.make();
    std::vector<std::string> shown;  // each dialog's buttons
    const test_support::on_dialog_shown escape([&](QWidget* dialog) {
        QTimer::singleShot(0, dialog, [&shown, dialog] {
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                shown.push_back(button->text().toStdString());
            if (!shown.empty() && shown.back() == "&Close") {
                dialog->findChild<QPushButton*>()->click();  // a message box: let the test end
                return;
            }
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(dialog, &key);
        });
    });
    EXPECT_FALSE(rig.rows.add_account(3, "Holiday"));
    EXPECT_EQ(shown, std::vector<std::string>{"&Cancel"}) << "only the wait was shown, no failure";
    EXPECT_TRUE(rig.rows.last_failure().empty()) << rig.rows.last_failure();
    EXPECT_TRUE(rig.services.slots[3].name.empty());
}

}  // namespace cloud_rows_test
