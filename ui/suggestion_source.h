// ui/suggestion_source.h: what an auto-complete entry (ui/search_control.h)
// asks of the source of its suggestions: a search that stores result lines
// and reports on the user-interface thread, and the few things in which
// the folder, place and program entries differ (how many lines the list
// leaves room for, what choosing and clicking a line does, the text of an
// empty list). Scores and order of the lines are the source's business; the
// list shows them in the order stored. User-interface thread only, unless
// a source says otherwise for its own work.
#pragma once

#include "foundation/text_parts.h"

#include <functional>
#include <string>
#include <vector>

namespace ui {

class suggestion_source_i {
public:
    virtual ~suggestion_source_i() = default;

    // Finds the lines for `text` (UTF-8), stores them as results() and then
    // has `done` run on the user-interface thread, later, never inside the
    // call. A source may search at once or on a worker; it never fails (no
    // lines is an empty result).
    virtual void search(const std::string& text, std::function<void()> done) = 0;
    // The lines of the latest finished search.
    virtual const std::vector<te::text_parts>& results() const = 0;

    // How many lines the list is tall enough for, whatever it holds.
    virtual int preferred_lines() const = 0;
    // Called once when the entry joins its dialog, before the first search.
    virtual void prepare() {}

    // True: choosing a line writes its text into the entry (folders), the
    // list selects nothing by itself and leaves the OK button alone. False:
    // a chosen line goes to line_chosen, new results select their first
    // line, and OK is enabled exactly while a line is selected.
    virtual bool fills_edit() const = 0;
    // A line was chosen (only when fills_edit() is false).
    virtual void line_chosen(const te::text_parts& line) { (void)line; }
    // A click on `line` (null: on no line), single or double; true when the
    // dialog is to be confirmed as by its OK button.
    virtual bool line_clicked(const te::text_parts* line, bool double_click) = 0;
    // What an empty list says (empty for nothing).
    virtual std::string empty_hint() const { return {}; }
};

}  // namespace ui
