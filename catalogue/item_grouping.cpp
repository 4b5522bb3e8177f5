/*
 * Turns a flat set of shown items into the ordered groups of the grid. build_groups opens the
 * folder group, then the sorter puts each file into one of three stores: by relation, by group_key
 * or by kind bucket. The add_ functions open groups from these stores in turn, through a
 * group_builder that appends to the caller's list. Their order matters: add_keyed may push single
 * files into the kind buckets, so add_kinds has to run after it. Summaries come last, when the
 * item lists are complete.
 */
#include "catalogue/item_grouping.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/group_key.h"
#include "catalogue/item_set.h"
#include "catalogue/search.h"
#include "catalogue/section_display_modes.h"
#include "foundation/arithmetic.h"
#include "foundation/text_format.h"
#include "metadata/media_words.h"

#include <algorithm>
#include <map>

namespace te {

namespace {

using file_list = std::vector<std::shared_ptr<file_item>>;

// What the grouping reads from the search.
struct search_facts {
    const prop::key* date_key = nullptr;  // key of the first "within N days" term
    bool day_mode = false;                // ... and its N is at most 32
    bool single_year = false;             // the search is one year term
    const prop::key* first_key = nullptr; // key of the first property-like term

    explicit search_facts(const search_t& search)
    {
        single_year = search.terms.size() == 1 && search.terms.front().kind == term_kind::year;
        for (const search_term& term : search.terms) {
            // The first such term with a key decides both fields, so a later term cannot mix its
            // span with that key. N of 32 still gives days, 33 gives months.
            if (term.kind == term_kind::within_days && !date_key) {
                date_key = term.value.key;
                day_mode = term.number <= 32;
            }
            const bool keyed = term.kind == term_kind::property || term.kind == term_kind::presence
                || term.kind == term_kind::year || term.kind == term_kind::month
                || term.kind == term_kind::within_days;
            if (keyed && !first_key)
                first_key = term.value.key;
        }
    }
};

// The kind buckets, in the order their groups appear.
enum bucket { photos, videos, audio, media, other, bucket_count };

// Never returns `media`, which only the shuffle order fills; kinds without a case of their own
// land in `other`.
bucket bucket_of(file_kind kind)
{
    switch (kind) {
    case file_kind::photo: return photos;
    case file_kind::video: return videos;
    case file_kind::audio: return audio;
    default: return other;
    }
}

// Header text and display-mode key for one value of match_kind. The value 1 has no row because
// sorter::add treats such a file as an ordinary one.
struct related_title {
    int number;
    const char* title;
    const char* key_text;
};

// The key texts name remembered display modes, so a renamed one would lose the mode kept for its
// group.
const related_title related_titles[] = {
    {2, "Same signature", "@match_sig"},
    {3, "Same album", "@match_album"},
    {4, "Similar location", "@match_loc"},
    {5, "Same creation day", "@match_date"},
};

// Sorts files into the related, keyed and kind buckets.
class sorter {
public:
    sorter(const search_t& search, sort_order order, std::uint64_t today)
        : m_facts(search), m_order(order), m_today(today)
    {
    }

    // Puts a file into exactly one store, testing the relation first, then the unknown kind, then
    // the sort order. A related file is therefore grouped by its relation under every order, and a
    // file of unknown kind never makes a keyed group.
    void add(const std::shared_ptr<file_item>& item)
    {
        if (item->match_kind != 1) {
            related[item->match_kind].push_back(item);
            return;
        }
        if (item->kind == file_kind::other) {
            buckets[other].push_back(item);
            return;
        }
        switch (m_order) {
        case sort_order::shuffle:
            buckets[bucket_of(item->kind) == other ? other : media].push_back(item);
            return;
        case sort_order::size: keyed[group_key::by_size(*item)].push_back(item); return;
        case sort_order::type: keyed[group_key::by_format(*item)].push_back(item); return;
        case sort_order::location: keyed[group_key::by_location(*item)].push_back(item); return;
        case sort_order::rating: keyed[group_key::by_rating(*item)].push_back(item); return;
        // Days only when the search asks for a short span, as their titles are.
        case sort_order::date_created:
            // `reverse` is false because add_keyed itself turns the date orders round.
            keyed[by_date(*item, prop::created, false, m_facts.day_mode)].push_back(item);
            return;
        case sort_order::date_modified:
            keyed[by_date(*item, prop::modified, false, m_facts.day_mode)].push_back(item);
            return;
        case sort_order::camera: keyed[group_key::by_camera(*item)].push_back(item); return;
        case sort_order::pixels: keyed[group_key::by_megapixels(*item)].push_back(item); return;
        case sort_order::standard: add_default(item); return;
        }
    }

    const search_facts& facts() const { return m_facts; }

    // Neither map holds an empty list, as a key comes into being with its first push_back;
    // add_related relies on that when it reads files.front().
    std::map<int, file_list> related;
    std::map<group_key, file_list> keyed;
    file_list buckets[bucket_count];

private:
    group_key by_date(const file_item& item, const prop::key* k, bool reverse, bool day_mode) const
    {
        return group_key::by_date(item, k, reverse, day_mode, m_today);
    }

