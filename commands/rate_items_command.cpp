// commands/rate_items_command.cpp: "Rate 1 Star" .. "Rate 5 Stars" (keys 1
// to 5) and "Remove Rating" (0): the rating written into every selected
// file, with a result per file.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/item_results.h"
#include "commands/main_window.h"
#include "commands/metadata_run.h"
#include "metadata/property_key.h"
#include "render/icon_numbers.h"
#include "shell/view_state.h"
#include "ui/message_popup.h"

namespace te {
namespace {

constexpr char title[] = "Rate";

// The rating is fixed at construction, so each object stands for one rating. The selection check
// and the run that follows share one popup.
class rate_items_command final : public command_i {
public:
    explicit rate_items_command(int rating) : m_rating(rating) {}
    void invoke(view_state& state) override
    {
        ::ui::messge_popup popup(main_window());
        const auto selected = modifiable_selection(state, popup, title);
        // Without a usable selection nothing has been built or written yet, so leaving here has no
        // effect on the files.
        if (!selected)
            return;
        prop::metadata_edits edits;
        edits.values.set_int(prop::rating, m_rating);
        // The paths, the edits and the write options are copied into the task before it runs, so
        // the task itself reads neither the state nor the selection. Sidecars are left out of the
        // path list.
        run_metadata_edits(state, popup, icon::star_outline, title, *selected,
                           [files = selected->file_paths(/*with_sidecars=*/false), edits,
                            options = write_options_of(state)](item_results& results) {
                               // One results object fills both of the last parameters, so whatever
                               // is reported through either ends up in the same place.
                               write_to_files(files, edits, options, results, results);
                           });
    }
    bool enabled(const view_state& state) const override { return enabled_for_modifiable(state); }

private:
    const int m_rating;  // 0..5, 0 removing it
};

}  // namespace

std::shared_ptr<command_i> make_rate_items_command(int rating)
{
    return std::make_shared<rate_items_command>(rating);
}

}  // namespace te
