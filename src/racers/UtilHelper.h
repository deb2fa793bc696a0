#pragma once
// List helpers of the framework.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/loop/Engine.h"

namespace VNGameplay {

struct UtilHelper {
    // The engine clock in whole milliseconds: simulated in headless runs, so a `sim` replay
    // draws the same orders; real time since start-up in a window.
    static uint32_t ClockMilliseconds() {
        if (!engine::Engine::HasCurrent()) return 0;
        return static_cast<uint32_t>(
            static_cast<uint64_t>(engine::Engine::Current().GetTime().UnscaledTime() * 1000.0));
    }

    // Reseeds `random` from the millisecond part of the clock (0..999), then swaps each
    // element with one strictly before it: every element leaves its place, and the order is
    // one cycle through all of them.
    template <class T>
    static void Shuffle(std::vector<T>& list, engine::Random& random) {
        if (list.empty()) return;
        random.Seed(ClockMilliseconds() % 1000u);
        ShuffleFrom(list, random);
    }
    // The same cycle, drawn from `random` as it stands.
    template <class T>
    static void ShuffleFrom(std::vector<T>& list, engine::Random& random) {
        for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) {
            int j = random.Range(0, i);
            std::swap(list[static_cast<size_t>(j)], list[static_cast<size_t>(i)]);
        }
    }
};

}  // namespace VNGameplay
