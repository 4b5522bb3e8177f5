/*
 * Files result files under numbered keys, gathers candidate paths per key group, and turns those
 * lists into one duplicate count per file. The constructor builds the key tables and the signature
 * index, and the adding methods then only look those up, so group numbers stay fixed while
 * candidates arrive. Path numbers are shared by the four lists, which is how a path matched by
 * several rules is recognised as one. apply() seals the lists, counts on several threads and
 * writes the results back, so every candidate must be added before it.
 */
#include "catalogue/duplicate_finder.h"

#include "catalogue/duplicate_keys.h"
#include "catalogue/file_item.h"
#include "foundation/hash_mix.h"
#include "foundation/run_on_threads.h"
#include "foundation/text.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <tuple>

namespace te {

namespace {

// The result files whose counts one task of count() makes at least, so that
// small results stay on the calling thread.
constexpr std::size_t files_per_task = 256;
// The result files, or rows, one thread reads ahead of filing at least, so
// that small results stay on the calling thread.
constexpr std::size_t files_per_thread = 2048;
// The result files whose keys are read ahead at a time: few enough that
// their keys stay in the cache and reuse the memory of the ones before.
constexpr std::size_t files_per_block = 8192;
// How many keys ahead of the one it files a filing loop asks for the slot
// that a later key reads, so that the cache misses overlap.
constexpr std::size_t keys_ahead = 8;

// The threads for `items` items of work, `per_thread` of them at least each.
std::size_t threads_for(std::size_t items, std::size_t per_thread)
{
    // The division rounds down, so 8192 items at 2048 each ask for 4 threads and 2047 items ask
    // for 0, raised to 1. The inner max covers hardware_concurrency() returning 0, which would put
    // the upper bound of the clamp below its lower one.
    return std::clamp<std::size_t>(items / per_thread, 1, std::max(1u, std::thread::hardware_concurrency()));
}

// Calls work(i) for each i in [0, count) on threads_for(count, per_thread)
// threads, each taking one stretch.
template <class Work>
void for_each_on_threads(std::size_t count, std::size_t per_thread, Work work)
{
    const std::size_t threads = threads_for(count, per_thread);
    run_on_threads(threads, [&](std::size_t part) {
        // Neighbouring parts compute the same boundary, so the stretches neither overlap nor leave
        // gaps: 10 items on 3 threads give 0-3, 3-6 and 6-10. The work may run at the same time
        // for different i and must write only to what belongs to its own i.
        for (std::size_t i = count * part / threads; i < count * (part + 1) / threads; ++i)
            work(i);
    });
}

// The runs of result files a thread of count() takes at a time: neighbours
// in the signature index, whose searches read the same nodes.
constexpr std::size_t runs_per_task = 64;

// The paths counted for one run of files at a time: marks[p] == mark when
// path p is counted for the run at hand.
struct path_marks {
    explicit path_marks(std::size_t paths) : marks(paths, 0) {}

    // Starts the next run, with nothing counted.
    void next_run()
    {
        // Raising the mark makes every earlier entry stale at once, without clearing an array as
        // long as the path table. The first run needs this call too: entries start at 0, equal to
        // the initial mark, and would otherwise read as already counted.
        ++mark;
        counted = 0;
    }
    // Counts the paths of `paths` not counted yet.
    void add(std::span<const std::uint32_t> paths)
    {
        for (const std::uint32_t p : paths)
            if (marks[p] != mark) {
                marks[p] = mark;
                ++counted;
            }
    }
    // How many distinct paths of `paths` are not counted (`scratch` holds
    // them meanwhile).
    std::size_t distinct_unmarked(std::span<const std::uint32_t> paths, std::vector<std::uint32_t>& scratch) const
    {
        // The marks stay untouched, so each file of a run is measured against the same shared set.
        // For paths 7, 3, 7, 5 with 5 marked, the scratch list becomes 3, 7, 7 after sorting and
        // the answer is 2.
        scratch.clear();
        for (const std::uint32_t p : paths)
            if (marks[p] != mark)
                scratch.push_back(p);
        std::sort(scratch.begin(), scratch.end());
        return static_cast<std::size_t>(std::unique(scratch.begin(), scratch.end()) - scratch.begin());
    }

