// commands/rename_template.h: the names of a rename of several items from
// a template with a running number. In the template each '#' takes one
// digit of the number, filled from the template's end, so a run of them
// holds the number zero-padded to its width and higher digits are dropped
// ("###" with 7 gives "007", "##" with 123 gives "23", "A#B#" with 12 gives
// "A1B2"); each '?' takes the character at the same position of the item's
// original name (a blank past its end); every other character is copied.
// Positions count UTF-8 characters, so a name is never cut inside one (a
// byte that is not UTF-8 counts as one character). The
// number starts at the start number and rises by one for every item whose
// rename was tried. One worker thread.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace te {

class drawable_item;
class results_i;

// The start number of a "Start at:" text: its decimal digits in order, every
// other byte skipped ("12a" gives 12, "" gives 0), clipped to 2147483647.
std::int64_t parse_start_number(std::string_view text);

class rename_template {
public:
    rename_template(std::string text, std::int64_t start) : m_text(std::move(text)), m_counter(start) {}

    // The new name of an item whose original name (a file's name without
    // its extension, a folder's name) is `original`, at the current number.
    std::string name_for(std::string_view original) const;

    // Names and renames `item` through `fs`, reporting to `results`: its
    // name is started, then a read-only item is recorded read-only (the
    // number stays); otherwise the rename (a file keeps its extension and
    // takes its sidecars along, nothing is replaced) is recorded renamed or
    // failed, with the reason after the name, and the number rises. The
    // failure of a read-only item is EACCES; that of a rename is the
    // rename's own (EEXIST for a name taken, EINVAL for one not valid, the
    // system's error of a move), its text the reason recorded.
    [[nodiscard]] platform::result<void> rename_item(drawable_item& item, results_i& results,
                                                     platform::write_fs_i& fs);

    std::int64_t counter() const { return m_counter; }

private:
    std::string m_text;
    std::int64_t m_counter;
};

}  // namespace te
