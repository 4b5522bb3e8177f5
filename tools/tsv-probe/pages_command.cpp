// tools/tsv-probe/pages_command.cpp: the about and settings pages as rows.
//  - `tsv-probe settings-page [TEXT=0|1 ...]` builds the settings page over
//    the settings file (offscreen), sets each check box whose text begins
//    with TEXT through the box itself, saves the settings when something
//    was set, and prints one line per control: the section, the control's
//    kind, its text and the value it shows (secrets are never shown; the
//    cloud rows show a name and whether the slot holds an account).
//  - `tsv-probe about-page` prints the about page's rows the same way and
//    then its navigation links.
#include "probe.h"

#include "catalogue/database.h"
#include "foundation/app_context.h"
#include "foundation/date.h"
#include "platform/event.h"
#include "platform/registry.h"
#include "platform/secret_store.h"
#include "shell/cloud_providers.h"
#include "shell/product_site.h"
#include "shell/service_identifiers.h"
#include "shell/settings_page_services.h"
#include "shell/settings_values.h"
#include "ui/choices.h"
#include "ui/composite_inputs.h"
#include "ui/control_host.h"
#include "ui/display_controls.h"
#include "ui/help.h"
#include "ui/label.h"
#include "ui/sliders.h"
#include "ui/spell_check.h"
#include "ui/spell_edit.h"
#include "ui/text_entries.h"
#include "ui/title.h"
#include "views/about_view.h"
#include "views/settings_view.h"
#include "web/oauth_sign_in.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace pages_probe {

// The settings page over the loaded settings alone: no index, no
// database, no workers (account checks and maintenance are not run).
class probe_page_services final : public te::settings_page_services_i {
public:
    // Keeps only a reference to the settings, so they must outlive this object; both commands
    // declare `values` first, which destroys it last.
    explicit probe_page_services(te::settings& values) : m_values(values) {}
    te::settings_page_values read_values() override { return te::page_values_of(m_values); }
    // Stores into the same settings object that run_settings_page saves, so what the page writes
    // here is what reaches the file.
    void write_values(const te::settings_page_values& page) override { te::store_page_values(m_values, page); }
    bool sync_folder_exists(te::sync_folder) override { return true; }
    std::size_t index_rows() override { return 0; }
    std::int64_t database_bytes() override { return 0; }
    int database_errors() override { return 0; }
    bool indexing() override { return false; }
    // The three queue calls drop their task: a callback handed over here never runs, so no code
    // may wait for its result.
    void queue_database(std::function<void(te::database&)>) override {}
    void queue_async(std::function<void()>) override {}
    void queue_ui(std::function<void()>) override {}
    void run_modal(platform::event&) override {}
    void page_left() override {}
    void request_indexing() override {}
    QWidget* main_window() override { return nullptr; }
    const te::app_context& context() override { return m_context; }
    te::spell_checker& spelling() override { return m_spelling; }
    te::cloud_account_slot cloud_slot(std::size_t slot) override
    {
        // `const auto` copies the account, so its texts stay valid once the snapshot is gone. The
        // braces below fill the slot by position and have to follow the member order of
        // cloud_account_slot.
        const auto account = m_values.texts_snapshot().cloud_accounts.at(slot);
        return {account.key, account.name, account.provider, account.refresh_token, account.scope,
                account.last_update};
    }
    // Ignores the new slot, so an account change made through this call leaves the settings as
    // they were.
    void set_cloud_slot(std::size_t, const te::cloud_account_slot&) override {}
    te::cloud_provider_i& cloud_provider(const std::string& name) override { return m_values.cloud_providers().find(name); }
    te::cloud_account_table& cloud_accounts() override { return te::cloud_accounts(m_values); }
    bool sign_ins_kept() override { return true; }
    te::oauth_setup sign_in_setup() override { return {}; }

private:
    te::settings& m_values;
    // Backed by the null secret backend, as is the store in run_settings_page, so no real keyring
    // is consulted through it.
    const te::app_context m_context{std::make_unique<platform::null_secret_backend>()};
    te::spell_checker m_spelling;
};

