// shell/history_state.h: the searches the user went through, for going back
// and forward. Each entry keeps the name of the item that was shown when the
// user left it, so that going back restores both the list and the focus.
// Invariants: at most `capacity` entries; position is -1 exactly when there
// are none, else the index of the current entry. User-interface thread.
#pragma once

#include "catalogue/search.h"
#include "foundation/no_copy.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace te {

struct history_entry {
    search_t search;
    std::string focus_name;  // the item shown when this search was left; "" at first
};

class history_state final : public no_copy {
public:
    static constexpr std::size_t capacity = 32;

    // Records `focus_name` in the current entry (when there is one); then,
    // unless the current entry's search equals `search`, drops the entries
    // after the current one, appends `search` with an empty focus name,
    // drops the oldest entry beyond `capacity` and makes the new one current.
    void push(const search_t& search, std::string_view focus_name);

    // Records `focus_name` in the current entry; nothing on an empty history.
    void record_focus(std::string_view focus_name);

    // Makes the entry `delta` (+1 or -1) away current and gives a copy of
    // it; none, with nothing changed, when no entry lies there (also on an
    // empty history).
    [[nodiscard]] std::optional<history_entry> step(int delta);

    const std::vector<history_entry>& entries() const { return m_entries; }
    int position() const { return m_position; }

private:
    std::vector<history_entry> m_entries;
    int m_position = -1;
};

}  // namespace te
