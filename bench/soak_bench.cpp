// Live heap over a long session: autoplay races through the real frame loop and screens, with
// the bytes in use sampled as each race ends. Nothing a race makes may outlive it, so after a
// warm-up the heap must stay flat; a per-race growth above the allowance fails the run.
//
//   soak_bench [--races=N] [benchmark flags]      (default 300 races)
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "app/SimCommand.h"

namespace {

int g_races = 300;
// Races before the first sample: the 40 levels of the table and one loop of its last 20, while
// the caches of templates, meshes and collision trees fill.
constexpr int WARM_UP_RACES = 60;
// What one race may leave behind on average, in bytes: far below any real leak of a race's
// objects (a screen left on the canvas alone keeps some 5 KB), above allocator noise.
constexpr double ALLOWED_GROWTH_PER_RACE = 256.0;

size_t LiveHeapBytes() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Takes a heap sample at the end of every line the simulation prints: one line per race.
class SamplingBuffer : public std::streambuf {
public:
    std::vector<size_t> samples;

protected:
    int overflow(int ch) override {
        if (ch == '\n') samples.push_back(LiveHeapBytes());
        return ch;
    }
};

std::filesystem::path ScratchDir() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("lanerush-soak-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The game cycles through the last 20 levels of its table once the first 40 are done, so
// heap samples are compared a whole number of cycles apart: the mean of the last cycle's
// races against the mean of the first cycle after the warm-up, per race between them.
constexpr int CYCLE = 20;

double GrowthPerRace(const std::vector<size_t>& samples) {
    auto mean = [&](size_t from) {
        double sum = 0;
        for (size_t i = from; i < from + CYCLE; ++i) sum += double(samples[i]);
        return sum / CYCLE;
    };
    const size_t first = WARM_UP_RACES;
    const size_t last = first + (samples.size() - first - CYCLE) / CYCLE * CYCLE;
    return last > first ? (mean(last) - mean(first)) / double(last - first) : 0.0;
}

bool g_grew = false;

void BM_SoakLiveHeap(benchmark::State& state) {
    for (auto _ : state) {
        std::filesystem::path data = ScratchDir();
        lanerush::CommonOptions common;
        common.contentDir = LANERUSH_BENCH_CONTENT_DIR;
        common.dataDir = data;
        lanerush::SimOptions options;
        options.races = g_races;
        options.seed = 7;
        SamplingBuffer buffer;
        std::ostream out(&buffer);
        lanerush::RunSim(common, options, out);
        std::filesystem::remove_all(data);
        if (buffer.samples.size() != size_t(g_races) || g_races < WARM_UP_RACES + 2 * CYCLE) {
            state.SkipWithError("too few races to measure");
            g_grew = true;
            return;
        }
        const double growth = GrowthPerRace(buffer.samples);
        const double first = double(buffer.samples[WARM_UP_RACES]);

        const double last = double(buffer.samples.back());
        state.counters["races"] = g_races;
        state.counters["heap_after_warmup_KiB"] = first / 1024.0;
        state.counters["heap_at_end_KiB"] = last / 1024.0;
        state.counters["growth_B_per_race"] = growth;
        std::printf(
            "soak: %d races, live heap %.1f KiB after %d races, %.1f KiB at the end, %.1f B per race "
            "(allowed %.0f)\n",
            g_races, first / 1024.0, WARM_UP_RACES, last / 1024.0, growth, ALLOWED_GROWTH_PER_RACE);
        if (growth > ALLOWED_GROWTH_PER_RACE) {
            g_grew = true;
            state.SkipWithError("the live heap grows from race to race");
        }
    }
}
BENCHMARK(BM_SoakLiveHeap)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--races=", 8) == 0)
            g_races = std::atoi(argv[i] + 8);
        else
            rest.push_back(argv[i]);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_grew ? 1 : 0;
}