// Works on its own copy of the text. Tabs separate the fields and a newline ends a row, so either
// inside a text would break the output: "a\tb" comes out as "a b".
std::string one_line(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\t')
            c = ' ';
    return text;
}

// Writes four tab-separated fields: section, kind, text, value. Only the last two pass through
// one_line; the section is printed as it is.
void print_row(const std::string& section, const char* kind, const std::string& text, const std::string& value)
{
    std::printf("%s\t%s\t%s\t%s\n", section.c_str(), kind, one_line(text).c_str(), one_line(value).c_str());
}

// One row for `control` under `section`.
void print_control(const std::string& section, const std::shared_ptr<ui::control_base>& control, int& cloud_slot,
                   te::settings_page_services_i& services)
{
    // The casts are tried in order and the first that fits decides the row, so a class derived
    // from another one tested here has to come before its base. A control that fits none prints
    // nothing.
    if (auto check = std::dynamic_pointer_cast<ui::Check>(control))
        print_row(section, "check", check->window()->text().toStdString(), check->window()->isChecked() ? "1" : "0");
    else if (auto slider = std::dynamic_pointer_cast<ui::Slider>(control))
        print_row(section, "slider", std::to_string(slider->trackbar()->minimum()) + ".." +
                                         std::to_string(slider->trackbar()->maximum()),
                  std::to_string(slider->trackbar()->value()));
    else if (auto picker = std::dynamic_pointer_cast<ui::folder_picker>(control))
        print_row(section, "folder", "", picker->window()->text().toStdString());
    else if (auto table = std::dynamic_pointer_cast<ui::TwoColTable>(control)) {
        // Prints eight rows whether or not they are filled in, so the table must have edits for
        // rows 0 to 7.
        for (std::size_t row = 0; row < 8; ++row)
            print_row(section, "favourite", table->title_edit(row)->text().toStdString(),
                      table->criteria_edit(row)->text().toStdString());
    } else if (auto tags = std::dynamic_pointer_cast<ui::MultiLineEdit>(control))
        print_row(section, "tags", "", tags->window()->toPlainText().toStdString());
    else if (auto button = std::dynamic_pointer_cast<ui::Button>(control))
        print_row(section, "button", button->window()->text().remove('&').toStdString(), "");
    else if (auto row = std::dynamic_pointer_cast<ui::cloud_account>(control)) {
        // The slot number comes from counting, not from the control: the first cloud row met reads
        // slot 0, the next slot 1. This holds only while the page lists its cloud rows in slot
        // order.
        const te::cloud_account_slot slot = services.cloud_slot(static_cast<std::size_t>(cloud_slot++));
        // The token is tested for emptiness and never printed.
        print_row(section, "cloud", slot.name, slot.refresh_token.empty() ? "empty" : "account");
    } else if (auto label = std::dynamic_pointer_cast<ui::Label>(control))
        print_row(section, "label", label->text(), "");
    else if (std::dynamic_pointer_cast<ui::bullet>(control))
        print_row(section, "bullet", "", "");
    else if (std::dynamic_pointer_cast<ui::Help>(control))
        print_row(section, "help", "", "");
    else if (std::dynamic_pointer_cast<ui::Image>(control))
        print_row(section, "image", "", "");
    else if (std::dynamic_pointer_cast<ui::Tessavorin>(control))
        print_row(section, "logo", "Tessavorin", "");
}

// `services` is dereferenced for every control printed, so it must not be null even though it is a
// pointer.
void print_page(const ui::control_host& page, te::settings_page_services_i* services)
{
    // Lives outside the loop because the count of cloud rows runs on across sections; restarting
    // it per section would read slot 0 again.
    int cloud_slot = 0;
    for (const auto& top : page.controls()) {
        if (auto section = std::dynamic_pointer_cast<ui::Title>(top)) {
            print_row(section->text(), "section", section->text(), "");
            // Goes one level deep: the children of a title are printed, but not controls nested
            // inside those.
            for (const auto& child : section->children)
                print_control(section->text(), child, cloud_slot, *services);
        } else {
            // Controls that stand outside a title get an empty section field.
            print_control("", top, cloud_slot, *services);
        }
    }
}

