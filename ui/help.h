// ui/help.h: a paragraph of help text in light letters on a dark band,
// 100 to 500 pixels wide. User-interface thread only.
#pragma once

#include "ui/control_base.h"

#include <string>

namespace ui {

class Help : public control_base, public std::enable_shared_from_this<Help> {
public:
    Help(control_host& host, std::string text);

    // Width: the offered width clamped to 100..500; height: the wrapped
    // text plus three margins.
    pix::sizei measure(const measure_context& context, int available) override;
    void draw(draw_context& context, QPoint offset) override;

    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

}  // namespace ui
