// shell/app_frame.cpp: the main window, its layout, timer, folder watch,
// registry, threads and close.
#include "shell/app_frame.h"

#include "foundation/date.h"
#include "foundation/error_log.h"
#include "platform/registry.h"
#include "platform/virtual_keys.h"
#include "render/colors.h"
#include "render/image_lists.h"
#include "render/logo_window.h"
#include "render/menu_ids.h"
#include "render/render_window.h"
#include "render/resource_cache.h"
#include "render/theme_colors.h"
#include "shell/folder_watch.h"
#include "shell/modal_loop.h"
#include "shell/run_services.h"
#include "shell/search_edit.h"
#include "views/nav_status_bar.h"
#include "views/navigation_panel.h"
#include "shell/settings_values.h"
#include "shell/window_placement.h"
#include "ui/message_popup.h"
#include "ui/window_pos.h"
#include "views/edit_panel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdint>

namespace te {

namespace {

constexpr int default_width = 960;
constexpr int default_height = 640;

// The error dialog's texts and width.
constexpr char error_title[] = "Tessavorin ERROR";
constexpr char error_lead[] =
    "Tessavorin goes on without it: folders are read from the disk, and nothing is indexed or kept.";
constexpr int error_width = 360;

// The main menu's button, where the folder toolbar goes.
constexpr int main_menu_icon = 38;
constexpr char main_menu_tip[] = "More options and controls";
// The tests button, shown left of it while the self-test's data is there.
constexpr int tests_menu_icon = 49;
constexpr char tests_menu_tip[] = "Tests and updates";

constexpr char timer_place[] = "void __thiscall app_frame::on_timer(void)";
constexpr char animation_place[] = "void __thiscall view_state::animation_tick(void)";
constexpr char secrets_kept_text[] =
    "No keyring answered: the passwords and sign-ins of this run were not stored.";

void place(QWidget& child, const placed_child& where)
{
    const pix::recti& r = where.rect;
    child.setGeometry(r.left, r.top, r.width(), r.height());
    child.setVisible(where.shown && r.width() > 0 && r.height() > 0);
}

}  // namespace

app_frame::app_frame(parts with, std::string start_argument, bool use_opengl, bool use_gpu)
    : m_context(with.context),
      m_values(with.values),
      m_run(with.run),
      m_hooks(with.hooks),
      m_updates(with.updates),
      m_store(with.store),
      m_start(std::move(with.start)),
      m_start_argument(std::move(start_argument)),
      m_render(new render::render_window(m_window_state, with.context.animate, use_opengl, use_gpu, this)),
      m_logo(new render::logo_window(with.context.jobs.running_jobs, with.context.animate, this)),
      m_watch(new folder_watch([this] { schedule_refresh(); },
                               [this](const folder_path& folder) { m_hooks.folder_vanished(folder); }, this)),
      m_idle([this] { m_hooks.update_toolbar(); }, [this] { return !m_context.is_closing() && isVisible(); }),
      m_menu_button(new QToolButton(this)),
      m_tests_button(new QToolButton(this))
{
    m_menu_button->setObjectName("TSVR_MAIN_MENU");
    m_menu_button->setIcon(QPixmap::fromImage(::ui::large_icons().icon(main_menu_icon)));
    m_menu_button->setIconSize(QSize(32, 32));
    m_menu_button->setAutoRaise(true);
    m_menu_button->setFocusPolicy(Qt::NoFocus);
    m_menu_button->setToolTip(main_menu_tip);
    QObject::connect(m_menu_button, &QToolButton::clicked, this, [this] {
        m_hooks.show_menu(menu_id::main, QRect(m_menu_button->mapToGlobal(QPoint(0, 0)), m_menu_button->size()),
                          this);
    });
    m_tests_button->setObjectName("TSVR_TEST_MENU");
    m_tests_button->setIcon(QPixmap::fromImage(::ui::large_icons().icon(tests_menu_icon)));
    m_tests_button->setIconSize(QSize(32, 32));
    m_tests_button->setAutoRaise(true);
    m_tests_button->setFocusPolicy(Qt::NoFocus);
    m_tests_button->setToolTip(tests_menu_tip);
    m_tests_button->hide();
    QObject::connect(m_tests_button, &QToolButton::clicked, this, [this] {
        m_hooks.show_menu(menu_id::test,
                          QRect(m_tests_button->mapToGlobal(QPoint(0, 0)), m_tests_button->size()), this);
    });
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
    if (auto suggestions = m_hooks.search_suggestions()) {
        search_box_hooks box_hooks;
        box_hooks.focus_view = [this] { m_render->setFocus(Qt::OtherFocusReason); };
        box_hooks.current_text = [this] {
            std::string text;
            (void)m_hooks.address(text);
            return text;
        };
        m_search = new search_edit(*this, std::move(suggestions), std::move(box_hooks));
        m_search->hide();
    }
    register_wait_handles();
}

app_frame::~app_frame()
{
    shut_down();
}

void app_frame::open()
{
    if (!m_store || !restore_placement(*this, *m_store)) {
        QRect place(0, 0, default_width, default_height);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            place.moveCenter(screen->availableGeometry().center());
        setGeometry(place);
    }
    show();
    m_run.start(
        m_updates, [this](const std::string& text) { post_error(text); },
        [this](const std::string& text) {
            m_run.ui_queue.enqueue([this, text] { ui::message_box(this, title, text); });
        });
    m_opened = true;
    qApp->installEventFilter(this);
    wake_timers();
    if (m_store)
        m_hooks.load_recents(*m_store);
    m_hooks.open_start_location(m_start_argument, m_start);
}

void app_frame::wake_timers()
{
    if (!m_opened || m_shut_down)
        return;
    if (!m_timer.isActive())
        m_timer.start();
    if (!m_animation.isActive())
        m_animation.start(m_hooks.animation_period());
    m_logo->wake();
}

bool app_frame::timers_running() const
{
    return m_timer.isActive() || m_animation.isActive() || m_logo->ticking();
}

void app_frame::schedule_refresh()
{
    m_refresh_countdown = refresh_delay_ticks;
    wake_timers();
}

bool app_frame::frame_timer_wanted() const
{
    const job_counters& jobs = m_context.jobs;
    return m_refresh_countdown > 0 || jobs.running_jobs.load() > 0 || jobs.indexing_count.load() > 0 ||
           jobs.scanning_items.load() > 0 || m_hooks.timers_wanted();
}

bool app_frame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        wake_timers();
        // While a pop-up has disabled the frame its keys are the pop-up's,
        // also when the window system left the keyboard on the frame.
        if (!isEnabled())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget != this && !isAncestorOf(widget)) || qobject_cast<QLineEdit*>(widget) ||
            qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (m_hooks.on_special_key(platform::virtual_key(key->key())))
            return true;
        // The view and the accelerators see a key once: as it reaches the
        // focus widget, not again as it travels up to its parents.
        if (QWidget* focus = QApplication::focusWidget(); focus && focus != widget)
            return false;
        return m_hooks.on_key(key->key(), static_cast<int>(key->modifiers()));
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Show:
    case QEvent::Resize:
        wake_timers();
        return false;
    default: return false;
    }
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
    m_logo->stop();
    m_hooks.close_media();
    m_run.stop();
    screen_saver.allow(true);
    if (m_store)
        save_state();
}

