// views/cloud_account_rows.cpp: the cloud account rows, their connection
// checks and the add and remove dialogs.
#include "views/cloud_account_rows.h"

#include "platform/event.h"
#include "ui/choices.h"
#include "ui/composite_inputs.h"
#include "ui/control_factories.h"
#include "ui/control_host.h"
#include "ui/dialog_buttons.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/text_entries.h"
#include "ui/title.h"
#include "views/settings_page.h"
#include "web/cloud_provider.h"
#include "web/oauth_sign_in.h"

#include <QSocketNotifier>

#include <atomic>
#include <utility>

namespace te {
namespace {

// The provider every account added here signs in at.
constexpr char added_provider[] = "gp";

// What the sign-in worker hands back; written before `done` is set.
struct sign_in_handoff {
    // Manual reset keeps the signal up after the modal wait has seen it, so the `try_wait` that
    // follows in `add_account` still finds it.
    platform::event done{platform::reset_mode::manual};
    cloud_account_state state;
};

}  // namespace

std::string proposed_account_name(std::size_t slot)
{
    return "Cloud account " + std::to_string(slot + 1);
}

cloud_account_rows::cloud_account_rows(settings_page_services_i& services) : m_services(services) {}

ui::control_list cloud_account_rows::make_rows(ui::control_host& page)
{
    ui::control_list rows;
    for (std::size_t slot = 0; slot < m_rows.size(); ++slot) {
        // The closure holds no copy of the account: it looks the slot up whenever it is called, so
        // a refresh after `set_cloud_slot` shows the new content. An empty provider is what marks
        // a slot as free.
        auto read = [&services = m_services, slot] {
            const cloud_account_slot account = services.cloud_slot(slot);
            return ui::cloud_account_state{account.name, !account.provider.empty()};
        };
        // The button's closure holds a plain `this`, so this object must outlive the rows it made.
        // A second call replaces the pointers in `m_rows`; checks begun for the earlier rows hold
        // those only weakly.
        m_rows[slot] = std::make_shared<ui::cloud_account>(page, std::move(read), [this, slot] { account_dialog(slot); });
        rows.push_back(m_rows[slot]);
        start_check(slot);
    }
    return rows;
}

void cloud_account_rows::start_check(std::size_t slot)
{
    const cloud_account_slot account = m_services.cloud_slot(slot);
    if (account.provider.empty())
        return;
    if (account.refresh_token.empty()) {
        // A sign-in that was not kept: nothing to ask the service with.
        m_rows[slot]->tested = true;
        m_rows[slot]->test_passed = false;
        return;
    }
    // The worker only asks; the row is written on the user-interface thread.
    m_services.queue_async([&services = m_services, key = account.key, provider = account.provider,
                            row = std::weak_ptr<ui::cloud_account>(m_rows[slot])] {
        cloud_account_state& state = services.cloud_accounts().find(key);
        const bool answers = services.cloud_provider(provider).refresh_token(state).ok();
        // The worker never locks the row itself: the pointer is resolved inside the task, on the
        // thread that owns the controls. For a row that went away with its page, `lock` returns
        // null and the answer is dropped.
        services.queue_ui([row, answers] {
            const std::shared_ptr<ui::cloud_account> shown = row.lock();
            if (!shown)
                return;
            shown->test_passed = answers;
            shown->tested = true;
            shown->refresh();
        });
    });
}

// Reads the slot afresh at each press and picks by two fields: no provider opens the add dialog, a
// provider without a refresh token the lost sign-in dialog, and both together the remove dialog.
void cloud_account_rows::account_dialog(std::size_t slot)
{
    const cloud_account_slot account = m_services.cloud_slot(slot);
    if (account.provider.empty())
        add_dialog(slot);
    else if (account.refresh_token.empty())
        lost_sign_in_dialog(slot);
    else
        remove_dialog(slot);
}

void cloud_account_rows::lost_sign_in_dialog(std::size_t slot)
{
    const cloud_account_slot account = m_services.cloud_slot(slot);
    const std::string provider = m_services.cloud_provider(account.provider).display_name();
    // Only the photo library provider signs in here; another account can
    // only go.
    const bool can_sign_in = account.provider == added_provider;
    // The two flags start as opposites, so exactly one radio button is set. For a "gp" account
    // that is signing in again; for any other, removal is the one choice shown.
    bool again = can_sign_in;
    bool drop = !can_sign_in;
    {
        // Closed before the sign-in's own wait shows.
        ui::messge_popup popup(m_services.context(), m_services.main_window());
        ui::control_host& host = popup.host();
        ui::control_list controls{ui::make_title(host, 89, "Cloud account"),
                                  ui::make_label(host, "Cloud account '" + account.name + "' (" + provider +
                                                           ") is not signed in: its sign-in was kept for one run only.")};
        if (can_sign_in)
            controls.push_back(ui::make_check(host, "Sign in again", again, /*radio=*/true, /*side_by_side=*/false));
        controls.push_back(ui::make_check(host, "Remove from indexing", drop, /*radio=*/true, /*side_by_side=*/false));
        controls.push_back(std::make_shared<ui::OkCancel>(host, "&OK"));
        popup.show_controls(controls, 360);
        if (popup.run_modal() != ui::id_ok)
            return;
    }
    // Signing in again reuses the stored name. If it fails or is cancelled the slot keeps its old
    // content, since `add_account` writes the slot only once a refresh token came.
    if (can_sign_in && again)
        sign_in(slot, account.name);
    else
        remove_account(slot);
}

void cloud_account_rows::remove_dialog(std::size_t slot)
{
    const cloud_account_slot account = m_services.cloud_slot(slot);
    const std::string provider = m_services.cloud_provider(account.provider).display_name();
    ui::messge_popup popup(m_services.context(), m_services.main_window());
    ui::control_host& host = popup.host();
    popup.show_controls({ui::make_title(host, 7, "Remove cloud account"),
                         ui::make_label(host, "Cloud account '" + account.name + "' (" + provider +
                                                  ") will be removed from indexing."),
                         std::make_shared<ui::OkCancel>(host, "&Remove")},
                        360);
    if (popup.run_modal() == ui::id_ok)
        remove_account(slot);
}

void cloud_account_rows::remove_account(std::size_t slot)
{
    // The slot is emptied before the row is refreshed, because the row's reader fetches name and
    // provider from the slot.
    m_services.set_cloud_slot(slot, {});
    m_services.cloud_accounts().remove_account(slot);
    if (const auto& shown = m_rows[slot]) {
        shown->tested = false;
        shown->refresh();
    }
}

void cloud_account_rows::add_dialog(std::size_t slot)
{
    // Declared outside the block because the edit field works on it and `sign_in` needs the text
    // after the pop-up is gone.
    std::string name = proposed_account_name(slot);
    {
        ui::messge_popup popup(m_services.context(), m_services.main_window());
        ui::control_host& host = popup.host();
        popup.show_controls({ui::make_title(host, 89, "Add cloud account"),
                             ui::make_label(host, "This is an experimental feature."),
                             ui::make_label(host, "Account Name:"), ui::make_edit(host, name),
                             std::make_shared<ui::OkCancel>(host, "&OK")},
                            450);
        if (popup.run_modal() != ui::id_ok)
            return;
    }
    sign_in(slot, name);
}

void cloud_account_rows::sign_in(std::size_t slot, const std::string& name)
{
    cloud_provider_i& provider = m_services.cloud_provider(added_provider);
    // Asked before any worker starts: an empty answer means no identifier is lacking, otherwise it
    // names the entry for the message. Past this point `add_account` reports its own failures, so
    // its result is dropped.
    if (const std::string missing = provider.missing_identifier(); !missing.empty()) {
        ui::message_box(m_services.context(), m_services.main_window(), "Add cloud account",
                        std::string(provider.display_name()) + " cannot be used: the service configuration lacks \"" +
                            missing + "\".");
        return;
    }
    (void)add_account(slot, name);
}

std::string cloud_account_rows::last_failure() const
{
    return m_failure;
}

bool cloud_account_rows::add_account(std::size_t slot, const std::string& name)
{
    m_failure.clear();
    // Session and result are shared with the worker, which can still be running when this function
    // returns early as the program closes; locals on the stack would be gone by then.
    auto session = std::make_shared<oauth_session>(m_services.sign_in_setup());
    auto result = std::make_shared<sign_in_handoff>();
    {
        ui::messge_popup busy(m_services.context(), m_services.main_window());
        busy.show_cancellable(89, name, "Connecting to the internet...",
                              [session] { cancel_oauth_sign_in(*session); }, 360);
        // Closing the wait (Escape, its close box, the window manager's
        // close) cancels too: the wait itself ends only with the sign-in.
        QSocketNotifier closed(busy.host().close_event().native_handle(), QSocketNotifier::Read);
        // The event stays signalled, so a notifier left enabled would fire again on every turn of
        // the event loop; the handler switches it off before it cancels.
        QObject::connect(&closed, &QSocketNotifier::activated, [&closed, session] {
            closed.setEnabled(false);  // the close event stays set
            cancel_oauth_sign_in(*session);
        });
        m_services.queue_async([&services = m_services, session, result] {
            result->state = services.cloud_provider(added_provider).connect(*session);
            // Set last: the state may be read only after this signal, and the signal also ends the
            // modal wait below.
            result->done.set();
        });
        m_services.run_modal(result->done);
    }
    // The modal loop can also return without the signal. Then `result->state` must not be read,
    // and the session is cancelled so that the worker can give up.
    if (!result->done.try_wait()) {
        // The program is closing: the worker may still write the result.
        cancel_oauth_sign_in(*session);
        return false;
    }
    cloud_account_state state = std::move(result->state);
    if (state.refresh_token.empty()) {
        // Cancelled (nothing to say) or failed: the slot stays empty.
        m_failure = session->failure();
        if (!m_failure.empty())
            ui::message_box(m_services.context(), m_services.main_window(), "Add cloud account", m_failure);
        return false;
    }
    state.name = name;
    state.provider = added_provider;
    // The key is derived from provider and refresh token, so both must be in place. The same key
    // goes to the slot and the account store, and `start_check` later finds the account by it.
    state.key = cloud_account_key(state.provider, state.refresh_token);
    m_services.set_cloud_slot(slot, {state.key, name, state.provider, state.refresh_token, state.scope, {}});
    m_services.cloud_accounts().add_account(slot, name, state);
    // Done after the slot is written, since the refresh reads it. The sign-in just worked, so the
    // row counts as tested and passed without a check of its own.
    if (const auto& shown = m_rows[slot]) {
        shown->test_passed = true;
        shown->tested = true;
        shown->refresh();
    }
    if (!m_services.sign_ins_kept())
        ui::message_box(m_services.context(), m_services.main_window(), "Add cloud account",
                        "No keyring answered, so the sign-in of '" + name +
                            "' is kept until the program closes. After the next start, sign in again from "
                            "its row under \"Indexing internet files\".");
    return true;
}

}  // namespace te
