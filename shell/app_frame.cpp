// shell/app_frame.cpp: the main window, its layout, timer, folder watch,
// registry, threads and close.
#include "shell/app_frame.h"

#include "foundation/date.h"
#include "foundation/error_log.h"
#include "platform/mount_watcher.h"
#include "platform/registry.h"
#include "platform/virtual_keys.h"
#include "render/balloon_layout.h"
#include "render/bubble_window.h"
#include "render/colors.h"
#include "render/image_lists.h"
#include "render/logo_window.h"
#include "render/command_ids.h"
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
#include "ui/element_tip.h"
#include "ui/message_popup.h"
#include "ui/toolbar.h"
#include "ui/ui_elements.h"
#include "views/view_tooltip.h"
#include "ui/window_pos.h"
#include "views/edit_panel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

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

// The balloon's layout width, and how long the pointer rests before the
// tooltip is looked up again.
constexpr int tip_width = 300;
constexpr int tip_delay_ms = 150;

constexpr char timer_place[] = "void __thiscall app_frame::on_timer(void)";
constexpr char tooltip_place[] = "void __thiscall app_frame::update_tooltip(bool)";
constexpr char context_place[] = "long __thiscall app_frame::on_context_menu(struct tagPOINT)";
constexpr char animation_place[] = "void __thiscall view_state::animation_tick(void)";
constexpr char secrets_kept_text[] =
    "No keyring answered: the passwords and sign-ins of this run were not stored.";
constexpr char settings_kept_text[] = "The settings file could not be written: it keeps the settings saved before.";

pix::recti screen_rect(const QWidget& widget, const QRect& local)
{
    const QPoint origin = widget.mapToGlobal(local.topLeft());
    return {origin.x(), origin.y(), origin.x() + local.width(), origin.y() + local.height()};
}

// Whether `key` is Ctrl+Q or Ctrl+W, the keys that quit the program and close
// its window from anywhere in it.
bool is_window_key(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    return modifiers == Qt::ControlModifier && (key.key() == Qt::Key_Q || key.key() == Qt::Key_W);
}

// Whether `widget` is a text field or the viewport of a multi-line one:
// such a widget opens its own context menu (the spelling suggestions).
bool is_text_field(const QWidget* widget)
{
    const auto text = [](const QWidget* w) {
        return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
               qobject_cast<const QTextEdit*>(w);
    };
    return text(widget) || text(widget->parentWidget());
}

bool holds(const pix::recti& r, QPoint p)
{
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

void place(QWidget& child, const placed_child& where)
{
    const pix::recti& r = where.rect;
    child.setGeometry(r.left, r.top, r.width(), r.height());
    child.setVisible(where.shown && r.width() > 0 && r.height() > 0);
}

}  // namespace

app_frame::app_frame(parts with, std::string start_argument, const render::opengl_probe& opengl, bool use_gpu)
    : m_context(with.context),
      m_values(with.values),
      m_run(with.run),
      m_hooks(with.hooks),
      m_updates(with.updates),
      m_store(with.store),
      m_start(std::move(with.start)),
      m_start_argument(std::move(start_argument)),
      m_render(new render::render_window(m_window_state, with.context.animate, opengl, use_gpu, this)),
      m_logo(new render::logo_window(with.context.jobs.running_jobs, with.context.animate, this)),
      m_watch(new folder_watch([this] { schedule_refresh(); },
                               [this](const folder_path& folder) { m_hooks.folder_vanished(folder); }, this)),
      m_idle([this] { m_hooks.update_toolbar(); }, [this] { return !m_context.is_closing() && isVisible(); }),
      m_balloon(new render::bubble_window(
          render::fade_divisor(std::rand() % 32768),
          [this] {
              const QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
              const QRect r = on ? on->geometry() : QRect(0, 0, 1, 1);
              return pix::recti{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
          },
          with.context.animate, this)),
      m_tip(std::make_unique<ui::ui_elements>())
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
    m_tip_timer.setSingleShot(true);
    m_tip_timer.setInterval(tip_delay_ms);
    QObject::connect(&m_tip_timer, &QTimer::timeout, this, [this] { update_tooltip(false); });
    create_toolbars();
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
    m_mounts = std::make_unique<platform::mount_watcher>();
    if (m_mounts->handle() >= 0) {
        m_mount_notices = new QSocketNotifier(m_mounts->handle(), QSocketNotifier::Exception, this);
        QObject::connect(m_mount_notices, &QSocketNotifier::activated, this, [this] {
            if (m_opened && !m_shut_down)
                m_hooks.devices_changed();
        });
    }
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
        m_updates, [this](const std::string& text) { post_error(text); },
        [this](const std::string& text) {
            m_run.ui_queue.enqueue([this, text] { ui::message_box(m_context, this, title, text); });
        });
    // The start location's query runs on them too while the window and its
    // OpenGL surface are made: its items wait in the queue for the window.
    if (m_store)
        m_hooks.load_recents(*m_store);
    m_hooks.open_start_location(m_start_argument, m_start);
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
            m_hooks.desktop_changed();
        });
    }
    qApp->installEventFilter(this);
    wake_timers();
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
        if (!widget || (widget != this && !isAncestorOf(widget)))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Quit and close work wherever the keyboard is, as in every program
        // of the desktop; other keys typed into a text field are its own.
        const QWidget* focus = QApplication::focusWidget();
        if (is_window_key(*key))
            return (!focus || focus == widget) && m_hooks.on_key(key->key(), static_cast<int>(key->modifiers()));
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget))
            return false;
        if (m_hooks.on_special_key(platform::virtual_key(key->key())))
            return true;
        // The view and the accelerators see a key once: as it reaches the
        // focus widget, not again as it travels up to its parents.
        if (focus && focus != widget)
            return false;
        return m_hooks.on_key(key->key(), static_cast<int>(key->modifiers()));
    }
    case QEvent::ContextMenu: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != this || !isEnabled() || is_text_field(widget))
            return false;
        on_context_menu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
        wake_timers();
        m_tip_timer.start();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyRelease:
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
    m_tip_timer.stop();
    m_logo->stop();
    if (m_mount_notices)
        m_mount_notices->setEnabled(false);
    QObject::disconnect(m_screen_scale);
    m_hooks.close_media();
    m_run.stop();
    screen_saver.allow(true);
    if (m_store)
        save_state();
}

