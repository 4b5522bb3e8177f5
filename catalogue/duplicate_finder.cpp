#include "catalogue/duplicate_finder.h"

#include "catalogue/duplicate_keys.h"
#include "catalogue/file_item.h"
#include "foundation/text.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <thread>

namespace te {

namespace {

bool is_pictured(file_kind kind)
{
    return kind == file_kind::photo || kind == file_kind::video;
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
    return std::hash<str::cached>()(key.first) ^ (std::hash<std::uint64_t>()(key.second) * 0x9e3779b97f4a7c15ULL);
}

duplicate_finder::duplicate_finder(const std::vector<std::shared_ptr<file_item>>& files)
    : m_files(files), m_matches(files.size())
{
    for (std::size_t i = 0; i < files.size(); ++i) {
        const file_item& file = *files[i];
        m_by_name[{file.name, file.size}].push_back(i);
        if (is_pictured(file.kind) && !file.signature.is_empty())
            m_pictured.push_back(i);
        if (const auto song = song_texts::of(file.properties))
            m_by_song[{song->artist, song->title}].push_back(i);
        if (const auto shot = shot_texts::of(file.properties))
            m_by_shot[{shot->camera, shot->name, shot->day}].push_back(i);
    }
    std::vector<const image_signature*> signatures;
    signatures.reserve(m_pictured.size());
    for (const std::size_t i : m_pictured)
        signatures.push_back(&files[i]->signature);
    m_signatures = std::make_unique<signature_index>(signatures);
    find_similar_among_result();
}

void duplicate_finder::find_similar_among_result()
{
    const std::size_t count = m_pictured.size();
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const std::vector<signature_index::pair> pairs = m_signatures->similar_pairs(threads);
    m_near_first.assign(count + 1, 0);
    for (std::size_t k = 0; k < count; ++k)
        m_near_first[k + 1] = 1;  // a signature is similar to itself
    for (const auto& [a, b] : pairs) {
        ++m_near_first[a + 1];
        ++m_near_first[b + 1];
    }
    std::partial_sum(m_near_first.begin(), m_near_first.end(), m_near_first.begin());
    m_near.resize(m_near_first.back());
    std::vector<std::uint32_t> filled(m_near_first.begin(), m_near_first.end() - 1);
    for (std::uint32_t k = 0; k < count; ++k)
        m_near[filled[k]++] = k;
    for (const auto& [a, b] : pairs) {
        m_near[filled[a]++] = b;
        m_near[filled[b]++] = a;
    }
}

std::size_t duplicate_finder::signature_hash::operator()(const image_signature& s) const
{
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(s.bytes.data()), s.bytes.size()));
}

std::span<const std::uint32_t> duplicate_finder::similar_to(const image_signature& signature)
{
    if (const std::optional<std::uint32_t> k = m_signatures->find_equal(signature))
        return std::span(m_near).subspan(m_near_first[*k], m_near_first[*k + 1] - m_near_first[*k]);
    const auto [found, added] = m_similar.try_emplace(signature);
    if (added)
        m_signatures->find_similar(signature, found->second);
    return found->second;
}

void duplicate_finder::add_by_name_and_size(const file_path& path, str::cached name, std::uint64_t size)
{
    if (const auto found = m_by_name.find({name, size}); found != m_by_name.end())
        for (const std::size_t i : found->second)
            m_matches[i].insert(path);
}

void duplicate_finder::add_candidate(const file_path& path, const prop::set& properties,
                                     const image_signature& signature)
{
    add_candidate_by(properties, signature, [&path] { return path; });
}

void duplicate_finder::find_matches(const prop::set& properties, const image_signature& signature)
{
    m_found.clear();
    if (!signature.is_empty())
        for (const std::uint32_t i : similar_to(signature))
            m_found.push_back(m_pictured[i]);
    const auto add = [this](const std::vector<std::size_t>& files) { m_found.insert(m_found.end(), files.begin(), files.end()); };
    if (!m_by_song.empty())
        if (const auto song = song_texts::of(properties))
            if (const auto found = m_by_song.find({song->artist, song->title}); found != m_by_song.end())
                add(found->second);
    if (!m_by_shot.empty())
        if (const auto shot = shot_texts::of(properties))
            if (const auto found = m_by_shot.find({shot->camera, shot->name, shot->day}); found != m_by_shot.end())
                add(found->second);
}

void duplicate_finder::apply() const
{
    for (std::size_t i = 0; i < m_files.size(); ++i)
        m_files[i]->duplicates = static_cast<std::int32_t>(m_matches[i].size());
}

}  // namespace te
