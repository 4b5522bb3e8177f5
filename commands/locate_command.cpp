/*
 * Lets the user pick a place in a dialog with a search entry and a map, then writes that place's
 * names and coordinates into the selected files. The search object is shared by the entry, the map
 * updates and the worker, and its `selected` line carries the choice out of the dialog. The worker
 * resolves that line to a located_place, from the offline places or from the web service, and
 * write_located_place turns it into metadata edits. Work on the offline places is queued to the
 * location cache: loading first, then the lookup, then closing.
 */
#include "commands/locate_command.h"

#include "catalogue/async_strategy.h"
#include "catalogue/item_set.h"
#include "catalogue/location_cache.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/item_actions.h"
#include "commands/item_results.h"
#include "commands/main_window.h"
#include "commands/metadata_run.h"
#include "foundation/app_context.h"
#include "foundation/string_pool.h"
#include "foundation/text_format.h"
#include "render/icon_numbers.h"
#include "shell/recent_state.h"
#include "shell/service_identifiers.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/choices.h"
#include "ui/control_factories.h"
#include "ui/dialog_buttons.h"
#include "ui/label.h"
#include "ui/map_control.h"
#include "ui/message_popup.h"
#include "ui/search_control.h"
#include "ui/suggestion_source.h"
#include "ui/title.h"
#include "web/location_auto_complete.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>

namespace te {
namespace {

constexpr char locate_title[] = "Locate";
constexpr int locate_dialog_width = 500;
// The cast comes before the shift because shifting a 32-bit int by 32 is undefined; the result is
// bit 38.
constexpr std::uint64_t locate_feature_bit = std::uint64_t{0x40} << 32;
constexpr int list_lines = 10;  // the place list's height in lines

// The place entry's source: the place search of the dialog, which also
// moves the map to the highlighted line.
class place_suggestions final : public ::ui::suggestion_source_i {
public:
    explicit place_suggestions(std::shared_ptr<location_auto_complete> search) : m_search(std::move(search)) {}

    void search(const std::string& text, std::function<void()> done) override
    {
        m_search->search(text, std::move(done));
    }
    const std::vector<text_parts>& results() const override { return m_search->results; }
    int preferred_lines() const override { return list_lines; }
    bool fills_edit() const override { return false; }
    // Besides moving the map, this records the line as the choice that invoke reads after the
    // dialog.
    void line_chosen(const text_parts& line) override
    {
        m_search->selected = line;
        m_search->show_on_map(line.text);
    }
    bool line_clicked(const text_parts* line, bool double_click) override
    {
        // A null line clears the earlier choice, so OK pressed afterwards gives "No location
        // selected." rather than using a stale place.
        if (!line) {
            m_search->selected = text_parts{};
            return false;
        }
        m_search->selected = *line;
        return double_click;
    }
    std::string empty_hint() const override
    {
        return m_search->query_empty ? "Type to search for locations" : std::string();
    }

private:
    std::shared_ptr<location_auto_complete> m_search;
};

class locate_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_modifiable(state); }
};

