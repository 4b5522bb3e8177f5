// ui/search_control.cpp: the auto-complete entry of dialogs.
#include "ui/search_control.h"

#include "render/resource_cache.h"
#include "ui/control_host.h"
#include "ui/dialog_edit.h"
#include "ui/host_button.h"
#include "ui/suggestion_source.h"
#include "ui/window_pos.h"

#include <QKeyEvent>

namespace ui {

// Joins an edit field, a suggestion list and a suggestion source around the caller's string. A
// text change is stored in the string first and then starts a search, whose callback tells the
// list that results have changed. The constructor makes the widgets; bind connects them
// afterwards, because its handlers need shared_from_this, which does not work during construction.
search_control::search_control(control_host& host, std::string& value, std::shared_ptr<suggestion_source_i> source)
    : m_value(value), m_source(std::move(source)), m_edit(new DialogEdit(&host, value))
{
    host.next_control_id();
    m_edit->setFont(get_font(1));
    host.next_control_id();
    list_hooks hooks;
    hooks.confirm = [&host] { host.command(id_ok, command_clicked); };
    hooks.selection_changed = [&host](bool selected) {
        for (host_button* button : host.findChildren<host_button*>())
            if (button->id() == id_ok)
                button->setEnabled(selected);
    };
    m_list = new list_window(host, m_source, m_edit, std::move(hooks));
}

QLineEdit* search_control::edit() const
{
    return m_edit;
}

void search_control::search()
{
    if (!m_source)
        return;
    // The callback shares ownership of the control, so it may arrive late; the list may be deleted
    // by then, which its QPointer shows as null.
    m_source->search(m_value, [self = shared_from_this()] {
        if (self->m_list)
            self->m_list->results_changed();
    });
}

void search_control::bind(control_host& host)
{
    auto self = shared_from_this();
    if (m_edit)
        QObject::connect(m_edit, &QLineEdit::textChanged, m_edit, [self](const QString& text) {
            self->m_value = text.toStdString();
            // While the list is updating, the text is still stored but starts no search.
            if (self->m_list && !self->m_list->updating())
                self->search();
        });
    host.add_key_handler([self](const QKeyEvent& key) {
        if (key.key() != Qt::Key_Up && key.key() != Qt::Key_Down)
            return false;
        if (self->m_list)
            self->m_list->move_selection(key.key() == Qt::Key_Up ? -1 : 1);
        return true;
    });
    // The source is prepared before the first search, which runs with the initial text.
    if (m_source)
        m_source->prepare();
    search();
}

void search_control::enable(bool on)
{
    enable_window(m_edit, on);
    enable_window(m_list, on);
}

void search_control::destroy_windows()
{
    delete m_edit.data();
    delete m_list.data();
}

pix::sizei search_control::measure(const measure_context&, int available)
{
    return {available, (m_list ? m_list->preferred_height() : 0) + 48};
}

void search_control::position_windows(const measure_context&, window_pos& batch)
{
    const pix::recti& b = m_bounds;
    batch.move(m_edit, {b.left, b.top, b.right, b.top + 40}, m_visible);
    batch.move(m_list, {b.left, b.top + 48, b.right, b.bottom}, m_visible);
}

}  // namespace ui
