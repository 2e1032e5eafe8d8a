// A small seeded generator (splitmix64) for what must come out the same from the same seed, apart
// from the air's own streams: the throw's errors, the scatter of a site's bushes and rocks.
#pragma once

#include <cstdint>

inline std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Uniform in 0 ... 1 (53 bits).
inline double uniform01(std::uint64_t& state) { return double(splitmix64(state) >> 11) / 9007199254740992.0; }
