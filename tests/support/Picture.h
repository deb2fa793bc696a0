#pragma once
// A PNG made by `lanerush play --screenshot`, read region by region: tests check what a player
// would see from the colours the content gives things.
#include <functional>
#include <string>
#include <vector>

#include "platform/media/PngFile.h"

namespace testsupport {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool Load(const std::string& path) { return engine::ReadPng(path, width, height, rgba); }
    // Share of the pixels in the box (fractions of the picture, y from the top) that pass.
    double Share(double x0, double y0, double x1, double y1, const std::function<bool(int, int, int)>& is) const {
        int n = 0, hit = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
                size_t i = (static_cast<size_t>(y) * width + x) * 4;
                ++n;
                if (is(rgba[i], rgba[i + 1], rgba[i + 2])) ++hit;
            }
        return n ? static_cast<double>(hit) / n : 0.0;
    }
    // Pixels in the box whose whole (2r+1)^2 neighbourhood passes: solid shapes, not lines.
    int Solid(double x0, double y0, double x1, double y1, int r, const std::function<bool(int, int, int)>& is) const {
        auto pass = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= width || y >= height) return false;
            size_t i = (static_cast<size_t>(y) * width + x) * 4;
            return is(rgba[i], rgba[i + 1], rgba[i + 2]);
        };
        int count = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
                bool all = true;
                for (int dy = -r; dy <= r && all; ++dy)
                    for (int dx = -r; dx <= r && all; ++dx) all = pass(x + dx, y + dy);
                if (all) ++count;
            }
        return count;
    }
};

}  // namespace testsupport