void app_frame::save_state()
{
    // Settings that cannot be written are left as they were on disk.
    // A run that ends in full screen starts the next one as the window was
    // before it.
    (void)save_placement(isFullScreen() && !m_placement_before_full_screen.isEmpty() ? m_placement_before_full_screen
                                                                                    : saveGeometry(),
                         *m_store);
    if (std::string address; m_hooks.address(address))
        (void)m_store->write_string(address, nullptr, "Address");
    m_hooks.save_recents(*m_store);
    const auto today = static_cast<std::int32_t>(date_t::now().day_number());
    m_values.record_features(m_context.feature_usage.load());
    if (!m_values.save(*m_store, m_context.secrets, today))
        log_line(secrets_kept_text);
    if (!m_store->save())
        log_line(settings_kept_text);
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
        {&events.repaint, [this] { wake_timers(); m_hooks.follow_player_state(); m_render->request_frame(); }},
        {&events.navigation, [this] { wake_timers(); m_hooks.refresh_navigation(); }},
        // A video's next frame redraws only its place (the whole window when
        // that is not known).
        {&events.media_frame, [this] { wake_timers(); m_render->request_frame(m_hooks.video_area()); }},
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
    in.browse_toolbar = ui::measure_toolbar(toolbar(frame_toolbar::browse));
    in.folder_toolbar = ui::measure_toolbar(toolbar(frame_toolbar::folder));
    in.media_toolbar = ui::measure_toolbar(toolbar(frame_toolbar::media));
    in.view_toolbar = ui::measure_toolbar(toolbar(frame_toolbar::view));
    return in;
}

void app_frame::update_layout()
{
    const frame_layout before = m_layout;
    m_layout = lay_out_frame(layout_input());
    // A balloon explains what lies under the pointer where it was: once the
    // children move or hide (full screen left, a resize), it goes.
    if (m_layout != before)
        hide_tooltip();
    place(toolbar(frame_toolbar::browse), m_layout.browse_toolbar);
    place(toolbar(frame_toolbar::folder), m_layout.folder_toolbar);
    place(toolbar(frame_toolbar::media), m_layout.media_toolbar);
    place(toolbar(frame_toolbar::view), m_layout.view_toolbar);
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
        m_geometry_before_full_screen = m_was_maximized ? normalGeometry() : geometry();
        m_placement_before_full_screen = saveGeometry();
        showFullScreen();
    } else {
        showNormal();
        setGeometry(m_geometry_before_full_screen);
        if (m_was_maximized)
            showMaximized();
        m_placement_before_full_screen.clear();
    }
    update_layout();
    return true;
}

void app_frame::show_search_text(const std::string& text)
{
    if (m_search)
        m_search->show_search_text(text);
}

void app_frame::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    hide_tooltip();  // its place on the screen was the old one
}

void app_frame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update_layout();
    m_hooks.update_layout();  // the shown view follows the new size
}