    std::vector<std::uint32_t> marks;
    std::uint32_t mark = 0;
    std::size_t counted = 0;
};

// The addresses of `signatures`, for an index over them.
std::vector<const image_signature*> pointers_to(const std::vector<image_signature>& signatures)
{
    // The result points into the given vector, which must not grow or move while an index uses the
    // pointers.
    std::vector<const image_signature*> pointers;
    for (const image_signature& s : signatures)
        pointers.push_back(&s);
    return pointers;
}

}  // namespace

std::size_t duplicate_finder::text_pair_hash::operator()(const std::pair<const char*, const char*>& key) const
{
    // The 0 between the texts keeps their boundary in the hash, so ("ab", "c") and ("a", "bc")
    // feed different sequences. Pairs that text_pair_eq calls equal must hash alike, or one song
    // would be split over two groups.
    return str::ihash().append(key.first).append_number(0).append(key.second).value();
}

bool duplicate_finder::text_pair_eq::operator()(const std::pair<const char*, const char*>& a,
                                                const std::pair<const char*, const char*>& b) const
{
    return str::icmp(a.first, b.first) == 0 && str::icmp(a.second, b.second) == 0;
}

std::size_t duplicate_finder::shot_hash::operator()(const shot_key& key) const
{
    // The day is cut to 32 bits for hashing. Days that differ only above that merely share a hash,
    // as shot_eq compares the full value.
    return str::ihash()
        .append(key.camera)
        .append_number(0)
        .append(key.name)
        .append_number(static_cast<std::uint32_t>(key.day))
        .value();
}

bool duplicate_finder::shot_eq::operator()(const shot_key& a, const shot_key& b) const
{
    return a.day == b.day && str::icmp(a.camera, b.camera) == 0 && str::icmp(a.name, b.name) == 0;
}

std::size_t duplicate_finder::name_size_hash::operator()(const std::pair<str::cached, std::uint64_t>& key) const
{
    return hash_mix(std::hash<str::cached>()(key.first), key.second);
}

duplicate_finder::duplicate_finder(const std::vector<std::shared_ptr<file_item>>& files, std::stop_token stop)
    : m_files(files), m_stop(std::move(stop)), m_keys(files.size())
{
    m_by_name.reserve(files.size());
    m_by_signature.reserve(files.size());
    std::vector<read_keys> keys;
    // Each block is read and hashed in parallel, then filed by this thread alone, so the tables
    // never change while helpers use them. 20000 files make blocks of 8192, 8192 and 3616.
    for (std::size_t first = 0; first < files.size(); first += files_per_block) {
        read_file_keys(first, std::min(files.size(), first + files_per_block), keys);
        file_result_files(first, keys);
    }
    std::vector<const image_signature*> signatures;
    signatures.reserve(m_by_signature.size());
    // Pushing in number order makes position k in the index the same as signature group k. count()
    // and files_in_runs() use the index's numbers directly as group numbers and depend on this.
    for (std::uint32_t k = 0; k < m_by_signature.size(); ++k)
        signatures.push_back(&m_by_signature.key(k));
    m_signature_index = std::make_unique<signature_index>(signatures);
}

void duplicate_finder::read_file_keys(std::size_t first, std::size_t last, std::vector<read_keys>& keys) const
{
    // Every entry is reset because the vector is reused: a song or signature left from the
    // previous block would file the new file under a key it does not have.
    keys.assign(last - first, read_keys{});
    for_each_on_threads(last - first, files_per_thread, [&](std::size_t i) {
        const file_item& f = *m_files[first + i];
        read_keys& k = keys[i];
        k.name = {f.name, f.size};
        k.name_hash = m_by_name.hash_of(k.name);
        // Files of other kinds get no signature group here, even if they carry a signature.
        // add_result_file() handles theirs as candidates.
        if (is_pictured_kind(f.kind) && !f.signature.is_empty()) {
            k.signature = &f.signature;
            k.signature_hash = m_by_signature.hash_of(f.signature);
        }
        if (const auto song = song_texts::of(f.properties)) {
            // The key holds pointers, and the table hashes and compares through them, so the texts
            // must live as long as the finder.
            k.song = {song->artist, song->title};
            k.song_hash = m_by_song.hash_of(k.song);
        }
        if (const auto shot = shot_texts::of(f.properties)) {
            k.shot = {shot->camera, shot->name, shot->day};
            k.shot_hash = m_by_shot.hash_of(k.shot);
        }
    });
}

void duplicate_finder::file_result_files(std::size_t first, const std::vector<read_keys>& keys)
{
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The last keys_ahead files of a block have no later key to ask for, so the check also
        // keeps the index in range.
        if (i + keys_ahead < keys.size()) {
            const read_keys& later = keys[i + keys_ahead];
            m_by_name.prefetch(later.name_hash);
            if (later.signature)
                m_by_signature.prefetch(later.signature_hash);
        }
        const read_keys& k = keys[i];
        filed_keys& filed = m_keys[first + i];
        // insert() yields the number of an equal key already filed, or a new one, so files with
        // the same key end up with the same group number.
        filed.name = m_by_name.insert(k.name, k.name_hash).first;
        if (k.signature)
            filed.signature = m_by_signature.insert(*k.signature, k.signature_hash).first;
        if (k.song.first)
            filed.song = m_by_song.insert(k.song, k.song_hash).first;
        if (k.shot.camera)
            filed.shot = m_by_shot.insert(k.shot, k.shot_hash).first;
    }
}