void app_frame::save_state()
{
    save_placement(*this, *m_store);
    if (std::string address; m_hooks.address(address))
        m_store->write_string(address, nullptr, "Address");
    m_hooks.save_recents(*m_store);
    const auto today = static_cast<std::int32_t>(date_t::now().day_number());
    m_values.record_features(m_context.feature_usage.load());
    if (!m_values.save(*m_store, m_context.secrets, today))
        log_line(secrets_kept_text);
    m_store->save();
}

void app_frame::register_wait_handles()
{
    global_events& events = m_context.events;
    platform::task_queue& ui_queue = m_run.ui_queue;
    // Each of them may start work or movement: the timers wake first.
    m_registry.assign({
        {&ui_queue.wake_event(), [this, &ui_queue] { wake_timers(); ui_queue.run(); }},
        {&events.layout, [this] { wake_timers(); m_hooks.update_layout(); }},
        {&events.refresh, [this] { wake_timers(); m_hooks.reopen(); }},
        {&events.summaries, [this] { wake_timers(); m_hooks.summaries_changed(); }},
        {&events.repaint, [this] { wake_timers(); m_render->request_frame(); }},
        {&events.navigation, [this] { wake_timers(); m_hooks.refresh_navigation(); }},
        {&events.media_frame, [this] { wake_timers(); m_render->request_frame(); }},
    });
}

frame_layout_input app_frame::layout_input() const
{
    frame_layout_input in;
    in.width = width();
    in.height = height();
    in.font_height = ui::get_font_height(0);
    in.mode = m_hooks.view_mode();
    in.full_screen = m_hooks.full_screen();
    in.show_nav_bar = m_values.show_nav_bar;
    in.show_media_tools = m_values.show_media_tools;
    in.view_uses_render = m_hooks.view_uses_render();
    // The toolbars of the top strip are one height (32-pixel icons), which
    // centres them in the strip; only the main menu's button is built.
    const QSize button = m_menu_button->sizeHint();
    const int tests_width = m_hooks.tests_offered() ? m_tests_button->sizeHint().width() : 0;
    in.folder_toolbar = {tests_width + button.width(), button.height()};
    in.browse_toolbar = {0, button.height()};
    return in;
}

