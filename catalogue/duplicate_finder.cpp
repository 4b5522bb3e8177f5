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

// The number of `key` in `groups`, given in order when new.
template <class Map, class Key>
std::uint32_t group_of(Map& groups, const Key& key)
{
    return groups.try_emplace(key, static_cast<std::uint32_t>(groups.size())).first->second;
}

}  // namespace

std::size_t duplicate_finder::text_pair_hash::operator()(const std::pair<const char*, const char*>& key) const
{
    return str::ihash().append(key.first).append_number(0).append(key.second).value();
}

bool duplicate_finder::text_pair_eq::operator()(const std::pair<const char*, const char*>& a,
                                                const std::pair<const char*, const char*>& b) const
{
    return str::icmp(a.first, b.first) == 0 && str::icmp(a.second, b.second) == 0;
}

std::size_t duplicate_finder::shot_hash::operator()(const shot_key& key) const
{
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
    for (std::size_t i = 0; i < files.size(); ++i) {
        const file_item& f = *files[i];
        filed_keys& keys = m_keys[i];
        keys.name = group_of(m_by_name, std::pair{f.name, f.size});
        if (is_pictured_kind(f.kind) && !f.signature.is_empty()) {
            keys.signature = group_of(m_by_signature, f.signature);
            if (keys.signature == m_signatures.size())
                m_signatures.push_back(f.signature);
        }
        if (const auto song = song_texts::of(f.properties))
            keys.song = group_of(m_by_song, std::pair{song->artist, song->title});
        if (const auto shot = shot_texts::of(f.properties))
            keys.shot = group_of(m_by_shot, shot_key{shot->camera, shot->name, shot->day});
    }
    m_name_paths.resize(m_by_name.size());
    m_song_paths.resize(m_by_song.size());
    m_shot_paths.resize(m_by_shot.size());
    m_signature_paths.resize(m_signatures.size());
    std::vector<const image_signature*> signatures;
    signatures.reserve(m_signatures.size());
    for (const image_signature& s : m_signatures)
        signatures.push_back(&s);
    m_signature_index = std::make_unique<signature_index>(signatures);
}

std::uint32_t duplicate_finder::number_of(const file_path& path)
{
    return group_of(m_numbers, path);
}

std::uint32_t duplicate_finder::other_group_of(const image_signature& signature)
{
    const auto [at, added] = m_others.try_emplace(signature, none);
    if (added && m_signature_index->has_similar(signature)) {
        at->second = static_cast<std::uint32_t>(m_other_signatures.size());
        m_other_signatures.push_back(signature);
        m_signature_paths.emplace_back();
    }
    return at->second == none ? none : static_cast<std::uint32_t>(m_signatures.size()) + at->second;
}

duplicate_finder::matched duplicate_finder::match(const prop::set& properties, const image_signature& signature)
{
    matched found;
    if (!signature.is_empty() && !m_signatures.empty()) {
        const auto at = m_by_signature.find(signature);
        found.signature = at != m_by_signature.end() ? at->second : other_group_of(signature);
    }
    if (!m_by_song.empty())
        if (const auto song = song_texts::of(properties))
            if (const auto at = m_by_song.find({song->artist, song->title}); at != m_by_song.end())
                found.song = at->second;
    if (!m_by_shot.empty())
        if (const auto shot = shot_texts::of(properties))
            if (const auto at = m_by_shot.find({shot->camera, shot->name, shot->day}); at != m_by_shot.end())
                found.shot = at->second;
    return found;
}

void duplicate_finder::file(const matched& found, std::uint32_t path)
{
    if (found.signature != none)
        m_signature_paths[found.signature].push_back(path);
    if (found.song != none)
        m_song_paths[found.song].push_back(path);
    if (found.shot != none)
        m_shot_paths[found.shot].push_back(path);
}

void duplicate_finder::add_by_name_and_size(const file_path& path, str::cached name, std::uint64_t size)
{
    if (const auto at = m_by_name.find({name, size}); at != m_by_name.end())
        m_name_paths[at->second].push_back(number_of(path));
}

void duplicate_finder::add_candidate(const file_path& path, const prop::set& properties,
                                     const image_signature& signature)
{
    add_candidate_by(properties, signature, [&path] { return path; });
}

std::vector<std::int32_t> duplicate_finder::count() const
{
    // The other candidate signatures that look like some result signature.
    std::vector<const image_signature*> others;
    for (const image_signature& s : m_other_signatures)
        others.push_back(&s);
    const signature_index other_index(others);
    const auto first_other = static_cast<std::uint32_t>(m_signatures.size());

    // The result files in runs of equal (signature, song, shot) groups.
    std::vector<std::uint32_t> order(m_files.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto key = [this](std::uint32_t i) {
        return std::tuple(m_keys[i].signature, m_keys[i].song, m_keys[i].shot);
    };
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    std::vector<std::size_t> runs;  // the first of each run, then the end
    for (std::size_t i = 0; i < order.size(); ++i)
        if (i == 0 || key(order[i]) != key(order[i - 1]))
            runs.push_back(i);
    runs.push_back(order.size());

    std::vector<std::int32_t> counts(m_files.size(), 0);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    const auto count_runs = [&](std::size_t) {
        // marks[p] == mark: path p is counted for the run at hand.
        std::vector<std::uint32_t> marks(m_numbers.size(), 0);
        std::uint32_t mark = 0;
        std::size_t counted = 0;
        const auto add = [&](const std::vector<std::uint32_t>& paths) {
            for (const std::uint32_t p : paths)
                if (marks[p] != mark) {
                    marks[p] = mark;
                    ++counted;
                }
        };
        std::vector<std::uint32_t> similar;
        std::vector<std::uint32_t> own;
        for (std::size_t run; (run = next.fetch_add(1, std::memory_order_relaxed)) + 1 < runs.size();) {
            if (m_stop.stop_requested()) {
                stopped = true;
                return;
            }
            const filed_keys& keys = m_keys[order[runs[run]]];
            ++mark;
            counted = 0;
            if (keys.signature != none) {
                similar.clear();
                m_signature_index->find_similar(m_signatures[keys.signature], similar);
                for (const std::uint32_t k : similar)
                    add(m_signature_paths[k]);
                similar.clear();
                other_index.find_similar(m_signatures[keys.signature], similar);
                for (const std::uint32_t k : similar)
                    add(m_signature_paths[first_other + k]);
            }
            if (keys.song != none)
                add(m_song_paths[keys.song]);
            if (keys.shot != none)
                add(m_shot_paths[keys.shot]);
            for (std::size_t at = runs[run]; at < runs[run + 1]; ++at) {
                const std::uint32_t i = order[at];
                own.clear();
                for (const std::uint32_t p : m_name_paths[m_keys[i].name])
                    if (marks[p] != mark)
                        own.push_back(p);
                std::sort(own.begin(), own.end());
                const auto distinct = std::unique(own.begin(), own.end()) - own.begin();
                counts[i] = static_cast<std::int32_t>(counted + static_cast<std::size_t>(distinct));
            }
        }
    };
    const std::size_t workers = std::clamp<std::size_t>(m_files.size() / files_per_task, 1,
                                                        std::max(1u, std::thread::hardware_concurrency()));
    run_on_threads(workers, count_runs);
    if (stopped)
        return {};
    return counts;
}

void duplicate_finder::apply()
{
    if (m_stop.stop_requested())
        return;
    const std::vector<std::int32_t> counts = count();
    if (counts.size() != m_files.size())
        return;
    for (std::size_t i = 0; i < m_files.size(); ++i)
        m_files[i]->duplicates = counts[i];
}

}  // namespace te