void duplicate_finder::group_lists::seal(std::size_t groups)
{
    // The extra slot holds the end of the last group, so of() can read m_first[group + 1] for
    // every group below `groups`.
    m_first.assign(groups + 1, 0);
    // A counting sort. Pairs (2,10), (0,11), (2,12) with 3 groups give counts 0,1,0,2, which the
    // running sum turns into starts 0,1,1,3; the numbers become 11,10,12, with group 1 empty.
    for (const auto& [group, number] : m_pairs)
        ++m_first[group + 1];
    for (std::size_t g = 0; g < groups; ++g)
        m_first[g + 1] += m_first[g];
    m_numbers.resize(m_pairs.size());
    // The write positions advance in a copy, because of() still needs the starts in m_first.
    std::vector<std::uint32_t> next(m_first.begin(), m_first.end() - 1);
    for (const auto& [group, number] : m_pairs)
        m_numbers[next[group]++] = number;
    m_pairs = {};
}

std::uint32_t duplicate_finder::number_of(const file_path& path)
{
    // A path seen before gets its old number back, so repeated matches of one path can be
    // recognised by comparing integers.
    return m_numbers.insert(path).first;
}

std::uint32_t duplicate_finder::number_of(const file_path& path, std::uint64_t hash)
{
    // The hash must come from m_numbers.hash_of() for this same path; another value would make the
    // lookup search the wrong slots.
    return m_numbers.insert(path, hash).first;
}

std::uint32_t duplicate_finder::other_group_of(const image_signature& signature)
{
    const auto [number, added] = m_others.insert(signature);
    // m_other_groups grows together with m_others, so `number` is a valid position in it. A failed
    // search is remembered as none, and the index is therefore searched once per distinct
    // signature however many candidates carry it.
    if (added) {
        m_other_groups.push_back(none);
        if (m_signature_index->has_similar(signature)) {
            m_other_groups.back() = static_cast<std::uint32_t>(m_other_signatures.size());
            m_other_signatures.push_back(signature);
        }
    }
    const std::uint32_t group = m_other_groups[number];
    // Groups of other signatures are numbered after the result signatures: with 100 of those, the
    // third similar one (group 2) becomes 102. The offset holds because m_by_signature no longer
    // changes after construction.
    return group == none ? none : static_cast<std::uint32_t>(m_by_signature.size()) + group;
}

duplicate_finder::matched duplicate_finder::match_filed(const prop::set& properties,
                                                        const image_signature& signature, bool& other) const
{
    matched found;
    other = false;
    // An empty signature matches nothing and is never reported in `other`. A true `other` says
    // only that no equal result signature exists; whether a similar one does is still open.
    if (!signature.is_empty() && !m_by_signature.empty()) {
        found.signature = m_by_signature.find(signature);
        other = found.signature == none;
    }
    // With no songs filed nothing can match, so reading the candidate's texts is skipped; shots
    // are treated the same way.
    if (!m_by_song.empty())
        if (const auto song = song_texts::of(properties))
            found.song = m_by_song.find({song->artist, song->title});
    if (!m_by_shot.empty())
        if (const auto shot = shot_texts::of(properties))
            found.shot = m_by_shot.find({shot->camera, shot->name, shot->day});
    return found;
}

duplicate_finder::matched duplicate_finder::match(const prop::set& properties, const image_signature& signature)
{
    bool other = false;
    matched found = match_filed(properties, signature, other);
    // This step may file a new signature, which is why match() is not const and look_up() calls
    // match_filed() instead.
    if (other)
        found.signature = other_group_of(signature);
    return found;
}

duplicate_finder::found_candidate duplicate_finder::look_up(const file_path& path, bool by_name, str::cached name,
                                                            std::uint64_t size, bool by_keys,
                                                            const prop::set& properties,
                                                            const image_signature& signature) const
{
    found_candidate found;
    if (by_name)
        found.name = m_by_name.find({name, size});
    if (by_keys) {
        bool other = false;
        found.groups = match_filed(properties, signature, other);
        if (other)
            found.other = &signature;
    }
    // An unresolved signature counts as found here, so its path and hash are kept although it may
    // turn out to resemble nothing.
    if (!found.is_empty()) {
        found.path = path;
        found.path_hash = m_numbers.hash_of(path);
    }
    return found;
}

