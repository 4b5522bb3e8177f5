// shell/app_frame.cpp: the main window made, opened and shut down (the
// run's threads started and stopped, the settings saved), and its
// fatal-error pop-up.
#include "shell/app_frame.h"

#include "foundation/date.h"
#include "foundation/error_log.h"
#include "platform/desktop_motion.h"
#include "platform/mount_watcher.h"
#include "platform/registry.h"
#include "render/colors.h"
#include "render/icon_numbers.h"
#include "render/logo_window.h"
#include "render/render_window.h"
#include "render/theme_colors.h"
#include "shell/folder_watch.h"
#include "shell/run_services.h"
#include "shell/settings_values.h"
#include "shell/settings_writes.h"
#include "shell/window_placement.h"
#include "ui/close.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/title.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSocketNotifier>
#include <QWindow>

#include <chrono>
#include <cstdint>
#include <optional>

namespace te {

namespace {

constexpr int default_width = 960;
constexpr int default_height = 640;

// The fatal-error pop-up's texts and width.
constexpr char fatal_title[] = "Tessavorin ERROR";
constexpr char fatal_lead[] = "Tessavorin has a serious problem and cannot continue.";
constexpr int fatal_width = 360;

}  // namespace

app_frame::app_frame(parts with, std::string start_argument, const render::opengl_probe& opengl, bool use_gpu)
    : m_context(with.context),
      m_values(with.values),
      m_run(with.run),
      m_delegate(with.delegate),
      m_updates(with.updates),
      m_store(with.store),
      m_start(std::move(with.start)),
      m_start_argument(std::move(start_argument)),
      m_logo_moves(platform::desktop_allows_animation()),
      m_render(new render::render_window(with.delegate.window_fades() ? *with.delegate.window_fades() : m_window_state,
                                         with.context.animate, opengl, use_gpu, this)),
      m_logo(new render::logo_window(with.context.jobs.running_jobs, m_logo_moves, this)),
      m_watch(new folder_watch([this] { schedule_refresh(); },
                               [this](const folder_path& folder) { m_delegate.folder_vanished(folder); }, this)),
      m_idle([this] { m_delegate.update_toolbar(); }, [this] { return !m_context.is_closing() && isVisible(); }),
      m_balloon({*this, m_delegate, *m_render, *m_logo, with.context.animate})
{
    setObjectName("TSVR_MAIN");
    setWindowTitle(title);
    setMinimumSize(min_width, min_height);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ui::qcolor_from_colorref(ui::theme_color(11)));
    setPalette(colours);
    setAutoFillBackground(true);
    m_timer.setInterval(timer_period_ms);
    m_timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { on_timer(); });
    QObject::connect(&m_animation, &QTimer::timeout, this, [this] { on_animation_timer(); });
    create_toolbars();
    make_search_box();
    register_wait_handles();
    watch_mounts();
}

app_frame::app_frame(parts with, std::string start_argument, bool use_opengl, bool use_gpu)
    : app_frame(std::move(with), std::move(start_argument),
                use_opengl ? render::opengl_probe::start() : render::opengl_probe::answered(false), use_gpu)
{
}

app_frame::~app_frame()
{
    shut_down();
}

void app_frame::open()
{
    // The workers first: the database opens and loads its rows while the
    // window and its OpenGL surface are made. What they report waits in the
    // user-interface queue until the window runs it.
    m_run.start(
        m_updates, [this](const std::string& text) { post_fatal_error(text); },
        [this](const std::string& text) {
            m_run.ui_queue.enqueue([this, text] { ui::message_box(m_context, this, title, text); });
        });
    // The start location's query runs on them too while the window and its
    // OpenGL surface are made: its items wait in the queue for the window.
    if (m_store)
        m_delegate.load_recents(*m_store);
    m_delegate.open_start_location(m_start_argument, m_start);
    // The OpenGL probe has run beside all of the above; its answer is needed
    // now, before the window is made.
    m_render->make_surface();
    // Placed once the surface is there: an OpenGL surface made later makes
    // the native window anew, and the new one forgets a maximised state.
    place_window(*this, m_store, QSize(default_width, default_height));
    show();
    // Keys go to the grid from the first one on, not to the first control
    // of the tab order.
    m_render->setFocus(Qt::OtherFocusReason);
    m_opened = true;
    if (QWindow* window = windowHandle()) {
        follow_screen(window->screen());
        QObject::connect(window, &QWindow::screenChanged, this, [this](QScreen* screen) {
            follow_screen(screen);
            m_delegate.desktop_changed();
        });
    }
    qApp->installEventFilter(this);
    wake_timers();
}

void app_frame::come_forward()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

std::size_t app_frame::thread_count() const
{
    return m_run.thread_count();
}

void app_frame::shut_down()
{
    if (m_shut_down)
        return;
    m_shut_down = true;
    if (m_opened)
        qApp->removeEventFilter(this);
    m_timer.stop();
    m_animation.stop();
    m_balloon.stop();
    m_logo->stop();
    // The OpenGL surface goes first, while every native window is still
    // there: no paint or expose left in the queue can reach it afterwards.
    m_render->close_surface();
    if (m_mount_notices)
        m_mount_notices->setEnabled(false);
    QObject::disconnect(m_screen_scale);
    m_delegate.close_media();
    (void)m_run.stop(std::chrono::milliseconds(close_grace_ms));
    screen_saver.allow(true);
    if (m_store)
        save_window_state(/*recents_only=*/false);
}

void app_frame::save_window_state(bool recents_only)
{
    // Settings that cannot be written are left as they were on disk, and
    // the log tells. A run that ends in full screen starts the next one as
    // the window was before it.
    settings_writes writes;
    writes.note(save_placement(isFullScreen() && !m_placement_before_full_screen.isEmpty() ? m_placement_before_full_screen
                                                                                          : saveGeometry(),
                               *m_store),
                nullptr, "WindowGeometry");
    if (const std::optional<std::string> address = m_delegate.address())
        writes.note(m_store->write_string(*address, nullptr, "Address"), nullptr, "Address");
    writes.tell();
    m_delegate.save_recents(*m_store);
    if (!recents_only) {
        const auto today = static_cast<std::int32_t>(date_t::now().day_number());
        m_values.record_features(m_context.feature_usage.load());
        if (const platform::result<void> saved = m_values.save(*m_store, m_context.secrets, today); !saved)
            log_line(saved.text());
    }
    if (const platform::io_result written = m_store->save(); !written)
        log_line("The settings file could not be written (" + written.text()
                 + "): it keeps the settings saved before.");
}

void app_frame::post_fatal_error(const std::string& text)
{
    m_run.ui_queue.enqueue([this, text] { show_fatal_error(text); });
}

void app_frame::show_fatal_error(const std::string& text)
{
    // The pop-up disables the window while it shows; once it is closed the
    // window closes the normal way, which saves the settings and ends the
    // run's threads, and the program ends with it.
    {
        ui::messge_popup popup(m_context, this);
        ui::control_host& host = popup.host();
        popup.show_controls({std::make_shared<ui::Title>(host, icon::program, fatal_title),
                             std::make_shared<ui::Label>(host, fatal_lead), std::make_shared<ui::Label>(host, text),
                             std::make_shared<ui::Close>(host)},
                            fatal_width);
        popup.run_modal();
        host.set_controls({});
    }
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void app_frame::closeEvent(QCloseEvent* event)
{
    if (m_delegate.keep_open_for_unsaved_changes()) {
        event->ignore();
        return;
    }
    shut_down();
    event->accept();
}

}  // namespace te
