// shell/app_frame.cpp: the main window, its registry, threads and close.
#include "shell/app_frame.h"

#include "platform/registry.h"
#include "render/colors.h"
#include "render/render_window.h"
#include "render/theme_colors.h"
#include "shell/modal_loop.h"
#include "shell/owner_window.h"
#include "shell/shutdown.h"
#include "shell/window_placement.h"
#include "shell/workers.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace te {

namespace {

constexpr int default_width = 960;
constexpr int default_height = 640;

// The fatal-error dialog's texts and width.
constexpr char fatal_title[] = "Tessavorin ERROR";
constexpr char fatal_lead[] = "Tessavorin has a serious problem and cannot continue.";
constexpr int fatal_width = 360;

}  // namespace

app_frame::app_frame(app_context& context, std::string start_argument, frame_hooks& hooks,
                     platform::registry* settings, bool use_opengl, bool use_gpu)
    : database_queue(context.closing_token()),
      ui_queue(context.closing_token()),
      async_queue(context.closing_token()),
      locations_queue(context.closing_token()),
      media_preview_queue(context.closing_token()),
      m_context(context),
      m_hooks(hooks),
      m_settings(settings),
      m_start_argument(std::move(start_argument)),
      m_render(new render::render_window(m_window_state, use_opengl, use_gpu, this)),
      m_idle([this] { m_hooks.update_toolbar(); }, [this] { return !m_context.is_closing() && isVisible(); })
{
    setObjectName("TSVR_MAIN");
    setWindowTitle(title);
    setMinimumSize(min_width, min_height);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ui::qcolor_from_colorref(ui::theme_color(11)));
    setPalette(colours);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_render);
    register_wait_handles();
    set_owner_window(this);
}

app_frame::~app_frame()
{
    shut_down();
    set_owner_window(nullptr);
}

void app_frame::open()
{
    if (!m_settings || !restore_placement(*this, *m_settings)) {
        QRect place(0, 0, default_width, default_height);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            place.moveCenter(screen->availableGeometry().center());
        setGeometry(place);
    }
    show();
    start_threads();
}

void app_frame::start_threads()
{
    m_threads.emplace_back(start_worker, std::ref(m_context), std::ref(async_queue), "async");
    m_threads.emplace_back(start_worker, std::ref(m_context), std::ref(locations_queue), "locations");
    m_threads.emplace_back(start_worker, std::ref(m_context), std::ref(media_preview_queue), "media_preview");
}

void app_frame::shut_down()
{
    if (m_shut_down)
        return;
    m_shut_down = true;
    stop_threads(m_context, m_threads);
    screen_saver.allow(true);
    if (!m_settings)
        return;
    save_placement(*this, *m_settings);
    if (std::string address; m_hooks.address(address))
        m_settings->write_string(address, nullptr, "Address");
    m_settings->save();
}

void app_frame::register_wait_handles()
{
    global_events& events = m_context.events;
    m_registry.assign({
        {&ui_queue.wake_event(), [this] { ui_queue.run(); }},
        {&events.layout, [this] { m_hooks.update_layout(); }},
        {&events.refresh, [this] { m_hooks.reopen(); }},
        {&events.summaries, [this] { m_hooks.summaries_changed(); }},
        {&events.repaint, [this] { m_render->update(); }},
        {&events.navigation, [this] { m_hooks.refresh_navigation(); }},
        {&events.media_frame, [this] { m_render->update(); }},
    });
}

void app_frame::post_fatal_error(const std::string& text)
{
    ui_queue.enqueue([this, text] { show_fatal_error(text); });
}

void app_frame::show_fatal_error(const std::string& text)
{
    QDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.setFixedWidth(fatal_width);
    auto* layout = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(fatal_title, &dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(fatal_lead, &dialog));
    auto* detail = new QLabel(QString::fromStdString(text), &dialog);
    detail->setWordWrap(true);
    layout->addWidget(detail);
    auto* close_button = new QPushButton("&Close", &dialog);
    layout->addWidget(close_button);
    platform::event closed;
    QObject::connect(close_button, &QPushButton::clicked, &dialog, [&] { closed.set(); });
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&] { closed.set(); });
    dialog.setModal(true);
    dialog.show();
    run_modal_loop(m_context, closed);
    dialog.hide();
    close();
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
