// The engine's one random source: MT19937 (Matsumoto and Nishimura, ACM TOMACS
// 8(1), 1998) with the seeding of that year's reference code (a linear
// congruential fill, multiplier 69069), 31-bit output and a uniform output on
// the closed interval [0, 1] (divisor 2^31 - 1, so both ends occur).
//
// One state per loaded library, shared by every caller; a never-seeded
// generator seeds itself with 4537 on its first draw.
#pragma once

#include <cstdint>

namespace qelopt3::alg_m_MersenneTwister {

inline constexpr std::int32_t DEFAULT_SEED = 4537;

// Restarts the stream. The seed's absolute value is used; -2147483648 has none
// in 32 bits and raises the overflow error (6).
void SeedRandom(std::int32_t seed);

// The next tempered word shifted right by one bit: 0 to 2147483647.
std::int32_t NextInt31();

// NextInt31() / 2147483647, in [0, 1].
double NextUniform();

} // namespace qelopt3::alg_m_MersenneTwister
