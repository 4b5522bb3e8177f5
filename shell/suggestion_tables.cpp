// shell/suggestion_tables.cpp: counting the index for the search box.
#include "shell/suggestion_tables.h"

#include "catalogue/item_index_state.h"
#include "foundation/fold.h"
#include "foundation/string_pool.h"
#include "foundation/words.h"
#include "metadata/property_key.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <unordered_map>

namespace te {

namespace {

// Turns the counts of the index into the sorted tables the search box draws on. make_index_tables
// does the counting and yields a result that is shared and no longer changed;
// make_suggestion_tables then adds the root folders' weights to its folder counts and sorts the
// sum. Values, words and folders share one table order, and each of their entries carries a set of
// its characters beside its count.
constexpr std::size_t max_value_bytes = 64;
constexpr std::size_t max_tag_bytes = 63;
constexpr int years_back = 20;
constexpr const char* search_words[] = {"@action", "@delete", "@photo", "@video", "@audio"};

// Table entries hold bare pointers, so text built in a temporary string must be put in the pool
// before its pointer is stored.
const char* interned(std::string_view text)
{
    return str::string_pool::instance().intern(str::text_range(text)).c_str();
}

const char* key_name(const prop::key* k)
{
    return str::string_pool::instance().intern_static(k->name).c_str();
}

std::string decimal(int value)
{
    // The longest 32-bit number, with its sign, takes 11 characters, so the conversion cannot run
    // out of room.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

bool is_tag(const prop::value_key_t& counted)
{
    return str::icmp(counted.first, prop::tag->name) == 0;
}

// The average count of the words (1 when there are none).
std::int32_t average_count(const str::word_counts& words)
{
    if (words.empty())
        return 1;
    // Summed in 64 bits so that many large counts do not overflow. Counts of 10, 3 and 1 give 14 /
    // 3 = 4, and the result is never below 1.
    std::int64_t total = 0;
    for (const auto& [word, count] : words)
        total += count;
    return static_cast<std::int32_t>(std::max<std::int64_t>(1, total / static_cast<std::int64_t>(words.size())));
}

const char* text_of(const weighted_folder& entry)
{
    return entry.folder.c_str();
}

const char* text_of(const weighted_value& entry)
{
    return entry.value;
}

const char* text_of(const weighted_word& entry)
{
    return entry.word;
}

// Table order: the highest count first, then by text (str::icmp, then
// bytes, so that the order is total).
template <class T>
void sort_entries(std::vector<T>& entries)
{
    // With equal counts, "Paris" and "paris" tie when folded; the byte comparison then puts
    // "Paris" first.
    std::sort(entries.begin(), entries.end(), [](const T& a, const T& b) {
        if (a.count != b.count)
            return a.count > b.count;
        const int folded = str::icmp(text_of(a), text_of(b));
        return folded != 0 ? folded < 0 : std::strcmp(text_of(a), text_of(b)) < 0;
    });
}

}  // namespace

// Makes a 64-bit set of the characters in the text; empty text gives 0. A clear bit proves that a
// character is absent, while a set bit proves little, because codes 63 apart share one: 'a' (97)
// and the double quote (34) both take bit 34.
std::uint64_t folded_characters(str::text_range text)
{
    // The remainder by 63 yields bits 0 to 62, which leaves bit 63 free for all other characters.
    constexpr std::uint64_t other = std::uint64_t(1) << 63;
    const auto bit = [](int c) { return std::uint64_t(1) << (c % 63); };
    std::uint64_t set = 0;
    // Read unit by unit as the folded search reads it (str::read_unit).
    for (const char* p = text.begin; p != text.end;) {
        // The loop has no step of its own: read_unit moves p forward.
        const int folded = str::fold_char(str::read_unit(p, text.end));
        // A folded value may pack two letters, one per byte: 0x6165 is 'a' and 'e' and sets bits
        // 34 and 38. A value such as 0x0431, whose high byte is below 'a', counts as other.
        if (folded < 128)
            set |= bit(folded);
        else if (folded < 0x8000 && (folded >> 8) < 128 && (folded & 0xFF) < 128 && (folded >> 8) >= 'a')
            set |= bit(folded >> 8) | bit(folded & 0xFF);  // a pair of letters ("ae")
        else
            set |= other;
    }
    return set;
}

std::shared_ptr<const index_tables> make_index_tables(const item_index_state& index, int this_year)
{
    auto out = std::make_shared<index_tables>();
    // Read first: a change made while counting leaves the tables older
    // than the index, so the next look counts again.
    out->generation = index.generation();
    // A local map, because ratings and years are added to it further down.
    prop::value_word_counts values = index.value_counts();

    str::word_counts words;
    for (const auto& [counted, count] : values)
        str::add_word_counts(words, counted.second, count);
    // Taken before anything is added, so the fixed entries get a typical weight of the indexed
    // words and do not shift it themselves. An entry that was also counted keeps its count and
    // gains the average.
    const std::int32_t average = average_count(words);
    for (const prop::key& k : prop::all_keys())
        if (k.is_summarised())
            words[str::text_range(k.name)] += average;
    for (const char* word : search_words)
        words[str::text_range(word)] += average;
    // A tag is offered in a second form: "beach" counted 12 times also adds "#beach" with 12. With
    // the sign, the longest tag let through takes 64 bytes.
    for (const auto& [counted, count] : values) {
        const std::size_t length = std::strlen(counted.second);
        if (is_tag(counted) && length > 0 && length <= max_tag_bytes)
            words[str::text_range(interned("#" + std::string(counted.second)))] += count;
    }

    // Added after the words were counted, so these numbers do not become words as well.
    for (int stars = 5; stars >= 1; --stars)
        values[{key_name(prop::rating), interned(decimal(stars))}] += average;
    // Both ends are included: for 2024 this adds the 21 years from 2004 to 2024.
    for (int year = this_year - years_back; year <= this_year; ++year)
        values[{key_name(prop::year), interned(decimal(year))}] += average;

    out->values.reserve(values.size());
    for (const auto& [counted, count] : values) {
        // The length is in bytes, so text outside ASCII reaches the limit with fewer characters.
        const std::size_t length = std::strlen(counted.second);
        if (length > 0 && length <= max_value_bytes)
            out->values.push_back({counted.first, counted.second, count, folded_characters(counted.second)});
    }
    sort_entries(out->values);
    out->words.reserve(words.size());
    for (const auto& [word, count] : words)
        out->words.push_back({interned(word.view()), count, folded_characters(word)});
    sort_entries(out->words);

    std::unordered_map<std::string, int> folders;
    index.count_values(folders);
    // Left unsorted, since the order is only settled once the root weights are added.
    out->folder_counts.reserve(folders.size());
    for (const auto& [folder, count] : folders)
        out->folder_counts.push_back({folder_path(folder), count});
    return out;
}

void sort_in_table_order(std::vector<weighted_folder>& folders)
{
    sort_entries(folders);
}

std::shared_ptr<const index_tables> empty_index_tables()
{
    // Made once, on first use, and shared by all callers.
    static const auto empty = std::make_shared<const index_tables>();
    return empty;
}

suggestion_tables make_suggestion_tables(const folder_weights& roots, std::shared_ptr<const index_tables> index)
{
    suggestion_tables out;
    // A null index is replaced by the empty tables, so out.index can be read below without a
    // check.
    out.index = index ? std::move(index) : empty_index_tables();
    // Starts from the roots and adds to them: a root of weight 5 counted 7 times ends at 12, and a
    // folder that is no root starts from 0.
    out.folder_counts = roots;
    for (const weighted_folder& counted : out.index->folder_counts)
        if (!counted.folder.is_empty())
            out.folder_counts[counted.folder] += counted.count;
    out.folders.reserve(out.folder_counts.size());
    for (const auto& [folder, count] : out.folder_counts)
        out.folders.push_back({folder, count, folded_characters(folder.c_str())});
    sort_entries(out.folders);
    return out;
}

}  // namespace te
