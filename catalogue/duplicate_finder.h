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
// Signatures are not compared pair by pair: the result's photos and videos
// are filed in a te::signature_index, which finds exactly the ones a
// comparison of every pair would find similar to a candidate. Each result
// file comes back as a candidate of its own, so the similar pairs among the
// result are found at once when the finder is made, on every core.
// One finder serves one call on one thread (it starts and joins its
// helpers within the constructor).
#pragma once

#include "catalogue/signature_index.h"
#include "foundation/file_path.h"
#include "media/image_signature.h"
#include "metadata/property_set.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace te {

class file_item;

class duplicate_finder {
public:
    // Indexes the result files (read only; they must outlive the finder)
    // and finds the similar signatures among them. Throws std::bad_alloc.
    explicit duplicate_finder(const std::vector<std::shared_ptr<file_item>>& files);

    // Rule 1 for a candidate known by its name and size.
    void add_by_name_and_size(const file_path& path, str::cached name, std::uint64_t size);

    // Rules 2 to 4 for a candidate.
    void add_candidate(const file_path& path, const prop::set& properties, const image_signature& signature);

    // Rules 2 to 4 for a candidate whose path is made only when it matches
    // (most candidates match nothing, and making a path interns its texts).
    template <class MakePath>
    void add_candidate_by(const prop::set& properties, const image_signature& signature, MakePath make_path)
    {
        find_matches(properties, signature);
        if (m_found.empty())
            return;
        const file_path path = make_path();
        for (const std::size_t i : m_found)
            m_matches[i].insert(path);
    }

    // Sets each result file's `duplicates` to the number of distinct paths
    // that matched it (0 when none).
    void apply() const;

private:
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

    struct signature_hash {
        std::size_t operator()(const image_signature& s) const;
    };

    // The result files a candidate matches by rules 2 to 4 into m_found
    // (repeats possible).
    void find_matches(const prop::set& properties, const image_signature& signature);
    // Fills m_near_first and m_near from the similar pairs among the
    // signatures of m_pictured (filed in m_signatures in its order).
    void find_similar_among_result();
    // The positions in m_pictured of the result signatures similar to
    // `signature`: from the pairs found up front when it is one of them,
    // else searched once per distinct signature (copies share signatures).
    std::span<const std::uint32_t> similar_to(const image_signature& signature);

    const std::vector<std::shared_ptr<file_item>>& m_files;
    std::unordered_map<std::pair<str::cached, std::uint64_t>, std::vector<std::size_t>, name_size_hash> m_by_name;
    // The result's photos and videos with a signature, and their index.
    std::vector<std::size_t> m_pictured;
    std::unique_ptr<signature_index> m_signatures;
    // The positions in m_pictured similar to the one at k (itself
    // included) are m_near[m_near_first[k] .. m_near_first[k + 1]).
    std::vector<std::uint32_t> m_near_first;
    std::vector<std::uint32_t> m_near;
    // The answers for candidate signatures not in the result.
    std::unordered_map<image_signature, std::vector<std::uint32_t>, signature_hash> m_similar;
    std::unordered_map<std::pair<const char*, const char*>, std::vector<std::size_t>, text_pair_hash, text_pair_eq>
        m_by_song;
    std::unordered_map<shot_key, std::vector<std::size_t>, shot_hash, shot_eq> m_by_shot;
    std::vector<std::unordered_set<file_path>> m_matches;  // per result file
    std::vector<std::size_t> m_found;                       // see find_matches
};

}  // namespace te
