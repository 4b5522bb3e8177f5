// ui/search_control.h: the auto-complete entry of dialogs: an edit field
// (bound to the caller's text, which it holds on every change) over an
// always-visible list of highlighted suggestion lines from a source
// (ui/suggestion_source.h: folders, places or programs). Typing asks the
// source to search; its lines arrive later through the user-interface
// queue. Up and Down move the list's selection from any control of the
// dialog (wrapping at the ends). Choosing a line (keys, click) writes a
// folder into the edit without a new search, or hands any other line to
// its source, which then also has the first line of new results selected
// and the dialog's OK button enabled exactly while a line is selected. The
// source says whether a click confirms the dialog (a folder entry: any
// double click). The list scrolls with the wheel (60 pixels a notch) and
// with a thumb dragged in its right 32 pixels. User-interface thread only.
#pragma once

#include "ui/control_base.h"
#include "ui/list_window.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLineEdit;

namespace ui {

class DialogEdit;
class suggestion_source_i;

class search_control final : public control_base, public std::enable_shared_from_this<search_control> {
public:
    // `value` (the initial and the final text) must outlive the control.
    search_control(control_host& host, std::string& value, std::shared_ptr<suggestion_source_i> source);

    // Registers the change and key handlers, lets the source prepare and
    // runs the first search. Throws std::bad_weak_ptr when not owned by a
    // shared_ptr.
    void bind(control_host& host) override;
    void enable(bool on) override;
    void destroy_windows() override;
    // Width: as offered; height: the list's preferred height plus 48.
    pix::sizei measure(const measure_context& context, int available) override;
    // The edit in the top 40 pixels, the list from 48 down.
    void position_windows(const measure_context& context, window_pos& batch) override;

    QLineEdit* edit() const;
    list_window* list() const { return m_list; }

private:
    void search();

    std::string& m_value;
    std::shared_ptr<suggestion_source_i> m_source;
    QPointer<DialogEdit> m_edit;
    QPointer<list_window> m_list;
};

}  // namespace ui
