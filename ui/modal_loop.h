// ui/modal_loop.h: how a pop-up dialog waits until it closes. The shell
// owns the program's nested loop (it keeps serving the wait registry and
// ends when the program exits); the dialog toolkit sits below the shell,
// so it defines this interface and the shell sets its loop on the run's
// context (app_context::modal_loop) at start; tests set theirs there.
// Without one, pop-ups wait in a plain nested Qt event loop.
// User-interface thread only.
#pragma once

namespace platform {
class event;
}

namespace te {
class app_context;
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

// The loop the pop-ups of `context` run: its own, else a local_modal_loop.
modal_loop_i& modal_loop_of(const te::app_context& context);

// Sets `loop` as the pop-ups' loop of `context` while it lives, and puts the
// previous one back at its end. `context` and `loop` must outlive the scope.
class modal_loop_scope {
public:
    modal_loop_scope(te::app_context& context, modal_loop_i& loop);
    ~modal_loop_scope();
    modal_loop_scope(const modal_loop_scope&) = delete;
    modal_loop_scope& operator=(const modal_loop_scope&) = delete;

private:
    te::app_context& m_context;
    modal_loop_i* m_previous;
};

}  // namespace ui
