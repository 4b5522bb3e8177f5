// views/settings_view.cpp: the settings page's controls, descriptions and
// maintenance steps.
#include "views/settings_view.h"

#include "catalogue/database.h"
#include "foundation/program_version.h"
#include "metadata/property_format.h"
#include "platform/event.h"
#include "ui/choices.h"
#include "ui/composite_inputs.h"
#include "ui/control_factories.h"
#include "ui/control_host.h"
#include "ui/display_controls.h"
#include "ui/help.h"
#include "ui/label.h"
#include "ui/sliders.h"
#include "ui/text_entries.h"
#include "ui/title.h"

#include <algorithm>
#include <span>
#include <utility>

namespace te {

// Builds the settings page as sections of controls bound to the fields of one
// settings_page_values, and passes the whole set to the services whenever a control reports a
// change. build() reads the values and makes the controls, keeping pointers to the two description
// labels and the folder pickers. describe() later fills those labels from the services' figures,
// so it has to come after build(). Both maintenance steps go through run_maintenance(), which
// queues the work for the database thread, waits in the modal loop, then asks for indexing and
// describes the index again.
std::string index_description(std::size_t rows, std::int64_t database_bytes)
{
    char size[64];
    // A negative byte count is raised to 0 before the cast; otherwise -1 would become
    // 18446744073709551615 bytes.
    prop::format_size(static_cast<std::uint64_t>(std::max<std::int64_t>(database_bytes, 0)), size, sizeof size,
                      false);
    return "Tessavorin stores information in an index (or database) to enable fast searching. Currently the "
           "database contains " +
           std::to_string(rows) + " items (" + size +
           "). You can select which folders are indexed and searchable.";
}

std::string maintenance_description(int database_errors, bool indexing)
{
    std::string text = "After long periods of use the index can benefit from one of the maintenance steps below.";
    // The advice is held back while the indexer runs: 3 errors with indexing true give the first
    // sentence alone.
    if (database_errors > 0 && !indexing)
        text += "\n\nThe index is reporting errors. Resetting the index is recommended.";
    return text;
}

// Makes no controls: the labels and pickers stay null and m_values holds the defaults until
// build() runs. The services are kept by reference here and must outlive the view.
settings_view::settings_view(view_host_i& host, QWidget* parent, settings_page_services_i& services,
                             product_site site, open_address_fn open)
    : page_view(host, parent),
      m_services(services),
      m_site(std::move(site)),
      m_open(std::move(open)),
      m_values(std::make_unique<settings_page_values>()),
      m_cloud_rows(services)
{
}

settings_view::~settings_view() = default;

const std::string& settings_view::index_text() const
{
    // Before build() there is no label to refer to, so the returned reference needs a string that
    // outlives the call.
    static const std::string none;
    return m_index_description ? m_index_description->text() : none;
}

const std::string& settings_view::maintenance_text() const
{
    static const std::string none;
    return m_maintenance_description ? m_maintenance_description->text() : none;
}

// Makes the page's controls; every control writes the page's values on to
// the settings at once.
struct settings_view::control_maker {
    ui::control_host& page;
    // Copied into each bound control, so the controls do not depend on this maker, which is a
    // local of build(). The function holds the view's pointer, so it must not be called once the
    // view is gone.
    std::function<void()> write;

