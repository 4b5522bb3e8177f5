// shell/media_display.h: the media display of the browsing state: the item
// it shows, the elements drawn for it (first = the shown picture), the
// newest video frame's time, the open media's snapshot, whether a newly
// shown item starts playing, the slideshow, the area the display fills and
// the audio devices offered; the player and the clock it shares with the
// player.
//
// Invariants: media is open exactly when the snapshot has audio or video,
// and plays when, in addition, the clock's state is playing; the slideshow
// tick count is 0 whenever the slideshow is stopped.
//
// User-interface thread only; the clock is shared with the player's threads
// under its own rules.
#pragma once

#include "foundation/no_copy.h"
#include "media/av_clock.h"
#include "media/av_session.h"
#include "media/geometry.h"
#include "metadata/image.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace te {
class av_player_i;
}

namespace te {

class drawable_item;
class file_item;
class item_set;
class settings;
struct texture_state;

class media_display final : public no_copy {
public:
    // An empty display that plays through `player` on `clock` and reads
    // "ShowRotated" from `options`; all outlive it.
    media_display(const settings& options, av_player_i& player, av_clock& clock);
    // Drops the elements first: their work may still hold the items.
    ~media_display();

    av_player_i& player() { return m_player; }
    av_clock& clock() { return m_clock; }
    const av_clock& clock() const { return m_clock; }

    // ---- What is shown.

    // The item the display belongs to; empty when none.
    const std::shared_ptr<file_item>& shown_item() const { return m_shown_item; }
    void set_shown_item(std::shared_ptr<file_item> item) { m_shown_item = std::move(item); }
    // The selection changed to `selected`: a single selected file becomes
    // the shown item, any other selection shows none.
    void show_selection(const item_set& selected);
    // The name of the shown item; "" when none.
    std::string shown_name() const;

    // The elements drawn, first = the shown picture.
    const std::vector<std::shared_ptr<texture_state>>& elements() const { return m_elements; }
    void add_element(std::shared_ptr<texture_state> element) { m_elements.push_back(std::move(element)); }
    // Lets go of every element (their textures with them).
    void clear_elements() { m_elements.clear(); }

    // The rounded current place of the first element; empty when nothing is
    // displayed.
    pix::recti rect() const;
    // The pixel size of the first element (its picture's size when it stands
    // for none), width and height exchanged for orientations 5-8 while
    // "ShowRotated" is on; 0 × 0 when nothing is displayed.
    pix::sizei pixel_size() const;
    // The picture of the element showing `item` (the same object); an empty
    // picture when none does.
    pix::image find_loaded_image(const drawable_item* item) const;

    // The presentation time of the newest video frame, seconds; -1 none.
    double video_frame_time() const { return m_video_frame_time; }
    void set_video_frame_time(double seconds) { m_video_frame_time = seconds; }

    // The area the display fills, set by the views when they lay out.
    pix::sizei panel_size() const { return m_panel_size; }
    void set_panel_size(pix::sizei size) { m_panel_size = size; }

    // ---- Playback.

    // Whether a newly shown media item starts playing (true at first).
    bool play_requested() const { return m_play_requested; }
    void set_play_requested(bool play) { m_play_requested = play; }

    // The snapshot of the open media.
    const av_media_info& info() const { return m_info; }
    void set_info(av_media_info info) { m_info = std::move(info); }
    // Media with sound or video is open / open and playing.
    bool is_open() const { return m_info.has_audio || m_info.has_video; }
    bool plays() const { return is_open() && m_clock.state == av_clock::state_playing; }

    // The audio output devices of the audio menu: menu number -> device.
    const std::map<int, std::string>& audio_devices() const { return m_audio_devices; }
    void set_audio_devices(std::map<int, std::string> devices) { m_audio_devices = std::move(devices); }

    // ---- Slideshow.

    bool slideshow() const { return m_slideshow; }
    std::int32_t slideshow_ticks() const { return m_slideshow_ticks; }
    void start_slideshow() { m_slideshow = true; }
    // Stops the slideshow and forgets its ticks.
    void stop_slideshow();
    // One timer tick of a running slideshow; nothing while it is stopped.
    void count_slideshow_tick();
    // The slideshow advanced: its tick count starts again.
    void restart_slideshow_ticks() { m_slideshow_ticks = 0; }

private:
    const settings& m_options;
    av_player_i& m_player;
    av_clock& m_clock;
    std::shared_ptr<file_item> m_shown_item;
    std::vector<std::shared_ptr<texture_state>> m_elements;
    double m_video_frame_time = -1.0;
    pix::sizei m_panel_size;
    bool m_play_requested = true;
    av_media_info m_info;
    std::map<int, std::string> m_audio_devices;
    bool m_slideshow = false;
    std::int32_t m_slideshow_ticks = 0;
};

}  // namespace te
