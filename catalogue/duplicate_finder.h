// catalogue/duplicate_finder.h: counts, for each file of a query result, the
// distinct paths that look like copies of it. A candidate (path, properties,
// signature) matches a result file when:
//  1. it has the file's name and size (add_by_name_and_size);
//  2. both have signatures and the file is a photo or video, and the
//     signatures are similar (te::signature_is_similar);
//  3. both have the same non-empty AlbumArtist and Title; or
//  4. both have the same non-empty Camera and FileName and the same day of
//     Created.
// Texts compare without regard to ASCII case.
//
// Signatures are not compared pair by pair. Each is summed in 8 groups of 8
// bytes; for similar signatures the squared gaps of the group sums add up
// to at most 8 x 2221 (Cauchy-Schwarz within each group), so each group sum
// differs by at most 133 and the byte sums by at most
// te::max_similar_sum_gap. The result's signatures are filed in a grid by
// their first three group sums (cells of 134), and a candidate is compared
// only with those in the 27 cells around its own that pass both bounds:
// exactly the pairs a comparison of every pair would find similar.
// One finder serves one call on one thread.
#pragma once

#include "catalogue/image_signature.h"
#include "foundation/file_path.h"
#include "metadata/property_set.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace te {

class file_item;

class duplicate_finder {
public:
    // Indexes the result files (read only; they must outlive the finder).
    explicit duplicate_finder(const std::vector<std::shared_ptr<file_item>>& files);

    // Rule 1 for a candidate known by its name and size.
    void add_by_name_and_size(const file_path& path, str::cached name, std::uint64_t size);

    // Rules 2 to 4 for a candidate.
    void add_candidate(const file_path& path, const prop::set& properties, const image_signature& signature);

    // Sets each result file's `duplicates` to the number of distinct paths
    // that matched it (0 when none).
    void apply() const;

private:
    // The group sums of a signature; the last entry is the byte sum.
    using group_sums = std::array<int, 9>;
    struct filed_signature {
        group_sums sums;
        std::size_t file;
    };
    struct text_pair_hash {
        std::size_t operator()(const std::pair<const char*, const char*>& key) const;
    };
    struct text_pair_eq {
        bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const;
    };
    struct shot_key {
        const char* camera;
        const char* name;
        std::uint64_t day;
    };
    struct shot_hash {
        std::size_t operator()(const shot_key& key) const;
    };
    struct shot_eq {
        bool operator()(const shot_key& a, const shot_key& b) const;
    };
    struct name_size_hash {
        std::size_t operator()(const std::pair<str::cached, std::uint64_t>& key) const;
    };

    void match(const std::vector<std::size_t>& files, const file_path& path);

    const std::vector<std::shared_ptr<file_item>>& m_files;
    std::unordered_map<std::pair<str::cached, std::uint64_t>, std::vector<std::size_t>, name_size_hash> m_by_name;
    // Photos and videos with a signature, by grid cell of their sums.
    std::unordered_map<std::int64_t, std::vector<filed_signature>> m_grid;
    std::unordered_map<std::pair<const char*, const char*>, std::vector<std::size_t>, text_pair_hash, text_pair_eq>
        m_by_song;
    std::unordered_map<shot_key, std::vector<std::size_t>, shot_hash, shot_eq> m_by_shot;
    std::vector<std::unordered_set<file_path>> m_matches;  // per result file
};

}  // namespace te
