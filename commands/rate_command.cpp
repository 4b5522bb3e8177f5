// commands/rate_command.cpp: the rating commands and the edits they write.
#include "commands/rate_command.h"

#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/item_actions.h"
#include "metadata/property_key.h"
#include "render/icon_numbers.h"
#include "shell/view_state.h"

#include <algorithm>

namespace te {
namespace {

class rate_items_command final : public command_i {
public:
    explicit rate_items_command(int stars) : m_stars(stars) {}
    void invoke(view_state& state) override
    {
        // Only the paths returned as written are passed on to the display step, so a file whose
        // write failed keeps showing its old rating.
        const std::vector<file_path> written = modify_items(state, icon::star_outline, "Rate", rating_edits(m_stars));
        show_written_rating(state.selection().selected(), written, m_stars);
        state.request_layout();  // the stars under the thumbnails
    }
    bool enabled(const view_state& state) const override { return enabled_for_modifiable(state); }

private:
    const int m_stars;  // 0..5, 0 removes the rating
};

}  // namespace

std::shared_ptr<command_i> make_rate_items_command(int stars)
{
    return std::make_shared<rate_items_command>(stars);
}

prop::metadata_edits rating_edits(int stars)
{
    prop::metadata_edits edits;
    // A rating goes into just one of the two sets: 4 puts the value 4 into `values` and leaves
    // `removed` empty, while 0 fills `removed` alone.
    if (stars > 0)
        edits.values.set_int(prop::rating, stars);
    else
        edits.removed.set_int(prop::rating, 1);  // any value that is not empty marks the key removed
    return edits;
}

void show_written_rating(const item_set& selected, const std::vector<file_path>& written, int stars)
{
    // Matches by path and changes the properties of the file items themselves, which the selection
    // shares by pointer. The written list is searched once per selected file, so the cost grows
    // with the product of the two counts.
    for (const auto& file : selected.files)
        if (std::find(written.begin(), written.end(), file->path()) != written.end())
            file->properties.set_int(prop::rating, stars);
}

}  // namespace te
