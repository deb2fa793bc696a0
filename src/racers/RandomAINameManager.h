#pragma once
// Display names for the computer opponents: a fixed table of 253 names shuffled once when
// the manager starts, then dealt in that order, so no name repeats before every entry has
// been dealt (the three names that stand twice in the table come twice).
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

    static void Reflect(engine::Reflector<RandomAINameManager>&) {}

protected:
    void Init() override;

private:
    int m_currentIndex = 0;
    std::vector<std::string> m_nameList;
    engine::Random m_random;
};
