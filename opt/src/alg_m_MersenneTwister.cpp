/*
 * Produces a repeatable stream of pseudo-random numbers with the Mersenne Twister recurrence. One
 * state is shared by all callers, so calls must not overlap across threads. SeedRandom restarts
 * the stream, NextInt31 regenerates the state when its words are used up, and NextUniform scales
 * the result.
 */
#include "qelopt3/alg_m_MersenneTwister.h"

#include "qel/error.h"

#include <array>
#include <limits>

namespace qelopt3::alg_m_MersenneTwister {

namespace {

constexpr std::size_t N = 624;
constexpr std::size_t M = 397;
constexpr std::uint32_t UPPER_MASK = 0x80000000u;
constexpr std::uint32_t LOWER_MASK = 0x7FFFFFFFu;
constexpr std::array<std::uint32_t, 2> MAG01 = {0u, 0x9908B0DFu};
// Lies above N, so the single test position >= N catches both a used-up and an unseeded state.
constexpr std::size_t UNSEEDED = N + 1;

std::array<std::uint32_t, N> state{};
std::size_t position = UNSEEDED;

void Fill(std::uint32_t seed) {
    state[0] = seed;
    for (std::size_t i = 1; i < N; ++i)
        state[i] = 69069u * state[i - 1]; // unsigned: reduced mod 2^32
    position = N;
}

void Regenerate() {
    std::uint32_t y;
    std::size_t k = 0;
    for (; k < N - M; ++k) {
        y = (state[k] & UPPER_MASK) | (state[k + 1] & LOWER_MASK);
        state[k] = state[k + M] ^ (y >> 1) ^ MAG01[y & 1u];
    }
    // The index wraps round to words already renewed in this pass (k = 227 reads state[0]), so the
    // order matters.
    for (; k < N - 1; ++k) {
        y = (state[k] & UPPER_MASK) | (state[k + 1] & LOWER_MASK);
        state[k] = state[k + M - N] ^ (y >> 1) ^ MAG01[y & 1u];
    }
    y = (state[N - 1] & UPPER_MASK) | (state[0] & LOWER_MASK);
    state[N - 1] = state[M - 1] ^ (y >> 1) ^ MAG01[y & 1u];
    position = 0;
}

} // namespace

void SeedRandom(std::int32_t seed) {
    // This value has no positive counterpart in 32 bits.
    if (seed == std::numeric_limits<std::int32_t>::min()) qel::RaiseRuntime(qel::vb::Overflow);
    Fill(static_cast<std::uint32_t>(seed < 0 ? -seed : seed));
}

std::int32_t NextInt31() {
    if (position >= N) {
        if (position == UNSEEDED) Fill(static_cast<std::uint32_t>(DEFAULT_SEED));
        Regenerate();
    }
    std::uint32_t y = state[position++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return static_cast<std::int32_t>(y >> 1);
}

double NextUniform() {
    // Divides by the largest NextInt31 result, so both 0 and 1 can occur.
    return static_cast<double>(NextInt31()) / 2147483647.0;
}

} // namespace qelopt3::alg_m_MersenneTwister