void duplicate_finder::add_found(std::span<const found_candidate> found)
{
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i + keys_ahead < found.size())
            m_numbers.prefetch(found[i + keys_ahead].path_hash);
        const found_candidate& candidate = found[i];
        matched groups = candidate.groups;
        // Resolved here, on the single adding thread, because other_group_of() changes the tables.
        if (candidate.other != nullptr)
            groups.signature = other_group_of(*candidate.other);
        // The unresolved signature may have matched nothing. Leaving before number_of() keeps such
        // paths out of m_numbers, whose size sets the length of each counting thread's mark array.
        if (candidate.name == none && groups.is_empty())
            continue;
        const std::uint32_t path = number_of(candidate.path, candidate.path_hash);
        if (candidate.name != none)
            m_name_paths.add(candidate.name, path);
        file(groups, path);
    }
}

void duplicate_finder::file(const matched& found, std::uint32_t path)
{
    // One path can enter all three lists, or the same list repeatedly; the marks in count() remove
    // the repeats.
    if (found.signature != none)
        m_signature_paths.add(found.signature, path);
    if (found.song != none)
        m_song_paths.add(found.song, path);
    if (found.shot != none)
        m_shot_paths.add(found.shot, path);
}

void duplicate_finder::add_by_name_and_size(const file_path& path, str::cached name, std::uint64_t size)
{
    if (const std::uint32_t group = m_by_name.find({name, size}); group != none)
        m_name_paths.add(group, number_of(path));
}

void duplicate_finder::add_candidate(const file_path& path, const prop::set& properties,
                                     const image_signature& signature)
{
    // The path is copied only if the candidate matches, since the callback runs after that test.
    add_candidate_by(properties, signature, [&path] { return path; });
}

void duplicate_finder::add_result_files()
{
    // The paths and their hashes of a block of files first, on every core.
    std::vector<std::pair<file_path, std::uint64_t>> paths;
    for (std::size_t first = 0; first < m_files.size(); first += files_per_block) {
        paths.resize(std::min(m_files.size() - first, files_per_block));
        // The helpers only hash against m_numbers and write their own entry; numbering waits for
        // the serial loop below. No name group is touched here, so rule 1 needs
        // add_by_name_and_size() for these files as well.
        for_each_on_threads(paths.size(), files_per_thread, [&](std::size_t i) {
            paths[i].first = m_files[first + i]->path();
            paths[i].second = m_numbers.hash_of(paths[i].first);
        });
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (i + keys_ahead < paths.size())
                m_numbers.prefetch(paths[i + keys_ahead].second);
            add_result_file(first + i, paths[i].first, paths[i].second);
        }
    }
}

void duplicate_finder::add_result_file(std::size_t i, const file_path& path, std::uint64_t path_hash)
{
    const filed_keys& keys = m_keys[i];
    // A file's own song and shot are its groups; a signature not filed (the
    // file is no photo or video) may still look like one.
    matched found{keys.signature, keys.song, keys.shot};
    if (found.signature == none && !m_by_signature.empty())
        if (const image_signature& signature = m_files[i]->signature; !signature.is_empty()) {
            // An equal result signature is tried first, because other_group_of() expects a
            // signature that is not among them.
            found.signature = m_by_signature.find(signature);
            if (found.signature == none)
                found.signature = other_group_of(signature);
        }
    if (!found.is_empty())
        file(found, number_of(path, path_hash));
}

std::vector<std::uint32_t> duplicate_finder::files_in_runs(std::vector<std::size_t>& runs) const
{
    // Each signature group's place in the index, so that runs of
    // signatures that lie near each other follow each other.
    std::vector<std::uint32_t> place(m_by_signature.size());
    const std::vector<std::uint32_t> order = m_signature_index->order();
    // Inverts the index's order: order 2, 0, 1 gives place[2] = 0, place[0] = 1 and place[1] = 2.
    for (std::uint32_t at = 0; at < order.size(); ++at)
        place[order[at]] = at;
    struct sort_key {
        std::uint32_t place, song, shot, file;
        // The file number is left out, so files of one run may come in any order. That does not
        // affect the counts, which are stored by file number.
        bool operator<(const sort_key& o) const { return std::tie(place, song, shot) < std::tie(o.place, o.song, o.shot); }
        bool same_run(const sort_key& o) const { return place == o.place && song == o.song && shot == o.shot; }
    };
    std::vector<sort_key> keys(m_files.size());
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        const filed_keys& k = m_keys[i];
        // As none is the largest 32-bit value, files without a signature sort after all the
        // others. Those that lack song and shot too form a single run.
        keys[i] = {k.signature == none ? none : place[k.signature], k.song, k.shot, i};
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::uint32_t> files(keys.size());
    runs.clear();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        files[i] = keys[i].file;
        if (i == 0 || !keys[i].same_run(keys[i - 1]))
            runs.push_back(i);
    }
    // The closing entry lets run r span runs[r] to runs[r + 1]. With no files it is the only
    // entry, and the caller gets a run count of 0.
    runs.push_back(keys.size());
    return files;
}

