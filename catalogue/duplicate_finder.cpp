#include "catalogue/duplicate_finder.h"

#include "catalogue/file_item.h"
#include "foundation/text.h"

#include <algorithm>

namespace te {

namespace {

bool is_pictured(file_kind kind)
{
    return kind == file_kind::photo || kind == file_kind::video;
}

std::uint64_t created_day(const prop::set& properties)
{
    return properties.get_date(prop::created, date_t()).day_number();
}

// Similar signatures: the squared byte gaps add up to at most this.
constexpr int max_square_sum = signature_similarity_threshold - 1;
// ... so the squared gaps of the 8 group sums (8 bytes each) add up to at
// most 8 times it, and each group sum differs by at most 133.
constexpr int max_group_square_sum = 8 * max_square_sum;
constexpr int grid_cell = 134;

std::array<int, 9> sums_of(const image_signature& signature)
{
    std::array<int, 9> sums{};
    for (std::size_t i = 0; i < signature.bytes.size(); ++i)
        sums[i / 8] += signature.bytes[i];
    for (int g = 0; g < 8; ++g)
        sums[8] += sums[static_cast<std::size_t>(g)];
    return sums;
}

std::int64_t cell_of(int a, int b, int c)
{
    return (static_cast<std::int64_t>(a) << 32) | (static_cast<std::int64_t>(b) << 16) | c;
}

bool may_be_similar(const std::array<int, 9>& a, const std::array<int, 9>& b)
{
    const int total = a[8] - b[8];
    if (total > max_similar_sum_gap || total < -max_similar_sum_gap)
        return false;
    int squares = 0;
    for (std::size_t g = 0; g < 8; ++g) {
        const int gap = a[g] - b[g];
        squares += gap * gap;
    }
    return squares <= max_group_square_sum;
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
        if (is_pictured(file.kind) && !file.signature.is_empty()) {
            const group_sums sums = sums_of(file.signature);
            m_grid[cell_of(sums[0] / grid_cell, sums[1] / grid_cell, sums[2] / grid_cell)].push_back({sums, i});
        }
        const char* artist = file.properties.get_text(prop::album_artist, "");
        const char* title = file.properties.get_text(prop::title, "");
        if (*artist && *title)
            m_by_song[{artist, title}].push_back(i);
        const char* camera = file.properties.get_text(prop::camera, "");
        const char* name = file.properties.get_text(prop::file_name, "");
        const std::uint64_t day = created_day(file.properties);
        if (*camera && *name && day != 0)
            m_by_shot[{camera, name, day}].push_back(i);
    }
}

void duplicate_finder::match(const std::vector<std::size_t>& files, const file_path& path)
{
    for (const std::size_t i : files)
        m_matches[i].insert(path);
}

void duplicate_finder::add_by_name_and_size(const file_path& path, str::cached name, std::uint64_t size)
{
    if (const auto found = m_by_name.find({name, size}); found != m_by_name.end())
        match(found->second, path);
}

void duplicate_finder::add_candidate(const file_path& path, const prop::set& properties,
                                     const image_signature& signature)
{
    if (!signature.is_empty() && !m_grid.empty()) {
        const group_sums sums = sums_of(signature);
        const int cell[3] = {sums[0] / grid_cell, sums[1] / grid_cell, sums[2] / grid_cell};
        for (int a = std::max(cell[0] - 1, 0); a <= cell[0] + 1; ++a)
            for (int b = std::max(cell[1] - 1, 0); b <= cell[1] + 1; ++b)
                for (int c = std::max(cell[2] - 1, 0); c <= cell[2] + 1; ++c) {
                    const auto filed = m_grid.find(cell_of(a, b, c));
                    if (filed == m_grid.end())
                        continue;
                    for (const filed_signature& other : filed->second)
                        if (may_be_similar(sums, other.sums) &&
                            signature_is_similar(signature, m_files[other.file]->signature))
                            m_matches[other.file].insert(path);
                }
    }
    const char* artist = properties.get_text(prop::album_artist, "");
    const char* title = properties.get_text(prop::title, "");
    if (*artist && *title)
        if (const auto found = m_by_song.find({artist, title}); found != m_by_song.end())
            match(found->second, path);
    const char* camera = properties.get_text(prop::camera, "");
    const char* name = properties.get_text(prop::file_name, "");
    const std::uint64_t day = created_day(properties);
    if (*camera && *name && day != 0)
        if (const auto found = m_by_shot.find({camera, name, day}); found != m_by_shot.end())
            match(found->second, path);
}

void duplicate_finder::apply() const
{
    for (std::size_t i = 0; i < m_files.size(); ++i)
        m_files[i]->duplicates = static_cast<std::int32_t>(m_matches[i].size());
}

}  // namespace te
