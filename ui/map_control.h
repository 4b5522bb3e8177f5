// ui/map_control.h: the map under the place entry of the locate dialog,
// 200 pixels high and as wide as offered. The place entry moves it to the
// highlighted place: a web place by its id, an offline place by its
// coordinates; showing what it shows already runs nothing
// (web/map_scripts.h).
//
// The map is the program's map page in a web engine, a child window of the
// dialog. The engine is not part of every build: the run's context holds
// the maker of its pages (app_context::map_pages, ui/map_module.h) where it
// has one. Without a maker, or without a usable maps service in the
// configuration, the control says "The map is not available." and ignores
// the calls. User-interface thread only.
#pragma once

#include "ui/control_base.h"
#include "web/location_auto_complete.h"
#include "web/map_scripts.h"

#include <memory>
#include <string>

namespace ui {

inline constexpr char map_unavailable_text[] = "The map is not available.";

// A page that draws the map: its child window and its script runner.
class map_page_i {
public:
    virtual ~map_page_i() = default;
    // The page's window, a child of the dialog's host; null once deleted.
    virtual QWidget* window() = 0;
    // Runs `script` in the page; scripts given before the page's map exists
    // run, in order, once it does.
    virtual void run_script(const std::string& script) = 0;
};

// The maker of map pages (ui/map_module.h loads the program's).
class map_pages_i {
public:
    virtual ~map_pages_i() = default;
    // The page of `service` as a child window of `parent`; null when none
    // can be made.
    virtual std::unique_ptr<map_page_i> make(QWidget* parent, const te::map_service& service) = 0;
};

// A page for `service` in `host` from `pages`; null when `pages` is null or
// the service is not usable.
std::unique_ptr<map_page_i> make_map_page(map_pages_i* pages, control_host& host, const te::map_service& service);

class map_control final : public control_base, public te::place_map_i,
                          public std::enable_shared_from_this<map_control> {
public:
    // A map on `page` (null: the fallback text) that starts at `latitude`,
    // `longitude`.
    map_control(std::unique_ptr<map_page_i> page, double latitude, double longitude);
    ~map_control() override;

    bool available() const { return m_page != nullptr; }

    void show_place(const std::string& place_id) override;
    void show_location(double latitude, double longitude) override;

    void enable(bool on) override;
    void destroy_windows() override;
    // Width: as offered; height: 200.
    pix::sizei measure(const measure_context& context, int available) override;
    void position_windows(const measure_context& context, window_pos& batch) override;
    void draw(draw_context& context, QPoint offset) override;

private:
    std::unique_ptr<map_page_i> m_page;
    te::map_position m_position;
};

}  // namespace ui