std::vector<std::int32_t> duplicate_finder::count() const
{
    // The other candidate signatures that look like some result signature.
    const signature_index other_index(pointers_to(m_other_signatures));
    const auto first_other = static_cast<std::uint32_t>(m_by_signature.size());

    std::vector<std::size_t> runs;
    const std::vector<std::uint32_t> order = files_in_runs(runs);
    const std::size_t run_count = runs.size() - 1;

    std::vector<std::int32_t> counts(m_files.size(), 0);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    const auto count_runs = [&](std::size_t) {
        // Each thread has its own marks, so counting needs no lock; the sealed lists and both
        // indexes are only read.
        path_marks marks(m_numbers.size());
        const auto add = [&marks](std::span<const std::uint32_t> paths) { marks.add(paths); };
        std::vector<std::uint32_t> similar;
        std::vector<std::uint32_t> own;
        for (;;) {
            // Relaxed order is enough, because the counter only hands out separate ranges and
            // publishes no other data.
            const std::size_t first_run = next.fetch_add(runs_per_task, std::memory_order_relaxed);
            if (first_run >= run_count)
                return;
            // Checked once per batch of 64 runs, so a stop takes effect after the batches in
            // progress.
            if (m_stop.stop_requested()) {
                stopped = true;
                return;
            }
            for (std::size_t run = first_run; run < std::min(first_run + runs_per_task, run_count); ++run) {
                // The first file stands for the whole run, as all its files share signature, song
                // and shot groups.
                const filed_keys& keys = m_keys[order[runs[run]]];
                marks.next_run();
                if (keys.signature != none) {
                    const image_signature& signature = m_by_signature.key(keys.signature);
                    similar.clear();
                    m_signature_index->find_similar(signature, similar);
                    for (const std::uint32_t k : similar)
                        add(m_signature_paths.of(k));
                    // The list is reused for numbers of the second index, which count from 0
                    // again. Leftovers from the first search would be offset by first_other and
                    // name the wrong groups.
                    similar.clear();
                    if (other_index.size() > 0)
                        other_index.find_similar(signature, similar);
                    for (const std::uint32_t k : similar)
                        add(m_signature_paths.of(first_other + k));
                }
                if (keys.song != none)
                    add(m_song_paths.of(keys.song));
                if (keys.shot != none)
                    add(m_shot_paths.of(keys.shot));
                for (std::size_t at = runs[run]; at < runs[run + 1]; ++at) {
                    const std::uint32_t i = order[at];
                    // Name and size may differ within a run, so these matches are added per file.
                    // With 5 shared paths and 2 unmarked ones of its own, a file gets 7, and the
                    // next file starts from 5 again.
                    const std::size_t own_count = marks.distinct_unmarked(m_name_paths.of(m_keys[i].name), own);
                    counts[i] = static_cast<std::int32_t>(marks.counted + own_count);
                }
            }
        }
    };
    run_on_threads(threads_for(m_files.size(), files_per_task), count_runs);
    // Part of the counts may be missing after a stop, so none are returned.
    if (stopped)
        return {};
    return counts;
}

void duplicate_finder::apply()
{
    if (m_stop.stop_requested())
        return;
    // All lists must be sealed before count() calls of() on them. The signature lists need room
    // for the result signatures and for the other groups numbered after them.
    m_name_paths.seal(m_by_name.size());
    m_song_paths.seal(m_by_song.size());
    m_shot_paths.seal(m_by_shot.size());
    m_signature_paths.seal(m_by_signature.size() + m_other_signatures.size());
    const std::vector<std::int32_t> counts = count();
    // A stopped count comes back empty and differs in size from a non-empty result, so files
    // receive either all their new counts or none. With no files both sizes are 0 and the loop
    // does nothing.
    if (counts.size() != m_files.size())
        return;
    for (std::size_t i = 0; i < m_files.size(); ++i)
        m_files[i]->duplicates = counts[i];
}

}  // namespace te
