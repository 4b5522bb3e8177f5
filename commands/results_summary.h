// commands/results_summary.h: the closing text of a run over several items
// and the per-mille bar position of a progress report. The texts keep
// "\r\n" line breaks byte for byte; display_text drops the "\r" for
// showing them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace te {

// What a run over items came to.
struct results_tally {
    int total = 0;      // the items the run expected
    int processed = 0;  // outcomes processed
    int ignored = 0;    // outcomes ignored because the target exists
    int read_only = 0;  // outcomes read-only
    std::vector<std::string> failed;  // names recorded as failed, in order
    std::string message;              // the first system error text or the closing message
    bool cancelled = false;           // the user pressed Cancel
};

// The closing text of `tally`; none when every item was processed and no
// message was kept (the popup then closes by itself).
[[nodiscard]] std::optional<std::string> closing_text(const results_tally& tally);
// `text` without its "\r" characters.
std::string display_text(std::string_view text);
// `position` of `total` in per mille, rounded as mul_div rounds; -1 when
// `total` is 0 (no bar position).
int per_mille(int position, int total);

}  // namespace te
