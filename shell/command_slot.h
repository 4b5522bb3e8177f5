// shell/command_slot.h: where the roles of the main window's content find
// the window commands (shell/window_commands.h). The content sets them once
// the window's command table exists and unsets them before it goes; while
// none is set, keys, buttons and menus that need them do nothing.
// User-interface thread only.
#pragma once

namespace te {

class window_commands_i;

class command_slot final {
public:
    // The commands set last; null while none is set.
    window_commands_i* get() const { return m_commands; }
    void set(window_commands_i* commands) { m_commands = commands; }

private:
    window_commands_i* m_commands = nullptr;
};

}  // namespace te
