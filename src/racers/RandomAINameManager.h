#pragma once
// Display names for the computer opponents: a fixed table of 253 names shuffled once when
// the manager starts, then dealt in that order, so no name repeats before every entry has
// been dealt (the three names that stand twice in the table come twice).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/content/Reflection.h"
#include "platform/random/Random.h"

class RandomAINameManager : public VNCore::MonoSingleton<RandomAINameManager> {
public:
    RandomAINameManager();

    std::string GetRandomName();
    const std::vector<std::string>& Names() const { return m_nameList; }
    // The table in its unshuffled order.
    static const std::vector<std::string>& Table();
    // For the rest of the process, managers shuffle from this seed instead of the clock. The
    // clock is simulated, so it reads the same at every start: a game played by a person seeds
    // this from real entropy so each launch meets other names; sim and a given --seed never do.
    static void SetLaunchSeed(std::optional<uint32_t> seed);
    static void SeedLaunchFromEntropy();

    static void Reflect(engine::Reflector<RandomAINameManager>&) {}

protected:
    void Init() override;

private:
    int m_currentIndex = 0;
    std::vector<std::string> m_nameList;
    engine::Random m_random;
};