// Sets the check box whose text begins with `name` to `on`; false when
// the page has none.
bool set_check(QWidget& page, const std::string& name, bool on)
{
    // Searches all descendants of the page, not just direct children, and stops at the first
    // match. When several texts share the prefix, a longer `name` is needed to reach a later one.
    for (QAbstractButton* box : page.findChildren<QAbstractButton*>()) {
        if (!box->isCheckable() || box->text().toStdString().rfind(name, 0) != 0)
            continue;
        // click() rather than setChecked(), because it also emits clicked() as a user's click
        // would. A box already in the wanted state is left alone and still counts as found.
        if (box->isChecked() != on)
            box->click();
        return true;
    }
    return false;
}

int run_settings_page(std::span<char*> args)
{
    // Must precede the QApplication, which picks its platform when constructed. The final 0 keeps
    // a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication holds on to argc by reference and to argv, so these locals have to live as long
    // as `app`.
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    te::settings values;
    platform::secret_store no_keyring(std::make_unique<platform::null_secret_backend>());
    const auto today = static_cast<std::int32_t>(te::date_t::now().day_number());
    {
        // The block closes this store before the page is built; saving opens another. If the store
        // was only just created there is nothing to load and the defaults stay.
        platform::registry store;
        if (!store.created())
            values.load(store, no_keyring, today);
    }
    probe_page_services services(values);
    te::null_view_host host;
    QWidget window;
    window.resize(1000, 800);
    te::settings_view view(host, &window, services, te::read_product_site(te::service_identifiers_path()),
                           [](const std::string&) {});
    // Comes before the arguments are applied, since set_check and print_page work on the controls
    // of view.page().
    view.activate({0, 0, 1000, 800});
    bool changed = false;
    for (char* arg : args) {
        const std::string setting = arg;
        // Splits at the last '=', so the box text may itself contain one: "A=B=1" looks for "A=B"
        // and sets it to 1.
        const std::size_t equals = setting.rfind('=');
        const std::string value = equals == std::string::npos ? "" : setting.substr(equals + 1);
        // set_check does its work inside the condition and runs only once the value is known to be
        // 0 or 1. The first bad argument ends the run before anything is printed or saved,
        // including boxes set by earlier arguments.
        if (equals == std::string::npos || (value != "0" && value != "1") ||
            !set_check(*view.page(), setting.substr(0, equals), value == "1")) {
            std::fprintf(stderr, "settings-page: no check box for %s (TEXT=0|1)\n", arg);
            return 2;
        }
        changed = true;
    }
    // Printed after the boxes are set and before saving, so the rows show the new state whatever
    // the save returns.
    print_page(*view.page(), &services);
    if (changed) {
        // Secrets stay where they are: the probe's keyring is not the user's.
        platform::registry store;
        const platform::result<void> saved = values.save(store, no_keyring, today);
        if (!saved && saved.error().error != ENOKEY)  // secrets kept for this run only are meant
            std::fprintf(stderr, "settings-page: %s\n", saved.text().c_str());
        // values.save fills the store and store.save writes it out, so this has to come second.
        if (const platform::io_result written = store.save(); !written)
            std::fprintf(stderr, "settings-page: the settings file could not be written: %s\n",
                         written.text().c_str());
    }
    return 0;
}

int run_about_page(std::span<char*> args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "usage: tsv-probe about-page\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // Not loaded from the settings file: the about page is built over default settings.
    te::settings values;
    probe_page_services services(values);
    te::null_view_host host;
    QWidget window;
    window.resize(1000, 800);
    // The callback prints the address instead of opening it, so the run starts no browser.
    te::about_view view(host, &window, te::read_product_site(te::service_identifiers_path()),
                        [](const std::string& address) { std::printf("open\t%s\n", address.c_str()); });
    view.activate({0, 0, 1000, 800});
    print_page(*view.page(), &services);
    for (const auto& link : view.navigation_links())
        std::printf("link\t%s\n", link.first.c_str());
    return 0;
}

const probe::registration settings_page_reg{"settings-page", "[TEXT=0|1 ...]  the settings page's rows; sets check boxes",
                                            &run_settings_page};
const probe::registration about_page_reg{"about-page", " the about page's rows and links", &run_about_page};

}  // namespace pages_probe
