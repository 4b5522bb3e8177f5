// shell/search_edit.cpp: the search box and its suggestion list.
#include "shell/search_edit.h"

#include "platform/virtual_keys.h"
#include "render/colors.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"
#include "render/theme_colors.h"
#include "shell/search_auto_complete.h"
#include "shell/search_suggestions.h"
#include "ui/list_window.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace te {

namespace {

constexpr ui::colorref focused_outline = 0xEE9932;
constexpr ui::colorref outline = 0xAAAAAA;
constexpr int frame_inset = 8;  // the rounded frame's inner edge
constexpr int icon_size = 16;

}  // namespace

search_edit::search_edit(QWidget& frame, std::shared_ptr<search_auto_complete> source, search_box_hooks hooks)
    : QLineEdit(&frame), m_frame(frame), m_source(std::move(source)), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("TSVR_EDIT"));
    setFont(ui::get_font(0));
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { text_typed(); });
}

search_edit::~search_edit()
{
    delete m_list.data();
}

ui::list_window* search_edit::list() const
{
    return m_list;
}

void search_edit::set_icon(int index)
{
    if (index == m_icon)
        return;
    m_icon = index;
    set_margins();
    update();
}

void search_edit::show_search_text(const std::string& text)
{
    if (hasFocus())
        return;
    setText(QString::fromStdString(text));
    setCursorPosition(0);
}

pix::recti search_edit::list_rect() const
{
    const QRect box = geometry();
    const int height = m_list ? m_list->height() : default_list_height;
    const int top = box.y() + box.height();
    return {box.x() + list_inset, top, box.x() + box.width() - list_inset, top + height};
}

int search_edit::list_height() const
{
    if (!m_list)
        return 0;
    // The list is a child of the main window, so the window's edge cuts it:
    // it ends there and scrolls the rest.
    const int wanted = m_list->content_height() + list_spacing;
    const int room = m_frame.height() - (geometry().y() + geometry().height());
    return std::clamp(room, 0, wanted);
}

void search_edit::set_margins()
{
    // The text line is centred; the sides keep the same inset as the top.
    const int inset = std::max(0, (height() - ui::measure_font_height(font()) - 2) / 2);
    const int left = inset + (m_icon >= 0 ? icon_inset : 0);
    // The line edit adds a pixel or two of its own around the text line.
    setTextMargins(left, std::max(0, inset - 2), inset, std::max(0, inset - 2));
}

void search_edit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        set_margins();
}

void search_edit::resizeEvent(QResizeEvent* event)
{
    set_margins();
    QLineEdit::resizeEvent(event);
    place_list();
}

void search_edit::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    place_list();
}

void search_edit::place_list()
{
    if (!m_list || m_list->isHidden())
        return;
    const pix::recti r = list_rect();
    m_list->setGeometry(r.left, r.top, r.width(), list_height());
}

void search_edit::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        const ui::colorref window = ui::theme_color(12);
        const pix::recti whole{0, 0, width(), height()};
        ui::draw_round_rect(painter, whole, window, hasFocus() ? focused_outline : outline, ui::theme_color(11));
        painter.fillRect(frame_inset, frame_inset, width() - 2 * frame_inset, height() - 2 * frame_inset,
                         ui::qcolor_from_colorref(window));
        if (m_icon >= 0)
            ui::draw_icon(painter, m_icon, frame_inset, (height() - icon_size) / 2, /*small=*/true,
                          /*dimmed=*/false, /*silhouette=*/false);
    }
    QLineEdit::paintEvent(event);
}

void search_edit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    update();  // the frame's outline follows the focus
    if (!m_list) {
        // A click that went to its line hands the keys back to the view,
        // which closes the list as the box loses the focus.
        ui::list_hooks hooks;
        hooks.confirm = [this] {
            if (m_hooks.focus_view)
                m_hooks.focus_view();
        };
        m_list = new ui::list_window(m_frame, m_source, this, std::move(hooks));
        // The canvas draws into a native window of its own, which X stacks
        // above whatever the main window paints itself: only a window of
        // the list's own, raised, shows over it.
        m_list->setAttribute(Qt::WA_NativeWindow);
        m_source->prepare();
    }
    if (!m_list->updating())
        m_source->search(std::string(), [box = QPointer<search_edit>(this)] {
            if (box)
                box->show_results();
        });
    // Once now, and again after a click that focused the box has placed
    // the cursor.
    selectAll();
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

void search_edit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
    if (m_list) {
        m_list->hide();
        m_list->deleteLater();
        m_list = nullptr;
    }
    m_source->clear();
}

void search_edit::text_typed()
{
    if (!m_list || m_list->updating())
        return;
    m_source->search(text().toStdString(), [box = QPointer<search_edit>(this)] {
        if (box)
            box->show_results();
    });
}

void search_edit::show_results()
{
    if (!m_list)
        return;
    m_list->results_changed();
    if (m_list->lines().empty()) {
        m_list->hide();
        return;
    }
    const pix::recti r = list_rect();
    m_list->setGeometry(r.left, r.top, r.width(), list_height());
    m_list->raise();
    m_list->show();
}

bool search_edit::on_search_key(int key)
{
    if (!m_list)
        return false;
    switch (key) {
    case platform::vk::enter: enter(); return true;
    case platform::vk::escape: escape(); return true;
    case platform::vk::up: m_list->move_selection(-1); return true;
    case platform::vk::down: m_list->move_selection(1); return true;
    default: return false;
    }
}

void search_edit::keyPressEvent(QKeyEvent* event)
{
    if (on_search_key(platform::virtual_key(event->key()))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void search_edit::enter()
{
    const int selected = m_list->selected();
    const std::string typed = selected >= 0
        ? search_text_of(m_list->lines()[static_cast<std::size_t>(selected)])
        : text().toStdString();
    (void)m_source->go_to(typed);  // a refused move leaves the current search
    if (m_hooks.focus_view)
        m_hooks.focus_view();
}

void search_edit::escape()
{
    m_list->clear();
    if (m_hooks.focus_view)
        m_hooks.focus_view();
    if (m_hooks.current_text)
        show_search_text(m_hooks.current_text());
}

}  // namespace te
