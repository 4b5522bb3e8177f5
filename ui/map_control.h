// ui/map_control.h: the map under the place entry of the locate dialog,
// 200 pixels high and as wide as offered. The place entry moves it to the
// highlighted place: a web place by its id, an offline place by its
// coordinates; showing what it shows already runs nothing
// (web/map_scripts.h).
//
// The page that draws the map runs in a web engine, which this build does
// not carry: the control then says "The map is not available." and ignores
// the calls. A build with an engine hands its page's script runner to the
// control. User-interface thread only.
#pragma once

#include "ui/control_base.h"
#include "web/location_auto_complete.h"
#include "web/map_scripts.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

inline constexpr char map_unavailable_text[] = "The map is not available.";

class map_control final : public control_base, public te::place_map_i,
                          public std::enable_shared_from_this<map_control> {
public:
    // Runs one script in the map's page.
    using script_runner = std::function<void(const std::string& script)>;

    // A map whose page runs scripts through `run` (empty: no page, the
    // fallback text). The page starts at `latitude`, `longitude`.
    map_control(control_host& host, script_runner run, double latitude, double longitude);

    bool available() const { return static_cast<bool>(m_run); }

    void show_place(const std::string& place_id) override;
    void show_location(double latitude, double longitude) override;

    // Width: as offered; height: 200.
    pix::sizei measure(const measure_context& context, int available) override;
    void draw(draw_context& context, QPoint offset) override;

private:
    script_runner m_run;
    te::map_position m_position;
};

}  // namespace ui
