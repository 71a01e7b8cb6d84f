#pragma once

#include "core/clock.h"
#include "core/key_digit_source.h"

#include <QtGlobal>

#include <span>

namespace korvalo::demo {

// A small seeded generator (splitmix64): the same seed gives the same numbers on every
// platform and Qt version, so the demo data is reproducible byte for byte.
class DemoRandom {
public:
    explicit DemoRandom(quint64 seed) : m_state(seed) {}

    // An independent stream for one part of the data, so that changing one part
    // leaves the numbers of the others as they were.
    static DemoRandom stream(quint64 seed, quint64 salt) {
        DemoRandom mixer(seed ^ (salt * 0xD1B54A32D192ED03ull));
        return DemoRandom(mixer.next());
    }

    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1 (0 for n <= 0).
    int below(int n) { return n <= 0 ? 0 : int(((next() >> 32) * quint64(n)) >> 32); }
    // lo to hi, both included.
    int between(int lo, int hi) { return hi <= lo ? lo : lo + below(hi - lo + 1); }
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double p) { return unit() < p; }

    template <typename T> const T& pick(std::span<const T> items) {
        return items[size_t(below(int(items.size())))];
    }

private:
    quint64 m_state;
};

// Key digits of the field scrambler drawn from a seeded generator.
class DemoKeyDigits final : public KeyDigitSource {
public:
    explicit DemoKeyDigits(DemoRandom& random) : m_random(random) {}
    int nextKeyDigit() override { return 1 + m_random.below(9); }

private:
    DemoRandom& m_random;
};

} // namespace korvalo::demo
