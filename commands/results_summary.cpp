/*
 * Turns a run's results_tally into its closing text, with two small helpers for showing text and
 * progress. closing_text picks between a cancel sentence, no text at all, and the kept message
 * followed by count_line's summary. Nothing here keeps state between calls.
 */
#include "commands/results_summary.h"

#include "foundation/arithmetic.h"

namespace te {
namespace {

// "N of M items were processed", the read-only and existing counts, ".",
// then the failed names when there are 1 to 7 of them.
std::string count_line(const results_tally& tally)
{
    std::string out = std::to_string(tally.processed) + " of " + std::to_string(tally.total) +
                      " items were processed";
    if (tally.read_only != 0)
        out += ", " + std::to_string(tally.read_only) + " readonly";
    if (tally.ignored != 0)
        out += ", ignored " + std::to_string(tally.ignored) + " existing";
    out += ".";
    // Eight or more failed names are left out altogether rather than cut short, so such a text
    // ends at the full stop.
    if (!tally.failed.empty() && tally.failed.size() < 8) {
        out += "\r\n\r\nFailed files: ";
        for (std::size_t i = 0; i < tally.failed.size(); ++i)
            out += (i ? ", " : "") + tally.failed[i];
    }
    return out;
}

}  // namespace

std::optional<std::string> closing_text(const results_tally& tally)
{
    // Tested first, so a cancelled run gets this sentence even when all items were processed, and
    // its message and failed names are not shown.
    if (tally.cancelled)
        return "cancel was pressed after " + std::to_string(tally.processed) + " of " +
               std::to_string(tally.total) + " items where processed.";
    if (tally.processed == tally.total && tally.message.empty())
        return std::nullopt;
    std::string out = tally.message;
    if (tally.total >= 1) {
        if (!out.empty())
            out += "\r\n\r\n";
        out += count_line(tally);
    }
    return out;
}

std::string display_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != '\r')
            out += c;
    }
    return out;
}

int per_mille(int position, int total)
{
    return mul_div(1000, position, total);
}

}  // namespace te
