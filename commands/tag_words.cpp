/*
 * Splits tag text into words and ranks tags for the dialog's lists. Typed text and favourites go
 * through the same splitter, so quoting works alike in both. The common and removable lists each
 * fill a map of counts and hand it to top_tags, which makes the cut. That map is keyed by bare
 * text pointers, so the texts must outlive it; the lists returned are copies.
 */
#include "commands/tag_words.h"

#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "foundation/string_pool.h"
#include "foundation/words.h"
#include "metadata/property_key.h"

#include <algorithm>

namespace te {
namespace {

// Outweighs ordinary file counts: a recent tag held by 3 files weighs 1000003 and ranks before one
// held by 5000 files that is not recent.
constexpr std::int32_t recent_weight = 1000000;

// The words of `text` as typed (see the header), copied.
std::vector<std::string> typed_words(const std::string& text)
{
    std::vector<std::string> words;
    for (const str::text_range word : str::split(text, str::is_list_separator))
        words.emplace_back(word.view());
    return words;
}

}  // namespace

tag_words parse_tag_text(const std::string& text)
{
    tag_words out;
    for (std::string& word : typed_words(text)) {
        // Typing beach -rain puts beach in `add` and rain, without its minus, in `remove`.
        if (word.front() == '-')
            out.remove.push_back(word.substr(1));
        else
            out.add.push_back(std::move(word));
    }
    return out;
}

std::string tag_text_error(const std::string& text)
{
    // The quoting of str::split: a quote opens a run that only the same
    // quote closes.
    char open_quote = 0;
    // Inside one kind of quote the other kind is plain text: "it's" in double quotes ends with
    // nothing open, while a bare it's ends with the single quote open and is refused.
    for (const char c : text)
        if ((c == '"' || c == '\'') && (open_quote == 0 || open_quote == c))
            open_quote = open_quote == 0 ? c : 0;
    if (open_quote == 0)
        return {};
    return std::string("A quote (") + open_quote + ") is not closed. Close it, or remove it, to tag with these words.";
}

std::vector<std::string> favourite_tags(const std::string& text)
{
    return typed_words(text);
}

std::vector<std::string> top_tags(const recent_weights& counts)
{
    std::vector<std::pair<std::int32_t, const char*>> ranked;
    ranked.reserve(counts.size());
    for (const auto& [text, count] : counts)
        ranked.emplace_back(count, text);
    const auto kept = ranked.begin() + static_cast<std::ptrdiff_t>(std::min(offered_tags, ranked.size()));
    // The cut by count has to come before the sort by name. Of 50 tags the 32 most used move to
    // the front and the other 18 are erased; sorting by name first would keep the wrong ones.
    std::partial_sort(ranked.begin(), kept, ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    ranked.erase(kept, ranked.end());
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return str::icmp(a.second, b.second) < 0; });
    std::vector<std::string> out;
    out.reserve(ranked.size());
    for (const auto& entry : ranked)
        out.emplace_back(entry.second);
    return out;
}

std::vector<std::string> common_tags(const std::unordered_map<str::cached, int>& indexed,
                                     const recent_state<std::string>& recent,
                                     const std::vector<std::string>& favourites)
{
    recent_weights counts;
    counts.reserve(indexed.size());
    for (const auto& [text, count] : indexed)
        if (*text.c_str())
            counts[text.c_str()] += count;  // pooled texts live for the process
    recent.add_weights(counts, recent_weight);
    // Favourites go after the recent weights are added, which could otherwise bring one back, and
    // before top_tags, so they take none of the 32 places.
    for (const std::string& favourite : favourites)
        counts.erase(favourite.c_str());
    return top_tags(counts);
}

std::vector<std::string> removable_tags(const item_set& selected)
{
    recent_weights counts;
    for (const auto& file : selected.files) {
        for (const char* tag : file->properties.strings_of(prop::tag))
            if (tag && *tag)
                ++counts[tag];  // property texts are interned
    }
    return top_tags(counts);
}

}  // namespace te
