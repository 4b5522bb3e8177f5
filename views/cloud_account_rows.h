// views/cloud_account_rows.h: the eight rows of the settings page's section
// "Indexing internet files", one per cloud account slot, and the dialogs
// behind their buttons.
//
// A row shows its slot's name and a plus (an empty slot) or a bin (a slot
// with an account). When the rows are made, every slot that names a
// provider is checked on an async worker (the provider renews the account's
// access token; an account without a refresh token fails at once); the answer is handed to the user-interface thread, which
// alone writes the row and repaints it. The plus opens "Add cloud account":
// a name, then a sign-in at "gp" (the photo library provider) on a worker
// while a cancellable "Connecting to the internet..." pop-up waits; only a
// sign-in that brought a refresh token fills the slot, and when no keyring
// answers the user is told that it lasts for this run only. The bin opens
// "Remove cloud account", which empties the slot; for an account whose
// sign-in was not kept (a provider, no refresh token: a run without a
// keyring) it offers to sign in again or to remove the account.
// User-interface thread only, except the checks and the sign-in, which
// run on workers.
#pragma once

#include "ui/control_base.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace ui {
class cloud_account;
class control_host;
}  // namespace ui

namespace te {

class settings_page_services_i;

// The name an empty slot proposes: "Cloud account <slot + 1>".
std::string proposed_account_name(std::size_t slot);

class cloud_account_rows {
public:
    explicit cloud_account_rows(settings_page_services_i& services);

    // Makes the rows for `page` and starts the connection check of every
    // slot that names a provider.
    ui::control_list make_rows(ui::control_host& page);

    // The add or remove dialog of `slot` (what a row's button runs).
    void account_dialog(std::size_t slot);

    const std::shared_ptr<ui::cloud_account>& row(std::size_t slot) const { return m_rows[slot]; }

    // The dialogs' steps, apart from their pop-ups (tests drive them).
    // Empties `slot` and refreshes its row.
    void remove_account(std::size_t slot);
    // Signs an account in at "gp" on a worker while a cancellable busy
    // pop-up waits in the modal loop; stores it in `slot` as `name` when a
    // refresh token came. True when it was stored (then, when no keyring
    // answers, a message box says it lasts for this run only); otherwise a
    // sign-in that failed (not one that was cancelled) says why in a
    // message box.
    [[nodiscard]] bool add_account(std::size_t slot, const std::string& name);
    // Why the last add_account failed; empty after a success or a cancel.
    std::string last_failure() const;

private:
    void start_check(std::size_t slot);
    void remove_dialog(std::size_t slot);
    void add_dialog(std::size_t slot);
    void lost_sign_in_dialog(std::size_t slot);
    // The provider's configuration checked (a message box when it lacks an
    // identifier), then add_account.
    void sign_in(std::size_t slot, const std::string& name);

    settings_page_services_i& m_services;
    std::array<std::shared_ptr<ui::cloud_account>, 8> m_rows;
    std::string m_failure;
};

}  // namespace te
