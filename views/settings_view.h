// views/settings_view.h: the settings page (view mode 5): one scrolling
// page of dialog controls (views/page_view.h) on which the user edits the
// settings in place. Every control is bound to a value of the page's
// settings_page_values, and every change is written on to the program's
// settings at once (views/settings_page.h); there is no Apply step.
//
// The page also describes the index (its row count and the database's
// size, rewritten when the count changes, checked every timer tick) and
// offers two maintenance steps, which run on the database thread while a
// pop-up waits in the modal loop and the window keeps working:
//  - "Optimize": "vacuum;" on the database, then the file is closed and
//    opened again;
//  - "Reset": the file is deleted and made anew, its error count cleared,
//    and every row the index holds is queued to be written again.
// Leaving the page reopens the current search and asks for indexing, so
// changed index locations take effect. User-interface thread only.
#pragma once

#include "views/cloud_account_rows.h"
#include "views/page_sections.h"
#include "views/page_view.h"
#include "views/settings_page.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace ui {
class Label;
class folder_picker;
}  // namespace ui

namespace te {

// The index description: "Tessavorin stores information … contains <rows>
// items (<size>). …".
std::string index_description(std::size_t rows, std::int64_t database_bytes);
// The maintenance description, with the note that a reset is recommended
// when the database reports errors while no indexing runs.
std::string maintenance_description(int database_errors, bool indexing);

class settings_view final : public page_view {
public:
    settings_view(view_host_i& host, QWidget* parent, settings_page_services_i& services, product_site site,
                  open_address_fn open = desktop_browser());
    ~settings_view() override;

    // Hides the page, then reopens the search and asks for indexing.
    void deactivate() override;
    // Rewrites the descriptions when the index's row count changed.
    void on_timer() override;

    // The maintenance steps (what the buttons run).
    void optimize();
    void reset_database();

    // What the page shows and edits (tests read them).
    const settings_page_values& values() const { return *m_values; }
    const std::string& index_text() const;
    const std::string& maintenance_text() const;
    cloud_account_rows& cloud_rows() { return m_cloud_rows; }

protected:
    void build(ui::control_host& page, std::vector<navigation_link>& links) override;
    void refreshed() override;

private:
    struct control_maker;
    // The controls of the "Indexing local files" section.
    ui::control_list indexing_controls(control_maker& make, settings_page_values& v);
    // The controls of the "Application", "Updates" and "System" sections.
    static ui::control_list application_controls(const control_maker& make, settings_page_values& v);
    static ui::control_list update_controls(const control_maker& make, settings_page_values& v);
    static ui::control_list system_controls(const control_maker& make, settings_page_values& v);
    // Rewrites both descriptions from the services' figures and lays out.
    void describe();
    void run_maintenance(const char* text, void (*step)(database&));

    settings_page_services_i& m_services;
    product_site m_site;
    open_address_fn m_open;
    // Bound by the controls: stable while they live.
    std::unique_ptr<settings_page_values> m_values;
    std::shared_ptr<ui::Label> m_index_description;
    std::shared_ptr<ui::Label> m_maintenance_description;
    std::array<std::shared_ptr<ui::folder_picker>, 8> m_location_pickers;
    cloud_account_rows m_cloud_rows;
    std::size_t m_rows_shown = 0;
};

}  // namespace te