void app_frame::follow_screen(QScreen* screen)
{
    QObject::disconnect(m_screen_scale);
    if (!screen)
        return;
    m_screen_scale = QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] {
        if (m_opened && !m_shut_down)
            m_hooks.desktop_changed();
    });
}

void app_frame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        if (m_opened && !m_shut_down)
            m_hooks.desktop_changed();
        break;
    default: break;
    }
}

void app_frame::mousePressEvent(QMouseEvent* event)
{
    // A press a child left unhandled also arrives here: only a press on the
    // frame's own background moves the window.
    if (event->button() != Qt::LeftButton || !windowHandle() || isFullScreen() ||
        childAt(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    ++m_moves_asked;
    (void)windowHandle()->startSystemMove();  // false where the window system moves no windows for programs
    event->accept();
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


// ---- Toolbars, title, context menu and tooltips.

void app_frame::create_toolbars()
{
    const int font_height = ui::get_font_height(0);
    for (const frame_toolbar which : {frame_toolbar::browse, frame_toolbar::folder, frame_toolbar::media,
                                      frame_toolbar::view}) {
        const bool large = large_icons(which);
        auto* bar = new ui::toolbar(this, large, large ? pix::sizei{0, 0} : pix::sizei{20, font_height});
        std::vector<ui::toolbar_entry> entries;
        for (const frame_button& button : frame_buttons(which)) {
            ui::toolbar_entry entry;
            entry.image = button.image;
            entry.command = button.command;
            entry.text = button.text;
            entry.separator = button.command == 0;
            entry.drop_down = button.drop_down;
            entries.push_back(std::move(entry));
        }
        bar->add_buttons(entries);
        bar->set_command_handler([this](int id) {
            hide_tooltip();
            m_hooks.run_command(id);
            m_hooks.update_toolbar();
        });
        bar->set_drop_down_handler([this](int id, const QRect& button) {
            hide_tooltip();
            m_hooks.show_options_menu(id, button, this);
            m_hooks.update_toolbar();
            if (id == command_id::main_menu || id == command_id::test_menu)
                update_layout();
        });
        m_toolbars[static_cast<std::size_t>(which)] = bar;
    }
    // Hidden until the texts are refreshed and the offer applies.
    toolbar(frame_toolbar::browse).set_hidden(command_id::upgrade, true);
    toolbar(frame_toolbar::browse).set_hidden(command_id::test_menu, true);
}

void app_frame::refresh_toolbars(const toolbar_refresh& refresh, const std::function<bool(int)>& enabled,
                                 const std::function<bool(int)>& checked)
{
    const bool dark = m_hooks.full_screen() && m_hooks.view_mode() == te::view_mode::media;
    for (ui::toolbar* bar : m_toolbars) {
        bar->set_dark(dark);
        for (int i = 0; i < bar->button_count(); ++i) {
            const ui::toolbar_entry& entry = bar->entry(i);
            const int id = entry.command;
            if (id == 0)
                continue;
            if (const bool on = enabled(id); on != entry.enabled)
                (void)bar->set_enabled(id, on);
            if (const bool ticked = checked(id); ticked != entry.checked)
                (void)bar->set_checked(id, ticked);
        }
    }
    ui::toolbar& media = toolbar(frame_toolbar::media);
    for (const button_image& image : refresh.images)
        if (const ui::toolbar_entry* entry = media.find(image.command); entry && entry->image != image.image)
            (void)media.set_image(image.command, image.image);
    for (const button_enabled& state : refresh.enabled)
        for (ui::toolbar* bar : m_toolbars)
            if (const ui::toolbar_entry* entry = bar->find(state.command); entry && entry->enabled != state.enabled)
                (void)bar->set_enabled(state.command, state.enabled);
}

void app_frame::update_toolbar_texts(const toolbar_texts& texts)
{
    ui::toolbar& browse = toolbar(frame_toolbar::browse);
    ui::toolbar& view = toolbar(frame_toolbar::view);
    const pix::sizei before_browse = ui::measure_toolbar(browse);
    const pix::sizei before_view = ui::measure_toolbar(view);
    (void)browse.set_hidden(command_id::upgrade, !texts.update_shown);
    (void)browse.set_hidden(command_id::test_menu, !texts.tests_shown);
    if (const ui::toolbar_entry* count = view.find(command_id::item_count_menu); count && count->text != texts.count_text)
        (void)view.set_text(command_id::item_count_menu, texts.count_text);
    if (const ui::toolbar_entry* sort = view.find(command_id::sort_menu); sort && sort->text != texts.sort_text)
        (void)view.set_text(command_id::sort_menu, texts.sort_text);
    const pix::sizei after_browse = ui::measure_toolbar(browse);
    const pix::sizei after_view = ui::measure_toolbar(view);
    if (after_browse.cx != before_browse.cx || after_view.cx != before_view.cx)
        update_layout();
}

void app_frame::set_title(const frame_title& title)
{
    if (!m_search || m_search->hasFocus())
        return;
    m_search->show_search_text(title.text);
    if (m_search->icon() != title.icon)
        m_search->set_icon(title.icon);
}

void app_frame::on_context_menu(QPoint global)
{
    try {
        hide_tooltip();
        int menu = menu_id::bar;
        QWidget* under = QApplication::widgetAt(global);
        if (under && (under == m_render || m_render->isAncestorOf(under))) {
            menu = m_hooks.context_menu_id(m_render->mapFromGlobal(global));
            if (menu == 0)
                return;
        }
        m_hooks.show_context_menu(menu, global, this);
        m_hooks.update_toolbar();
    } catch (const std::exception& error) {
        log_exception(context_place, error);
    }
}

void app_frame::hide_tooltip()
{
    m_balloon->hide_tip();
    m_tip->entries.clear();
    m_tip_hot = {};
    m_bubble_shown = false;
}

void app_frame::update_tooltip(bool force)
{
    try {
        const QPoint pointer = QCursor::pos();
        // No balloon while a button holds the pointer (a view tool drags), a
        // menu is open, or a pop-up holds the window (it disables it), except
        // the scrubber's preview while it is dragged.
        const bool wanted = isVisible() && isEnabled() && !QApplication::activePopupWidget() &&
                            !QApplication::activeModalWidget() &&
                            (m_hooks.scrubbing() ||
                             (m_hooks.tooltip_wanted() && QApplication::mouseButtons() == Qt::NoButton));
        if (wanted && !force && holds(m_tip_hot, pointer) && !m_tip->entries.empty())
            return;
        hide_tooltip();
        if (!wanted || !isActiveWindow())
            return;
        m_tip_anchor = {};
        m_tip_side = false;
        m_tip_offset = -1;
        bool from_render = false;
        QWidget* under = QApplication::widgetAt(pointer);
        if (!under || under->window() != this)
            return;
        if (!fill_tooltip(under, pointer)) {
            if (under != m_render && !m_render->isAncestorOf(under))
                return;
            view_tooltip tip;
            if (!m_hooks.view_tooltip(tip, m_render->mapFromGlobal(pointer)) || tip.empty())
                return;
            *m_tip = std::move(tip.elements);
            const QPoint origin = m_render->mapToGlobal(QPoint(0, 0));
            const auto moved = [&origin](const pix::recti& r) {
                return pix::recti{r.left + origin.x(), r.top + origin.y(), r.right + origin.x(), r.bottom + origin.y()};
            };
            m_tip_anchor = moved(tip.anchor);
            m_tip_hot = moved(tip.hot);
            m_tip_side = tip.side;
            m_tip_offset = tip.offset;
            from_render = true;
        }
        if (m_tip->entries.empty())
            return;
        m_bubble_shown = from_render;
        ui::measure_context context;
        context.margin = 8;
        context.spacing = 4;
        (void)ui::layout_tip(*m_tip, context, tip_width);
        ui::show_element_tip(*m_balloon, *m_tip, m_tip_offset, m_tip_side, m_tip_anchor);
    } catch (const std::exception& error) {
        log_exception(tooltip_place, error);
    }
}

bool app_frame::fill_tooltip(QWidget* widget, QPoint global)
{
    for (ui::toolbar* bar : m_toolbars) {
        if (widget != bar)
            continue;
        const int index = bar->button_at(bar->mapFromGlobal(global));
        if (index < 0)
            return true;  // the toolbar's empty area: no command, no balloon
        m_hooks.button_tooltip(*m_tip, bar->entry(index).command);
        const pix::recti r = bar->item_rect(index);
        m_tip_anchor = m_tip_hot = screen_rect(*bar, QRect(r.left, r.top, r.width(), r.height()));
        return true;
    }
    if (m_navigation && (widget == m_navigation || m_navigation->isAncestorOf(widget))) {
        QRect entry;
        if (!m_navigation->tooltip_at(*m_tip, m_navigation->mapFromGlobal(global), entry))
            return true;  // no entry, or a page link: no balloon
        m_tip_anchor = m_tip_hot = screen_rect(*m_navigation, entry);
        m_tip_side = true;
        return true;
    }
    if (widget == m_logo) {
        m_hooks.diagnostics_tooltip(*m_tip);
        m_tip_anchor = m_tip_hot = screen_rect(*m_logo, m_logo->rect());
        return true;
    }
    return false;
}

}  // namespace te
