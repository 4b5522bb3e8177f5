// ui/host_button.h: a push button of the dialog host, painted by the
// program's own button painter with the face the host holds for its id
// (icon and detail text), reporting clicks (0) and focus (6) to the host
// as commands of its id. Enter and Return do not click it by themselves:
// the pop-up decides what they do. User-interface thread only.
#pragma once

#include "render/button_painting.h"

#include <QPushButton>

#include <string>

namespace ui {

class control_host;

class host_button : public QPushButton {
public:
    // A hidden child of `host` with control id `id` and `caption` (UTF-8,
    // '&' marks the mnemonic).
    host_button(control_host& host, int id, const std::string& caption,
                button_kind kind = button_kind::push);

    int id() const { return m_id; }
    const std::string& caption() const { return m_caption; }
    // Shows `caption` (UTF-8, '&' marks the mnemonic) from now on.
    void set_caption(const std::string& caption);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    control_host& m_host;
    int m_id;
    std::string m_caption;
    button_kind m_kind;
};

// `caption` without its mnemonic marks ("&&" stays one '&').
std::string strip_mnemonic(const std::string& caption);

}  // namespace ui
