// foundation/hash_mix.h: folds one value into a hash and scatters the bits
// (the splitmix64 finaliser), for hashes of keys made of several parts.
// Interned pointers, dates and sizes rise together from row to row, and a
// weaker mix piles such keys into few buckets of a hash map. Pure function,
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace te {

// The hash of `seed` with `value` folded in.
inline std::size_t hash_mix(std::size_t seed, std::size_t value)
{
    std::uint64_t z = seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace te