    // Grouping for the standard order, where the first match wins: the date of a "within N days"
    // term, then the city when the search is led by country, then kind (or creation month in a
    // one-year search) for files with neither show nor album, and show or album for the rest.
    void add_default(const std::shared_ptr<file_item>& item)
    {
        const prop::set& p = item->properties;
        if (m_facts.date_key) {
            keyed[by_date(*item, m_facts.date_key, true, m_facts.day_mode)].push_back(item);
        } else if (m_facts.first_key == prop::country && !p.is_null(prop::city)) {
            // Changes only the property of the location key, so whatever else by_location filled
            // in still tells the places apart.
            group_key k = group_key::by_location(*item);
            k.key = prop::city;
            keyed[k].push_back(item);
        } else if (p.is_null(prop::show) && p.is_null(prop::album)) {
            if (!m_facts.single_year) {
                buckets[bucket_of(item->kind)].push_back(item);
                return;
            }
            group_key k;
            k.key = prop::created;
            // Files without a creation date take the default date_t and so share one group.
            k.number = p.get_date(prop::created, date_t()).year_month();
            keyed[k].push_back(item);
        } else {
            keyed[group_key::by_show_or_album(*item)].push_back(item);
        }
    }

    search_facts m_facts;
    sort_order m_order;
    std::uint64_t m_today;
};

// Opens groups at the end of the caller's list. It keeps references, so the list, the actions and
// the modes must outlive it.
class group_builder {
public:
    group_builder(std::vector<std::shared_ptr<item_break>>& out, browse_actions_i& actions,
                  section_display_modes& modes)
        : m_out(out), m_actions(actions), m_modes(modes)
    {
    }