// Waits on the calling worker for the place `id` names: an offline place
// from the "locations" thread, a web place from the service. Empty when
// it names nothing, or the program closes meanwhile.
located_place look_up(async_strategy& async, location_auto_complete& search, const std::string& id,
                      const app_context& context)
{
    // The form of the id decides the source. A web id blocks here until the search answers, and no
    // answer gives an empty place, which write_located_place reports as not found.
    if (!is_offline_place_id(id)) {
        const auto answer = search.wait_for_details(id);
        return answer ? place_of(read_place_details(*answer)) : located_place{};
    }
    // The promise is shared with the queued task because look_up may return early when the program
    // closes; the task can then still set its value without touching a dead object.
    auto found = std::make_shared<std::promise<place_record>>();
    std::future<place_record> record = found->get_future();
    const auto number = static_cast<std::uint32_t>(str::parse_digits(id));
    async.queue_location([found, number](location_cache& places) { found->set_value(places.find_id(number)); });
    // Waits in steps of 50 ms instead of blocking outright, so that closing the program is noticed
    // even if the location thread never gets to the task.
    while (record.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (context.is_closing())
            return {};
    return place_of(record.get());
}

// Queued rather than called directly, so it runs on the cache's own thread. Each return path of
// invoke goes through it, and a new early return needs it too.
void close_places_file(view_state& state)
{
    state.async().queue_location([](location_cache& places) { places.close_places_file(); });
}

// Where the place search orders places from and the map starts: where the
// version check last placed the user.
home_location home_of(const settings& options)
{
    const user_place place = options.texts_snapshot().place;
    home_location here;
    here.country = place.country;
    here.latitude = place.latitude;
    here.longitude = place.longitude;
    return here;
}

// Runs on the user-interface thread in two stages that share one pop-up: the dialog that picks a
// place, then the run that writes it. Nothing is written to the files unless the dialog ends with
// OK and a line was selected.
void locate_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(state.context(), main_window());
    const auto selected = modifiable_selection(state, popup, locate_title);
    if (!selected) {
        close_places_file(state);
        return;
    }
    // Queued before the dialog is built, so loading proceeds on the location thread while the
    // dialog opens, and comes ahead of the lookup queued later by look_up.
    state.async().queue_location([](location_cache& places) { places.ensure_loaded(); });
    settings& options = state.options();
    const service_identifiers services = read_service_identifiers(service_identifiers_path());
    app_context& context = state.context();
    ::ui::control_host& host = popup.host();
    const home_location here = home_of(options);
    // map_service_of fills in only the script address and key; the starting point is added here
    // from the user's home place.
    map_service shown = map_service_of(services);
    shown.start_latitude = here.latitude;
    shown.start_longitude = here.longitude;
    auto map = std::make_shared<::ui::map_control>(::ui::make_map_page(context.map_pages, host, shown),
                                                    here.latitude, here.longitude);
    auto search = std::make_shared<location_auto_complete>(
        state.async(), places_service_of(services), map, state.recents().recent_locations.entries(), here,
        [&context] { return context.is_closing(); });
    std::string typed;
    bool overwrite = options.overwrite_gps_coordinates;
    std::vector<std::shared_ptr<::ui::control_base>> controls{
        ::ui::make_title(host, icon::location, locate_title),
        std::make_shared<::ui::search_control>(host, typed, std::make_shared<place_suggestions>(search))};
    if (!search->web_available())
        controls.push_back(::ui::make_label(host, places_offline_text));
    controls.push_back(map);
    controls.push_back(
        ::ui::make_check(host, "Overwrite GPS coordinates when setting location.", overwrite, false, false));
    controls.push_back(std::make_shared<::ui::OkCancel>(host, "&OK"));
    popup.show_controls(std::move(controls), locate_dialog_width);
    const int result = popup.run_modal();
    // Stored before the result is tested, so the check box setting is kept even when the dialog is
    // cancelled.
    options.overwrite_gps_coordinates = overwrite;
    if (result != 1) {
        close_places_file(state);
        return;
    }
    options.record_features(locate_feature_bit);
    // The text of the selected line serves as the place id. Text that was merely typed, with no
    // line selected, leaves it empty.
    const std::string id = search->selected.text;
    if (id.empty()) {
        popup.show_message(icon::program, locate_title, "No location selected.");
        close_places_file(state);
        return;
    }
    // Added before the lookup, so the entry joins the recent locations whether or not the place is
    // found.
    state.recents().recent_locations.add(id);
    // Set by the worker and read here after the run; shared ownership keeps it valid for both, and
    // the atomic makes the access across threads well defined.
    auto failed = std::make_shared<std::atomic<bool>>(false);
    const std::vector<file_path> files = selected->file_paths(/*with_sidecars=*/false);
    const prop::xmp_io::write_options write = write_options_of(state);
    async_strategy& async = state.async();
    // The files and write options are gathered beforehand and captured by value, so the worker
    // does not read the selection or the view state. `results` is passed twice because
    // item_results is both the results_i and the status_i of the run.
    run_metadata_edits(state, popup, icon::location, locate_title, *selected,
                       [&async, &context, search, id, files, write, failed](item_results& results) {
                           const located_place place = look_up(async, *search, id, context);
                           if (!write_located_place(place, files, write, results, results))
                               *failed = true;
                       });
    if (*failed)
        popup.show_message(icon::program, locate_title, location_not_found_text);
    close_places_file(state);
}

}  // namespace

located_place place_of(const place_record& record)
{
    located_place place;
    place.id = record.id;
    place.city = record.name.c_str();
    place.state = record.state.c_str();
    place.country = record.country.c_str();
    place.latitude = record.latitude;
    place.longitude = record.longitude;
    return place;
}

// The id is not set here, so a web place keeps located_place's default id, and location_edits
// passes that value on as place_id.
located_place place_of(const place_details& details)
{
    located_place place;
    place.city = details.city;
    place.state = details.state;
    place.country = details.country;
    place.latitude = details.latitude;
    place.longitude = details.longitude;
    return place;
}

// Sets only the place fields; the other edits stay as metadata_edits initialises them.
prop::metadata_edits location_edits(const located_place& place)
{
    prop::metadata_edits edits;
    edits.place_id = static_cast<std::int32_t>(place.id);
    edits.city = str::string_pool::instance().intern(place.city);
    edits.state = str::string_pool::instance().intern(place.state);
    edits.country = str::string_pool::instance().intern(place.country);
    edits.latitude = place.latitude;
    edits.longitude = place.longitude;
    return edits;
}

platform::result<void> write_located_place(const located_place& place, const std::vector<file_path>& files,
                                           const prop::xmp_io::write_options& options, results_i& results,
                                           status_i& status, platform::write_fs_i& fs)
{
    // An empty place must still complete the run, or the pop-up would go on waiting. On the other
    // path write_metadata_edits does the completing, so each path completes once.
    if (place.empty()) {
        results.complete_with_message("");
        return platform::result<void>::failure(ENOENT, location_not_found_text);
    }
    write_metadata_edits(files, location_edits(place), options, results, status, fs);
    // Success means the place was found and the run was made; files that could not be written are
    // recorded in `results`, not returned here.
    return platform::result<void>::success();
}

places_service places_service_of(const service_identifiers& services)
{
    places_service service;
    service.host = services.places_host;
    service.key = services.places_key;
    // Starts from the place service's own default fetch options and lets the service identifiers
    // adjust them.
    service.options = service_fetch_options(services, places_service::default_options());
    return service;
}

map_service map_service_of(const service_identifiers& services)
{
    map_service service;
    service.script_address = services.maps_script;
    service.key = services.maps_key;
    return service;
}

std::shared_ptr<command_i> make_locate_command()
{
    return std::make_shared<locate_command>();
}

}  // namespace te
