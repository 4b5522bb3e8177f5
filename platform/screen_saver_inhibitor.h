// platform/screen_saver_inhibitor.h: keeps the screen saver and display
// power saving off while media plays, through the desktop's
// org.freedesktop.ScreenSaver.Inhibit D-Bus call. The user's own power
// settings are never changed; the desktop drops the inhibition when the
// process ends. User-interface thread only.
#pragma once

#include <cstdint>

namespace platform {

class screen_saver_inhibitor final {
public:
    // Allowed (no inhibition held).
    screen_saver_inhibitor();
    // Releases a held inhibition.
    ~screen_saver_inhibitor();
    screen_saver_inhibitor(const screen_saver_inhibitor&) = delete;
    screen_saver_inhibitor& operator=(const screen_saver_inhibitor&) = delete;

    // Nothing when `allowed` equals the current state. Not allowed: asks the
    // session bus for an inhibition and keeps its cookie; allowed: releases
    // the cookie. Returns false when the session bus or the screen saver
    // service cannot be reached (the state still changes, so a later call
    // does not repeat the request).
    bool allow(bool allowed);

    bool allowed() const { return m_allowed; }
    // True while an inhibition cookie is held.
    bool inhibiting() const { return m_cookie != 0; }

private:
    bool m_allowed = true;
    std::uint32_t m_cookie = 0;
};

}  // namespace platform
