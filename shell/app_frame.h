// shell/app_frame.h: the main window and the owner of what lives for the
// whole run: the five task queues, the worker threads, the wait registry,
// the render window. Construction makes no thread and shows nothing;
// open() places and shows the window and starts the threads. Closing the
// window (or destroying the frame) stops the run: the closing flag and the
// exit event are set, every thread is joined, then the placement is saved.
// User-interface thread only; other threads reach the frame through its
// queues and the run's events.
#pragma once

#include "foundation/app_context.h"
#include "platform/screen_saver_inhibitor.h"
#include "platform/task_queue.h"
#include "render/window_view.h"
#include "shell/frame_hooks.h"
#include "shell/idle_watch.h"
#include "shell/wait_registry.h"

#include <QWidget>

#include <string>
#include <thread>
#include <vector>

namespace platform {
class registry;
}

namespace render {
class render_window;
}

namespace te {

class app_frame final : public QWidget {
public:
    // The frame's title and its smallest size.
    static constexpr const char* title = "Tessavorin";
    static constexpr int min_width = 640;
    static constexpr int min_height = 320;

    // A hidden frame for the run `context` opened on `start_argument`; its
    // registry reacts through `hooks`; its placement is read from and saved
    // to `settings` (null: neither). All three must outlive the frame. With
    // `use_opengl` off the render window draws no frames (tests).
    app_frame(app_context& context, std::string start_argument, frame_hooks& hooks,
              platform::registry* settings, bool use_opengl, bool use_gpu);
    // Stops the run as closing does, when that has not happened.
    ~app_frame() override;

    // Places the window (the saved placement, else 960 × 640 centred on the
    // primary screen), shows it and starts the worker threads.
    void open();

    // Stops the run once: sets the closing flag and the exit event, joins
    // every thread, lets the screen saver run again and saves the placement
    // and "Address". Later calls do nothing.
    void shut_down();

    // Refills the wait registry: the user-interface queue, then the layout,
    // refresh, summaries, repaint, navigation and media-frame events.
    void register_wait_handles();

    // Puts a task on the user-interface queue that shows `text` in the
    // fatal-error dialog and then closes the window. Any thread.
    void post_fatal_error(const std::string& text);

    const std::string& start_argument() const { return m_start_argument; }
    std::size_t thread_count() const { return m_threads.size(); }
    render::render_window& render() { return *m_render; }

    platform::task_queue database_queue;
    platform::task_queue ui_queue;
    platform::task_queue async_queue;
    platform::task_queue locations_queue;
    platform::task_queue media_preview_queue;
    // Off (inhibited) while media plays; allowed again when the run stops.
    platform::screen_saver_inhibitor screen_saver;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void start_threads();
    void show_fatal_error(const std::string& text);

    app_context& m_context;
    frame_hooks& m_hooks;
    platform::registry* m_settings;
    std::string m_start_argument;
    render::null_window_state m_window_state;
    render::render_window* m_render;
    wait_registry m_registry;
    idle_watch m_idle;
    std::vector<std::thread> m_threads;
    bool m_shut_down = false;
};

}  // namespace te
