// ui/host_button.cpp: the host's painted push button.
#include "ui/host_button.h"

#include "ui/control_host.h"

#include <QPainter>

namespace ui {

// Paints a Qt push button with the host's own look and passes its events on as commands. The
// button keeps only its id, caption and kind; the icon and detail are fetched from the host at
// each paint, so a repaint shows the current face. Qt gets the caption with its marks, while the
// painter gets it stripped.
std::string strip_mnemonic(const std::string& caption)
{
    std::string plain;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // Skips the mark and copies the character after it, so "&Save && close" gives "Save &
        // close"; a single '&' at the very end stays.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        plain += caption[i];
    }
    return plain;
}

host_button::host_button(control_host& host, int id, const std::string& caption, button_kind kind)
    : QPushButton(QString::fromStdString(caption), &host), m_host(host), m_id(id), m_caption(caption),
      m_kind(kind)
{
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    hide();
    connect(this, &QPushButton::clicked, this, [this] { m_host.command(m_id, command_clicked); });
}

void host_button::set_caption(const std::string& caption)
{
    m_caption = caption;
    setText(QString::fromStdString(caption));
    update();
}

void host_button::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const button_face* face = m_host.face(m_id);
    button_state state;
    state.selected = isDown();
    state.hot = underMouse();
    state.focused = hasFocus();
    state.disabled = !isEnabled();
    state.checked = isChecked();
    // A host without a face for this id gives icon -1 and an empty detail.
    draw_host_button(painter, {0, 0, width(), height()}, m_kind, state, strip_mnemonic(m_caption),
                     face ? face->icon : -1, face ? face->detail : std::string(), m_host.background());
}

void host_button::focusInEvent(QFocusEvent* event)
{
    QPushButton::focusInEvent(event);  // the host scrolls the button into view
    m_host.command(m_id, command_focused);
}

}  // namespace ui
