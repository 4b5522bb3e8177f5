// catalogue/duplicate_finder.h: counts, for each file of a query result, the
// distinct paths that look like copies of it. A candidate (path, properties,
// signature) matches a result file when:
//  1. it has the file's name and size (add_by_name_and_size);
//  2. both have signatures and the file is a photo or video, and the
//     signatures are similar (te::signature_is_similar);
//  3. both have the same non-empty AlbumArtist and Title; or
//  4. both have the same non-empty Camera and FileName and the same day of
//     Created.
// Texts compare without regard to ASCII case. Signatures are kept sorted by
// byte sum, and only those within te::max_similar_sum_gap of a candidate's
// sum are compared, which gives the same answer as comparing every pair.
// One finder serves one call on one thread.
#pragma once

#include "catalogue/image_signature.h"
#include "foundation/file_path.h"
#include "metadata/property_set.h"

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
    struct sum_entry {
        int sum;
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
    std::vector<sum_entry> m_signatures;  // photos and videos with a signature, by byte sum
    std::unordered_map<std::pair<const char*, const char*>, std::vector<std::size_t>, text_pair_hash, text_pair_eq>
        m_by_song;
    std::unordered_map<shot_key, std::vector<std::size_t>, shot_hash, shot_eq> m_by_shot;
    std::vector<std::unordered_set<file_path>> m_matches;  // per result file
};

}  // namespace te
