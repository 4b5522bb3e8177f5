// shell/frame_balloon.h: the main window's balloon, which explains what lies
// under the pointer: a button of any toolbar in the window (the frame's
// four, the editor's strip and its panel's button rows, the navigation
// strip: its command's tooltip), a navigation entry, the logo (the diagnostics text) or what the view draws. It is
// looked up again once the pointer has rested (pointer_moved starts the
// wait), and kept while the pointer stays in its hot rectangle. None shows
// while a button holds the pointer (a view tool drags; the scrubber's
// preview excepted), the pointer is hidden over the drawing (idle), a menu
// or a pop-up is open, or the window is hidden, disabled or inactive. It
// is placed from the pointer's position, as a child overlay where the
// window system does not let a program place its own pop-ups.
// User-interface thread only.
#pragma once

#include "foundation/no_copy.h"
#include "media/geometry.h"

#include <QPoint>
#include <QTimer>

#include <atomic>
#include <memory>

class QWidget;

namespace render {
class bubble_window;
class render_window;
}  // namespace render

namespace ui {
class toolbar;
class ui_elements;
}  // namespace ui

namespace te {

class frame_delegate;
class navigation_panel;

class frame_balloon final : public no_copy {
public:
    // What the balloon explains and asks; all of it outlives the object.
    struct parts {
        QWidget& frame;                          // the main window, the balloon's parent
        frame_delegate& delegate;                // what buttons, the view and the logo say
        render::render_window& render;           // where the view draws
        const QWidget& logo;
            const std::atomic<bool>& animate;        // the balloon fades in
    };
    explicit frame_balloon(parts with);
    ~frame_balloon();

    // The navigation panel explains its entries from now on (null: none).
    void set_navigation(navigation_panel* panel) { m_navigation = panel; }

    // The pointer moved: the balloon is looked up again once it rests.
    void pointer_moved() { m_rest.start(); }
    // No more lookups (the run ends).
    void stop() { m_rest.stop(); }

    // Decides what the balloon shows for the pointer's place: kept while
    // the pointer stays in the hot rectangle (unless `force`), else hidden
    // and, while the window is active, made anew.
    void update(bool force);
    void hide();

    // True when the balloon last shown explains something the view draws.
    bool shows_view_tip() const { return m_from_view; }
    // What the balloon shows now (empty: nothing).
    const ui::ui_elements& tip() const { return *m_tip; }

private:
    // Whether a balloon may show now (see the contract above).
    bool wanted() const;
    // Fills the tip for `widget` (a toolbar of the window, the navigation
    // panel or the logo) under `global`; false when the widget is none of
    // them.
    bool fill_from_chrome(QWidget* widget, QPoint global);
    // Fills the tip of the button of `bar` under `global` (none over its
    // empty area).
    void fill_from_toolbar(const ui::toolbar& bar, QPoint global);
    // Fills the tip from what the view draws under `global`; false when
    // nothing there has one.
    bool fill_from_view(QPoint global);

    parts m_parts;
    navigation_panel* m_navigation = nullptr;
    render::bubble_window* m_window;  // a child of the frame
    std::unique_ptr<ui::ui_elements> m_tip;
    pix::recti m_hot;     // screen: the balloon stays while the pointer is here
    pix::recti m_anchor;  // screen: what it points at
    bool m_side = false;
    int m_offset = -1;
    bool m_from_view = false;
    QTimer m_rest;  // the pointer's rest before a lookup
};

}  // namespace te
