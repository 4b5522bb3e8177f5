// commands/media_menu_popups.h: what the media context menu (40002) gains
// from the shown media and the sound devices: an "Audio tracks" popup
// when the media has more than one video or more than one audio stream
// (its entries only with more than one audio stream), and an "Audio output
// devices" popup only when there is more than one device; both go before
// "Toggle Volume". Plain function; user-interface thread.
#pragma once

#include "commands/menu_layout.h"

#include <map>
#include <string>
#include <vector>

namespace te {

struct av_media_info;
struct audio_device;

// Adds the popups to `menu` (menu 40002 as built) and returns the device
// table the device commands read: entry position -> device name; empty
// when the popup was left out.
std::map<int, std::string> add_media_popups(menu_entry& menu, const av_media_info& media,
                                            const std::vector<audio_device>& devices);

}  // namespace te
