// commands/results_display.h: what item_results asks of the pop-up that
// shows a run. Every call is made on the user-interface thread.
#pragma once

#include <string_view>

namespace te {

class results_display_i {
public:
    virtual ~results_display_i() = default;
    // Shows `text` with item `number` of `count` (0 and 0: no counts).
    virtual void show_progress(std::string_view text, int number, int count) = 0;
    // Moves the bar to `per_mille` (-1: no position).
    virtual void show_bar(int per_mille) = 0;
    // Labels the button ("&Cancel" during the run, "&Close" after it).
    virtual void set_button_text(std::string_view text) = 0;
    // Ends the pop-up's modal loop and closes it without a summary.
    virtual void close() = 0;
    // Runs one round of the pop-up's modal loop, running posted tasks,
    // until close() or a press of its button ends it.
    virtual void run_modal_round() = 0;
};

}  // namespace te
