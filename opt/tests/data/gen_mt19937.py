#!/usr/bin/env python3
"""Reference streams for the Mersenne twister tests.

MT19937 (Matsumoto and Nishimura, 1998) with the generator's 1998 seeding
(state[0] = seed, state[i] = 69069 * state[i-1] mod 2^32), written from the
published description in plain Python. For a few seeds and draw numbers it
writes the tempered 32-bit word, the 31-bit output (word >> 1) and that output
divided by 2^31 - 1, to mt19937_reference.tsv.
"""

N, M = 624, 397


def stream(seed):
    mt = [0] * N
    mt[0] = seed & 0xFFFFFFFF
    for i in range(1, N):
        mt[i] = (69069 * mt[i - 1]) & 0xFFFFFFFF
    i = N
    while True:
        if i >= N:
            for k in range(N):
                y = (mt[k] & 0x80000000) | (mt[(k + 1) % N] & 0x7FFFFFFF)
                mt[k] = mt[(k + M) % N] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
            i = 0
        y = mt[i]
        i += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        yield y & 0xFFFFFFFF


SEEDS = [4537, 1, 2147483647, 123456789]
DRAWS = [1, 2, 3, 4, 5, 10, 100, 624, 625, 626, 1000]

if __name__ == "__main__":
    with open("mt19937_reference.tsv", "w") as f:
        f.write("# Mersenne twister MT19937 with the 1998 seeding (state[0] = seed, "
                "state[i] = 69069 * state[i-1] mod 2^32)\n")
        f.write("# computed with an independent implementation; seed 4357 reproduces the start of "
                "the published 1998 test output (3510405877 4290933890 2191955339 ...)\n")
        f.write("seed\tdraw\tword32\tint31\tuniform\n")
        for seed in SEEDS:
            g = stream(seed)
            for n in range(1, max(DRAWS) + 1):
                w = next(g)
                if n in DRAWS:
                    f.write(f"{seed}\t{n}\t{w}\t{w >> 1}\t{(w >> 1) / 2147483647.0:.17g}\n")
    g = stream(4357)
    assert [next(g) for _ in range(3)] == [3510405877, 4290933890, 2191955339]
