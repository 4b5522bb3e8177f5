// commands/media_menu_popups.cpp: audio tracks and devices in the media
// context menu.
#include "commands/media_menu_popups.h"

#include "media/av_session.h"
#include "media/pulse_audio_output.h"
#include "render/command_ids.h"

#include <algorithm>

namespace te {

namespace {

QString plain(const std::string& text)
{
    return QString::fromStdString(text).replace('&', "&&");
}

// Inserts `popup` before the entry of `before` (at the end when absent),
// with its sub-menu id from the position it takes.
void insert_before(menu_entry& menu, menu_entry popup, int before)
{
    auto at = std::find_if(menu.children.begin(), menu.children.end(),
                           [before](const menu_entry& e) { return e.id == before; });
    popup.id = command_id::submenu_base + static_cast<int>(at - menu.children.begin());
    menu.children.insert(at, std::move(popup));
}

}  // namespace

std::map<int, std::string> add_media_popups(menu_entry& menu, const av_media_info& media,
                                            const std::vector<audio_device>& devices)
{
    if (media.video_streams.size() > 1 || media.audio_streams.size() > 1) {
        menu_entry tracks;
        tracks.text = "Audio tracks";
        if (media.audio_streams.size() > 1) {
            // Numbered as the container numbers its streams: that number is
            // what the track command asks the player to open.
            for (const av_stream_entry& stream : media.audio_streams) {
                menu_entry track;
                track.id = command_id::first_track + stream.index;
                track.text = plain("Audio track " + std::to_string(stream.index) + " " + stream.title);
                tracks.children.push_back(std::move(track));
            }
        }
        insert_before(menu, std::move(tracks), command_id::volume);
    }
    std::map<int, std::string> table;
    if (devices.size() <= 1)
        return table;
    menu_entry outputs;
    outputs.text = "Audio output devices";
    for (std::size_t n = 0; n < devices.size(); ++n) {
        menu_entry device;
        device.id = command_id::first_device + static_cast<int>(n);
        device.text = plain(devices[n].description.empty() ? std::string("Default") : devices[n].description);
        outputs.children.push_back(std::move(device));
        table[static_cast<int>(n)] = devices[n].name;
    }
    insert_before(menu, std::move(outputs), command_id::volume);
    return table;
}

}  // namespace te
