#pragma once
// The global pseudo-random generator. Game code draws through Engine::Current().GetRandom().
//
// Built on mt19937, whose sequence the C++ standard fixes, with our own mapping to ranges
// (the standard distributions differ between library vendors): the same seed gives the same
// stream on every platform, which keeps level layouts and `sim` replays identical.
#include <cstdint>
#include <random>

#include "platform/math/Color.h"

namespace engine {

class Random {
public:
    static constexpr uint32_t DEFAULT_SEED = 5489u;

    explicit Random(uint32_t seed = DEFAULT_SEED) { Seed(seed); }
    void Seed(uint32_t seed) {
        m_engine.seed(seed);
        m_seed = seed;
        m_draws = 0;
    }

    // Where the stream stands, as the last seed and the numbers drawn since: with Restore,
    // what a replay needs to draw exactly what a run drew from here on (the generator's own
    // state is 2.5 KB; these are a dozen bytes).
    uint32_t LastSeed() const { return m_seed; }
    uint64_t Draws() const { return m_draws; }
    void Restore(uint32_t seed, uint64_t draws) {
        Seed(seed);
        m_engine.discard(draws);
        m_draws = draws;
    }

    // An int in [min, max); min when they are equal. With max < min, one in (max, min].
    int Range(int min, int max);
    // A float in [min, max], both ends included.
    float Range(float min, float max);
    // A float in [0, 1].
    float Value();
    // A colour with hue, saturation, value and alpha drawn from the given ranges.
    Color ColorHSV(float hueMin = 0, float hueMax = 1, float saturationMin = 0, float saturationMax = 1,
                   float valueMin = 0, float valueMax = 1, float alphaMin = 1, float alphaMax = 1);

private:
    uint32_t Next() {
        ++m_draws;
        return static_cast<uint32_t>(m_engine());
    }
    std::mt19937 m_engine;
    uint32_t m_seed = DEFAULT_SEED;
    uint64_t m_draws = 0;
};

}  // namespace engine