    // Works for each control type with a `changed` callback and returns the same typed pointer, so
    // a caller can keep it, as indexing_controls() does with the folder pickers.
    template <class Control>
    std::shared_ptr<Control> bound(std::shared_ptr<Control> control) const
    {
        control->changed = write;
        return control;
    }
    std::shared_ptr<ui::Label> label(std::string text) const
    {
        return std::make_shared<ui::Label>(page, std::move(text));
    }
    // The control is bound to `value` itself, so pass a field of the page's values and not a local
    // variable.
    std::shared_ptr<ui::Check> check(const char* text, bool& value) const
    {
        return bound(std::make_shared<ui::Check>(page, text, value));
    }
    std::shared_ptr<ui::Slider> slider(int& value, int minimum, int maximum) const
    {
        return bound(std::make_shared<ui::Slider>(page, value, minimum, maximum));
    }
};

void settings_view::build(ui::control_host& page, std::vector<navigation_link>& links)
{
    *m_values = m_services.read_values();
    // The fresh values were assigned into the existing object instead of a new one, so its
    // address, which the controls are bound to, stays the same.
    settings_page_values& v = *m_values;
    // Each write sends the complete set, including values that have no control on this page; those
    // go back as they were read.
    control_maker make{page, [this] { m_services.write_values(*m_values); }};
    const auto bound = [&make](auto control) { return make.bound(std::move(control)); };
    const auto label = [&make](std::string text) { return make.label(std::move(text)); };
    const auto check = [&make](const char* text, bool& value) { return make.check(text, value); };
    const auto slider = [&make](int& value, int minimum, int maximum) { return make.slider(value, minimum, maximum); };
    ui::control_list top{std::make_shared<ui::Label>(page, "Settings", 2)};
    // Gives the heading its children, puts it on the page and adds its navigation link in one
    // step, so the order of these calls is the order of the sections.
    const auto section = [&](const char* title, ui::control_list children) {
        auto heading = make_section_title(page, title);
        heading->children = std::move(children);
        top.push_back(heading);
        add_section_link(links, page, heading);
    };

    section("Favorite tags", {label("Add a list of your favorite tags here to save time when tagging."),
                              bound(ui::make_tag_field(page, m_services.spelling(), v.favourite_tags)), ui::make_tag_help(page)});
    section("Favorite folders and searches",
            {label("Add your favorite folders and searches here for quick access."),
             bound(std::make_shared<ui::TwoColTable>(page, std::span<std::string>(v.favourite_titles),
                                                     std::span<std::string>(v.favourite_paths)))});
    section("Application", application_controls(make, v));
    section("When saving",
            {check("When overwriting a photo with irreversible changes, make an original backup copy",
                   v.create_originals),
             label("JPEG save quality"), slider(v.quality, 0, 100)});
    // A build without the update check (a distribution's package) offers none.
    if (te::update_check_built)
        section("Updates", update_controls(make, v));
    section("System", system_controls(make, v));

    section("Indexing local files", indexing_controls(make, v));

    // The list is gathered before the section is made because the account rows come from
    // m_cloud_rows and are appended after the introduction.
    ui::control_list internet{label("Tessavorin can also index files from your Google Photos account. Add your "
                                    "accounts below. This is an experimental feature.")};
    for (auto& row : m_cloud_rows.make_rows(page))
        internet.push_back(std::move(row));
    section("Indexing internet files", std::move(internet));

    // Must be assigned before the list below copies the pointer. The label stays empty until
    // describe() writes its text.
    m_maintenance_description = make_empty_label(page);
    section("Index Maintenance",
            {m_maintenance_description,
             std::make_shared<ui::Button>(page, 66, "Optimize", "Defragment and compact database.\nAll data is preserved.",
                                          [this] { optimize(); }),
             std::make_shared<ui::Button>(page, 49, "Reset", "Clean database and reindex.\nAll data is regenerated",
                                          [this] { reset_database(); })});

    // This heading comes from its own factory, so the steps of `section` are repeated by hand for
    // it.
    auto help = make_help_section_title(page);
    help->children = {make_help_label(page), make_help_button(page, "Ask Tessavorin support a question.", m_site, m_open),
                      make_ok_button(page, m_host)};
    top.push_back(help);
    add_section_link(links, page, help);

    // Handed over once, after the last section has been appended to the list.
    page.set_controls(top);
}

// Static, like the next two: it needs just the maker and the values and touches no member of the
// view. The list order is the order on the page, so a label stands directly before the slider it
// describes.
ui::control_list settings_view::application_controls(const control_maker& make, settings_page_values& v)
{
    return {make.check("Show photos rotated based on recorded camera orientation", v.show_rotated),
            make.check("Show hidden files", v.hidden),
            make.check("Show duplicate file markers on thumbnails", v.show_duplicate_markers),
            make.check("Show sidecar markers on thumbnails. Sidecars are additional metadata, subtitle or thumbnail files.",
                       v.show_sidecar_markers),
            make.check("Confirm deletions? Be careful! Deleted items will normally be found in the trash.", v.confirm),
            make.check("When setting a location, overwrite GPS coordinates added by your camera to photos and video files. "
                       "If this option is off Tessavorin, will not overwrite exiting GPS information, it will only "
                       "updates city and country names.",
                       v.overwrite_gps_coordinates),
            make.label("Slideshow seconds delay between photos"), make.slider(v.slideshow_delay, 0, 30)};
}

// Called only when the update check is built in. Otherwise these three values have no control and
// are written back unchanged.
ui::control_list settings_view::update_controls(const control_maker& make, settings_page_values& v)
{
    return {make.check("Check for updates by connecting to the internet", v.check_for_updates),
            make.check("Automatically install updates when possible", v.install_updates),
            make.check("I would like to test the latest Tessavorin beta versions. This will always automatically upgrade "
                       "Tessavorin to the latest test version.",
                       v.is_tester)};
}

ui::control_list settings_view::system_controls(const control_maker& make, settings_page_values& v)
{
    // A changed use_gpu is stored at once like the others, but as its text says, it takes effect
    // after a restart.
    return {make.check("Use hardware acceleration when available (requires restart)", v.use_gpu),
            make.check("Use hardware video decoding (VA-API) when available", v.use_d3d11va),
            make.check("Help make Tessavorin better. If Tessavorin crashes, send the crash report to Tessavorin HQ "
                       "without asking: the signal, a backtrace, the program's recent log, memory figures and the "
                       "versions. No user name and no file names are sent.",
                       v.send_crash_dumps)};
}

// Not static, unlike the other section makers: it stores the description label and the pickers
// that describe() uses later, and asks the services which sync folders exist.
ui::control_list settings_view::indexing_controls(control_maker& make, settings_page_values& v)
{
    ui::control_host& page = make.page;
    const auto bound = [&make](auto control) { return make.bound(std::move(control)); };
    const auto label = [&make](std::string text) { return make.label(std::move(text)); };
    const auto check = [&make](const char* text, bool& value) { return make.check(text, value); };
    m_index_description = make_empty_label(page);
    ui::control_list indexing{m_index_description, label("Standard locations to be indexed."),
                              check("Pictures", v.index_pictures),
                              check("Videos", v.index_video),
                              check("Music", v.index_music),
                              check("Desktop", v.index_desktop),
                              check("Downloads", v.index_download),
                              check("Documents", v.index_documents)};
    // Asked once per build. Where the folder is missing the value gets no check box but keeps its
    // stored setting.
    if (m_services.sync_folder_exists(sync_folder::dropbox))
        indexing.push_back(check("Local DropBox Folder", v.index_dropbox));
    // The OneDrive choice is kept in the value named index_skydrive.
    if (m_services.sync_folder_exists(sync_folder::onedrive))
        indexing.push_back(check("Local OneDrive Folder", v.index_skydrive));
    if (m_services.sync_folder_exists(sync_folder::google_drive))
        indexing.push_back(check("Local GoogleDrive Folder", v.index_google_drive));
    indexing.push_back(label("Custom locations to be indexed or excluded. Prefix the folder name with minus '-' to "
                             "exclude it from searches."));
    // One index serves both m_location_pickers and index_paths, so the two arrays must keep the
    // same length, 8 at present.
    for (std::size_t i = 0; i < m_location_pickers.size(); ++i) {
        // Kept as a member as well as in the list, because describe() enables the pickers.
        m_location_pickers[i] = bound(ui::make_folder_picker(page, v.index_paths[i]));
        indexing.push_back(m_location_pickers[i]);
    }
    indexing.push_back(label("Local locations can either be drives, folders or device labels. Labels can be useful for "
                             "removable or network devices because the folder a device is mounted at can change."));
    return indexing;
}

// Only the descriptions are renewed here; the settings are not read again.
void settings_view::refreshed()
{
    describe();
}

void settings_view::describe()
{
    // Does nothing before build(). The maintenance label is made after the index label and the
    // pickers, so once both labels exist the pickers below are not null.
    if (!m_index_description || !m_maintenance_description)
        return;
    // The count is read once and remembered, so the text and the comparison in on_timer() use the
    // same number.
    m_rows_shown = m_services.index_rows();
    m_index_description->set_text(index_description(m_rows_shown, m_services.database_bytes()));
    for (const auto& picker : m_location_pickers)
        picker->enable(true);
    m_maintenance_description->set_text(maintenance_description(m_services.database_errors(), m_services.indexing()));
    // New text can need a different height, so the controls are laid out again before they are
    // redrawn.
    if (ui::control_host* host = page()) {
        host->relayout();
        host->update();
    }
    m_host.request_repaint();
}

// No values are saved here, since each change was already written when it was made. The base class
// leaves the page first, before the search is reopened.
void settings_view::deactivate()
{
    page_view::deactivate();
    m_services.page_left();
    m_services.request_indexing();
}

void settings_view::on_timer()
{
    // With 1200 rows shown, a count of 1201 rewrites the texts and makes 1201 the remembered
    // count, so the next tick does nothing unless the count moves again.
    if (built() && m_services.index_rows() != m_rows_shown)
        describe();
}

void settings_view::optimize()
{
    // The step is passed as a plain function pointer, so this lambda cannot capture anything; it
    // works only on the database it is given.
    run_maintenance("Defragmenting...", [](database& db) { db.compact(); });
}

void settings_view::reset_database()
{
    run_maintenance("Resetting...", [](database& db) { db.reset(); });
}

// Returns only after the wait is over, although the window's events are served meanwhile. The step
// runs on the database thread and must not touch controls.
void settings_view::run_maintenance(const char* text, void (*step)(database&))
{
    // The event outlives the popup: the database thread sets it even when
    // the wait ended early because the program closes.
    auto done = std::make_shared<platform::event>(platform::reset_mode::manual);
    {
        // The inner block ends the pop-up's life before indexing is requested and the texts are
        // rewritten.
        ui::progress_popup popup(m_services.context(), text, m_services.main_window());
        m_services.queue_database([step, done](database& db) {
            // Set also when the step throws (the queue logs it).
            struct set_at_end {
                platform::event& event;
                ~set_at_end() { event.set(); }
            } finish{*done};
            // `finish` is declared before this call, so its destructor sets the event after the
            // step has ended, by return or by exception.
            step(db);
        });
        // Can also return because the program closes, in which case the step may still be waiting
        // or running.
        m_services.run_modal(*done);
    }
    // Asked for after either step; describe() then shows the figures as they stand now.
    m_services.request_indexing();
    describe();
}

}  // namespace te