void app_frame::update_layout()
{
    m_layout = lay_out_frame(layout_input());
    // The folder toolbar: the tests button (when offered), then the menu's.
    placed_child tests = m_layout.folder_toolbar;
    placed_child menu = m_layout.folder_toolbar;
    tests.shown = tests.shown && m_hooks.tests_offered();
    tests.rect.right = tests.shown ? tests.rect.left + m_tests_button->sizeHint().width() : tests.rect.left;
    menu.rect.left = tests.rect.right;
    place(*m_tests_button, tests);
    place(*m_menu_button, menu);
    if (m_search)
        place(*m_search, m_layout.search);
    if (m_navigation)
        place(*m_navigation, m_layout.navigation);
    if (m_nav_strip)
        place(*m_nav_strip, m_layout.status_bar);
    place(*m_logo, m_layout.logo);
    place(*m_render, m_layout.render);
    if (m_edit_panel) {
        ui::window_pos moves(0, 0);
        m_edit_panel->place(moves, m_layout.edit_panel.rect, m_layout.edit_panel.shown);
        moves.apply();
    }
}

void app_frame::set_edit_panel(edit_panel* panel)
{
    m_edit_panel = panel;
    update_layout();
}

void app_frame::set_navigation(navigation_panel* panel, nav_status_bar* strip)
{
    m_navigation = panel;
    m_nav_strip = strip;
    update_layout();
}

bool app_frame::set_full_screen(bool on)
{
    if (on == isFullScreen())
        return false;
    if (on) {
        m_was_maximized = isMaximized();
        m_normal_geometry = m_was_maximized ? normalGeometry() : geometry();
        showFullScreen();
    } else {
        showNormal();
        setGeometry(m_normal_geometry);
        if (m_was_maximized)
            showMaximized();
    }
    update_layout();
    return true;
}

void app_frame::show_search_text(const std::string& text)
{
    if (m_search)
        m_search->show_search_text(text);
}

void app_frame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update_layout();
}

void app_frame::items_changed(const std::vector<folder_path>& folders, bool folders_changed)
{
    if (!folders_changed)
        return;
    m_watch->watch(folders);
    m_render->setFocus();
}

std::vector<folder_path> app_frame::watched_folders() const
{
    return m_watch->watched();
}

void app_frame::on_timer()
{
    try {
        if (!isVisible()) {
            m_timer.stop();  // showing the window wakes it again
            return;
        }
        m_hooks.timer_tick();
        if (m_refresh_countdown > 0 && m_context.jobs.media_release_guards == 0 && --m_refresh_countdown == 0)
            m_hooks.reopen();
        if (!m_animation.isActive() && !m_shut_down)
            m_animation.start(m_hooks.animation_period());  // the tick may have aimed a fade
        if (!frame_timer_wanted())
            m_timer.stop();
    } catch (const std::exception& error) {
        log_exception(timer_place, error);
    }
}

void app_frame::on_animation_timer()
{
    try {
        m_hooks.animation_tick();
        if (!m_hooks.animating()) {
            m_animation.stop();  // nothing moves: the next event wakes it
            return;
        }
        if (const int period = m_hooks.animation_period(); period != m_animation.interval())
            m_animation.setInterval(period);
    } catch (const std::exception& error) {
        log_exception(animation_place, error);
    }
}

void app_frame::post_error(const std::string& text)
{
    m_run.ui_queue.enqueue([this, text] { show_error(text); });
}

void app_frame::show_error(const std::string& text)
{
    QDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.setFixedWidth(error_width);
    auto* layout = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(error_title, &dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    for (const QString& line : {QString::fromStdString(text), QString(error_lead)}) {
        auto* label = new QLabel(line, &dialog);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* close_button = new QPushButton("&Close", &dialog);
    layout->addWidget(close_button);
    platform::event closed;
    QObject::connect(close_button, &QPushButton::clicked, &dialog, [&] { closed.set(); });
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&] { closed.set(); });
    dialog.setModal(true);
    dialog.show();
    run_modal_loop(m_context, closed);
    dialog.hide();
}

void app_frame::closeEvent(QCloseEvent* event)
{
    if (m_hooks.keep_open_for_unsaved_changes()) {
        event->ignore();
        return;
    }
    shut_down();
    event->accept();
}

}  // namespace te
