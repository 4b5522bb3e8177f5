// ui/modal_loop.h: how a pop-up dialog waits until it closes. The shell
// owns the program's nested loop (it keeps serving the wait registry and
// ends when the program exits); the dialog toolkit sits below the shell,
// so it defines this interface and the shell installs its loop at start.
// Without an installed loop, pop-ups wait in a plain nested Qt event loop.
// User-interface thread only.
#pragma once

namespace platform {
class event;
}

namespace ui {

class modal_loop_i {
public:
    virtual ~modal_loop_i() = default;
    // Runs a nested event loop until `close_event` is set (or the loop's
    // owner ends it, as the shell does when the program exits).
    virtual void run(platform::event& close_event) = 0;
};

// Runs a nested Qt event loop until `close_event` is set (an automatic
// event is cleared by it) or `exit_event`, when given, is set (it stays
// set). Returns at once when either is set already.
void run_until_set(platform::event& close_event, platform::event* exit_event = nullptr);

// run_until_set on the close event alone.
class local_modal_loop final : public modal_loop_i {
public:
    void run(platform::event& close_event) override;
};

// The loop pop-ups run: the installed one, else a local_modal_loop.
modal_loop_i& current_modal_loop();

// Installs `loop` as the loop of every pop-up while it lives, and puts the
// previous one back at its end. `loop` must outlive the scope.
class modal_loop_scope {
public:
    explicit modal_loop_scope(modal_loop_i& loop);
    ~modal_loop_scope();
    modal_loop_scope(const modal_loop_scope&) = delete;
    modal_loop_scope& operator=(const modal_loop_scope&) = delete;

private:
    modal_loop_i* m_previous;
};

}  // namespace ui