    // A new group at the end, its display mode looked up by `key_text`.
    item_break& open(std::string key_text, std::int32_t fallback_mode)
    {
        auto group = std::make_shared<item_break>(m_actions, m_modes);
        // The lookup needs the text, so it comes before the move.
        group->display_mode = m_modes.mode(key_text, fallback_mode);
        group->key_text = std::move(key_text);
        m_out.push_back(group);
        // The reference stays good when m_out grows, because the vector moves only its pointers
        // and the group stays where it is on the heap.
        return *group;
    }

private:
    std::vector<std::shared_ptr<item_break>>& m_out;
    browse_actions_i& m_actions;
    section_display_modes& m_modes;
};

void set_items(item_break& group, const file_list& files)
{
    group.items.assign(files.begin(), files.end());
}

void add_folders(group_builder& groups, const item_set& display, const search_t& search, sort_order order)
{
    if (display.folders.empty())
        return;
    // Sorted as a copy, since `display` is const.
    auto folders = display.folders;
    sort_folders(order, folders);
    item_break& group = groups.open("@folders", display_thumbnails);
    group.items.assign(folders.begin(), folders.end());
    group.add_select_title(str::format("%d Folders", static_cast<int>(folders.size())), 1, 0);
    // With a single selector there is one folder to flatten: the link searches that folder
    // recursively and drops the terms of the current search.
    if (search.selectors.size() == 1) {
        search_t flat;
        item_selector selector{search.selectors.front().folder};
        selector.recursive = true;
        flat.selectors.push_back(selector);
        group.add_title("flatten", flat, 0, header_element_flags::right_aligned);
    }
    group.add_toggle_icon();
}

// Opens one group per relation, in ascending number as the map is ordered. The files keep the
// order of display.files, since nothing sorts them here.
void add_related(group_builder& groups, const std::map<int, file_list>& related)
{
    for (const auto& [number, files] : related) {
        const related_title* known = nullptr;
        for (const related_title& t : related_titles)
            known = t.number == number ? &t : known;
        item_break& group = groups.open(known ? known->key_text : "", display_thumbnails);
        set_items(group, files);
        search_t search;
        const prop::set& first = files.front()->properties;
        // Relations 4 and 5 can be asked as a property search, so their titles lead to the first
        // file's city or creation date. The others get an empty search and do not navigate.
        const prop::key* searched = number == 4 ? prop::city : number == 5 ? prop::created : nullptr;
        // Without the value there is nothing to search for: the search of an
        // empty value would ask for every file that has one.
        const auto entry = searched ? first.lower_bound(searched) : first.end();
        // When the property is absent, lower_bound stops at a later key, hence the comparison of
        // the key.
        if (entry != first.end() && entry->key == searched && !entry->is_empty())
            search.add_property(*entry);
        group.add_title(known ? known->title : "", search, 1, 0);
        group.add_toggle_icon();
    }
}

// True when all files are audio or, from three files on, when more than two thirds are: of 6 files
// the limit is 4, so 5 audio files pass and 4 do not. Of two files, one that is not audio is
// enough to fail.
bool is_music_album(const file_list& files)
{
    const auto count = static_cast<std::int32_t>(files.size());
    const auto audio_items = static_cast<std::int32_t>(
        std::count_if(files.begin(), files.end(), [](const auto& f) { return f->kind == file_kind::audio; }));
    return audio_items == count || (count >= 3 && audio_items > mul_div(count, 2, 3));
}

void add_keyed(group_builder& groups, std::map<group_key, file_list>& keyed, file_list (&buckets)[bucket_count],
               const search_facts& facts, sort_order order)
{
    // Albums of one artist run from the newest year.
    std::map<group_key, file_list> rekeyed;
    // The year is the maximum over a whole album, so it is known only after all files are sorted.
    // A map key cannot be changed in place, so the files move to a new map; appending joins the
    // files of keys that have become equal.
    for (auto& [key, files] : keyed) {
        group_key k = key;
        if (k.key == prop::album) {
            const std::vector<std::shared_ptr<drawable_item>> items(files.begin(), files.end());
            k.number2 = max_year(items);
        }
        auto& target = rekeyed[k];
        target.insert(target.end(), files.begin(), files.end());
    }
    // Date and one-year searches keep their single files in groups of their own.
    const bool singles_join_kinds = order == sort_order::standard && !facts.single_year && !facts.date_key;
    // The date orders put the newest items first, and so their months or
    // days: one direction for the groups and for what is inside them.
    std::vector<std::pair<const group_key, file_list>*> in_order;
    // Points into `rekeyed`, whose nodes stay put, so the groups can be reversed without copying
    // file lists.
    for (auto& entry : rekeyed)
        in_order.push_back(&entry);
    if (order == sort_order::date_created || order == sort_order::date_modified)
        std::reverse(in_order.begin(), in_order.end());
    for (auto* entry : in_order) {
        const group_key& key = entry->first;
        file_list& files = entry->second;
        if (files.size() == 1 && singles_join_kinds) {
            // The place in the bucket does not matter, because add_kinds sorts it later.
            buckets[bucket_of(files.front()->kind)].push_back(files.front());
            continue;
        }
        sort_group_items(order, files, key.reverse);
        const bool album = key.key == prop::album && is_music_album(files);
        // The album's detail rows are only the fallback; a mode remembered for this key text wins.
        item_break& group = groups.open(key.to_string(), album ? display_details : display_thumbnails);
        group.music_album = album;
        set_items(group, files);
        group.add_key_titles(key, facts.date_key && facts.day_mode);
        group.add_toggle_icon();
    }
}

void add_kinds(group_builder& groups, file_list (&buckets)[bucket_count], sort_order order)
{
    struct kind_group { bucket which; file_kind kind; const char* key_text; std::int32_t fallback; };
    const kind_group kinds[] = {
        {photos, file_kind::photo, "@photo", display_thumbnails},
        {videos, file_kind::video, "@video", display_thumbnails},
        {audio, file_kind::audio, "@audio", display_details},
        {media, file_kind::media, "@media", display_details},
    };
    for (const kind_group& k : kinds) {
        file_list& files = buckets[k.which];
        if (files.empty())
            continue;
        sort_group_items(order, files, false);
        item_break& group = groups.open(k.key_text, k.fallback);
        set_items(group, files);
        const int count = static_cast<int>(files.size());
        // Shuffled files are of mixed kinds, so their title has no count; for the others the word
        // turns plural from 2 on.
        group.add_select_title(k.which == media ? std::string("Media")
                                                : str::format("%d %s", count, prop::media_type_name(static_cast<int>(k.kind), count >= 2)),
                               1, 0);
        group.add_toggle_icon();
    }
    file_list& others = buckets[other];
    if (others.empty())
        return;
    sort_group_items(order, others, false);
    item_break& group = groups.open("@other", display_details);
    group.other_group = true;
    set_items(group, others);
    // The empty search leaves this title as plain text, whereas the kind titles select their
    // items.
    group.add_title(str::format("%d other", static_cast<int>(others.size())), search_t(), 1, 0);
    group.add_toggle_icon();
}

}  // namespace

int max_year(const std::vector<std::shared_ptr<drawable_item>>& items)
{
    int year = 0;
    // Folders are skipped before the cast, which is valid only for file items.
    for (const auto& item : items)
        if (!item->is_folder)
            year = std::max(year, static_cast<const file_item&>(*item).properties.get_int(prop::year, 0));
    return year;
}

void build_groups(const item_set& display, std::vector<std::shared_ptr<item_break>>& out, browse_actions_i& actions,
                  const search_t& search, sort_order order, section_display_modes& modes, std::uint64_t today)
{
    out.clear();
    group_builder groups(out, actions, modes);
    add_folders(groups, display, search, order);

    sorter sorted(search, order, today);
    for (const auto& file : display.files)
        sorted.add(file);
    add_related(groups, sorted.related);
    add_keyed(groups, sorted.keyed, sorted.buckets, sorted.facts(), order);
    add_kinds(groups, sorted.buckets, order);

    // Reversing the finished list puts the folder group last and the group of unknown kinds first.
    // The date sort orders are left alone here, because add_keyed has already turned their groups
    // round.
    if (order == sort_order::standard && sorted.facts().date_key)
        std::reverse(out.begin(), out.end());
    for (const auto& group : out)
        group->summarise();
}

}  // namespace te
