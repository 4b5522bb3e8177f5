// shell/frame_keys.cpp: the keys of the main window's content.
#include "shell/frame_keys.h"

#include "media/av_clock.h"
#include "platform/virtual_keys.h"
#include "shell/chrome_updates.h"
#include "shell/command_slot.h"
#include "shell/edit_content.h"
#include "shell/frame_views.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"
#include "shell/volume_levels.h"
#include "shell/window_commands.h"

namespace te {

// Each listed key counts as handled even when it finds nothing to do: the stop keys return true
// while nothing plays. Only keys outside the list return false.
bool frame_keys::on_special_key(int key)
{
    view_state& state = m_parts.state;
    navigation_state& navigation = state.navigation();
    switch (key) {
    case platform::vk::escape: return on_escape();
    case platform::vk::f11:
    case platform::vk::browser_home: (void)m_parts.reactions.toggle_full_screen(); return true;
    case platform::vk::browser_refresh: navigation.reopen(); return true;
    case platform::vk::browser_stop:
    case platform::vk::media_stop:
        if (state.media().plays())
            state.playback().stop_playing();
        return true;
    case platform::vk::media_play_pause: state.playback().toggle_play(); return true;
    case platform::vk::volume_mute:
    case platform::vk::volume_down:
    case platform::vk::volume_up: change_volume(key); return true;
    case platform::vk::browser_back:
        // Back first leaves whatever view covers the items, and only a press in the items view
        // moves through the history. From the media view, two presses are needed to reach the
        // previous search.
        if (navigation.shown_view() != te::view_mode::items) {
            navigation.show_view(te::view_mode::items);
            return true;
        }
        (void)navigation.browse_back();
        return true;
    case platform::vk::browser_forward: (void)navigation.browse_forward(); return true;
    default: return false;
    }
}

// The "Volume" setting keeps the chosen level while the clock holds what is heard. Muting puts 0
// in the clock only, so unmuting can restore the level from the setting.
void frame_keys::change_volume(int key)
{
    av_clock& clock = m_parts.clock;
    settings& values = m_parts.values;
    if (key == platform::vk::volume_mute) {
        const bool muted = !clock.muted.load();
        clock.muted = muted;
        clock.volume = muted ? 0 : values.volume.load();
    } else {
        const int volume = values.volume.load();
        values.volume = key == platform::vk::volume_up ? volume_up(volume) : volume_down(volume);
        // While muted, a step changes the setting alone. The clock stays at 0 and takes the new
        // level on unmuting.
        if (!clock.muted.load())
            clock.volume = values.volume.load();
    }
    m_parts.reactions.media_state_changed();
}

bool frame_keys::on_key(int qt_key, int qt_modifiers)
{
    // The editor's own keys (Enter saves) come before the accelerators.
    const auto modifiers = static_cast<Qt::KeyboardModifiers>(qt_modifiers);
    const key_state keys{(modifiers & Qt::ControlModifier) != 0, (modifiers & Qt::ShiftModifier) != 0,
                         (modifiers & Qt::AltModifier) != 0};
    frame_views& views = m_parts.views;
    if (views.editor_shown() && views.editor().view().on_key_down(platform::virtual_key(qt_key), keys))
        return true;
    // The slot may hold no commands, and then the key is reported as not taken.
    window_commands_i* commands = m_parts.commands.get();
    return commands && commands->key_pressed(qt_key, qt_modifiers);
}

// One press undoes one thing, so the order of the tests decides what goes first. In a full-screen
// slideshow with a video playing, the first test fails and the press leaves full screen; a later
// press in the items view reaches the last test if something still plays.
bool frame_keys::on_escape()
{
    view_state& state = m_parts.state;
    media_display& media = state.media();
    if (media.slideshow() && !media.plays()) {
        media.stop_slideshow();
        state.request_repaint();
        m_parts.chrome.apply_screen_saver();
        return true;
    }
    if (state.window().full_screen()) {
        (void)m_parts.reactions.toggle_full_screen();
        return true;
    }
    // While the editor shows, the press ends here, so the return to the items view below serves
    // the other views.
    if (m_parts.views.editor_shown()) {
        m_parts.views.editor().view().cancel();
        return true;
    }
    if (state.navigation().shown_view() != te::view_mode::items) {
        state.navigation().show_view(te::view_mode::items);
        return true;
    }
    if (media.slideshow() || media.plays()) {
        state.playback().stop_playing();
        state.request_repaint();
        return true;
    }
    return false;
}

}  // namespace te
