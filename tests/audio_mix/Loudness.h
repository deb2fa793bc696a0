#pragma once
// Loudness as a broadcast meter reads it (ITU-R BS.1770): each channel K-weighted (a high
// shelf for the head's effect, a high-pass for the bass the ear hardly weighs), mean squares
// over 400-ms blocks that overlap by 75 %, blocks quieter than −70 LUFS left out, then those
// more than 10 LU under the loudness of the rest. Two channels, both weighted 1.
#include <cmath>
#include <numbers>
#include <vector>

namespace testsupport {

class Biquad {
public:
    // The two K-weighting stages, designed for `rate` from their analogue prototypes (the
    // standard's 48-kHz coefficients come out of the same formulas).
    static Biquad HighShelf(double rate) {
        const double gainDb = 3.999843853973347, q = 0.7071752369554196, fc = 1681.974450955533;
        const double k = std::tan(std::numbers::pi * fc / rate), vh = std::pow(10.0, gainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        return Biquad(vh + vb * k / q + k * k, 2.0 * (k * k - vh), vh - vb * k / q + k * k, 1.0 + k / q + k * k,
                      2.0 * (k * k - 1.0), 1.0 - k / q + k * k);
    }
    static Biquad HighPass(double rate) {
        const double q = 0.5003270373238773, fc = 38.13547087602444;
        const double k = std::tan(std::numbers::pi * fc / rate), a0 = 1.0 + k / q + k * k;
        // Unity gain in the pass band, as the standard's coefficients have it: b = 1, −2, 1.
        return Biquad(a0, -2.0 * a0, a0, a0, 2.0 * (k * k - 1.0), 1.0 - k / q + k * k);
    }
    double Step(double x) {
        const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        m_x2 = m_x1, m_x1 = x, m_y2 = m_y1, m_y1 = y;
        return y;
    }

private:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
        : m_b0(b0 / a0), m_b1(b1 / a0), m_b2(b2 / a0), m_a1(a1 / a0), m_a2(a2 / a0) {}
    double m_b0, m_b1, m_b2, m_a1, m_a2;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// Integrated loudness in LUFS of two channels at `rate`; −200 when every block is gated out.
inline double IntegratedLoudness(const std::vector<float>& left, const std::vector<float>& right, double rate) {
    std::vector<double> weighted(left.size());
    for (const std::vector<float>* channel : {&left, &right}) {
        Biquad shelf = Biquad::HighShelf(rate), pass = Biquad::HighPass(rate);
        for (size_t i = 0; i < channel->size(); ++i) {
            const double y = pass.Step(shelf.Step((*channel)[i]));
            weighted[i] += y * y;
        }
    }
    const size_t block = static_cast<size_t>(0.4 * rate), hop = block / 4;
    std::vector<double> blocks;
    for (size_t from = 0; from + block <= weighted.size(); from += hop) {
        double sum = 0.0;
        for (size_t i = from; i < from + block; ++i) sum += weighted[i];
        blocks.push_back(sum / double(block));
    }
    auto loudness = [](double meanSquare) { return -0.691 + 10.0 * std::log10(meanSquare); };
    auto gatedMean = [&](double gate) {
        double sum = 0.0;
        int n = 0;
        for (double z : blocks)
            if (z > 0.0 && loudness(z) > gate) sum += z, ++n;
        return n ? sum / n : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0.0) return -200.0;
    const double relative = gatedMean(loudness(absolute) - 10.0);
    return relative > 0.0 ? loudness(relative) : -200.0;
}

}  // namespace testsupport
