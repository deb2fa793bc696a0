#include "platform/render/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A window whose mean frame is this much over the budget is too slow (vsync turns a missed
// frame into a doubled one, so real misses stand well above it); one under the other bound
// kept the budget.
constexpr double SLOW = 1.15;
constexpr double KEPT = 1.05;
// A gap this many budgets long is a pause, not a frame.
constexpr double GAP = 8.0;
}  // namespace

void RenderScale::Set(float scale) {
    if (!std::isfinite(scale) || scale <= 0.0f) {
        m_fixed = AUTOMATIC;
        return;
    }
    m_fixed = std::clamp(scale, MINIMUM, 1.0f);
}

void RenderScale::SetFrameBudget(double seconds) {
    if (std::isfinite(seconds) && seconds > 0.0) m_budget = seconds;
}

float RenderScale::Current() const {
    return IsAutomatic() ? STEPS[static_cast<size_t>(m_step)].scale : m_fixed;
}

bool RenderScale::SoftShadows() const {
    return !IsAutomatic() || STEPS[static_cast<size_t>(m_step)].softShadows;
}

void RenderScale::SetScreen(int width, int height) {
    const double pixels = static_cast<double>(std::max(width, 0)) * static_cast<double>(std::max(height, 0));
    if (pixels == m_screenPixels) return;
    m_screenPixels = pixels;
    m_step = 0;
    const auto scaleOf = [this] { return static_cast<double>(STEPS[static_cast<size_t>(m_step)].scale); };
    while (m_step + 1 < static_cast<int>(STEPS.size()) && pixels * scaleOf() * scaleOf() > PIXEL_BUDGET) ++m_step;
    m_sum = 0.0;
    m_frames = 0;
    m_goodWindows = 0;
}

void RenderScale::OnFrame(double seconds) {
    if (!IsAutomatic() || !std::isfinite(seconds) || seconds < 0.0 || seconds > m_budget * GAP) return;
    m_sum += seconds;
    if (++m_frames < WINDOW_FRAMES) return;
    Judge(m_sum / m_frames);
    m_sum = 0.0;
    m_frames = 0;
}

void RenderScale::Judge(double meanSeconds) {
    const int last = static_cast<int>(STEPS.size()) - 1;
    auto& patience = m_patience[static_cast<size_t>(m_step)];
    if (patience == 0) patience = PATIENCE_WINDOWS;
    if (meanSeconds > m_budget * SLOW) {
        m_goodWindows = 0;
        if (m_step < last) {
            // This step failed: the next try at it waits longer.
            patience = std::min(patience * 2, 1 << 12);
            ++m_step;
        }
        return;
    }
    if (meanSeconds > m_budget * KEPT || m_step == 0) {
        m_goodWindows = 0;
        return;
    }
    const int above = m_patience[static_cast<size_t>(m_step - 1)];
    if (++m_goodWindows >= std::max(above, PATIENCE_WINDOWS)) {
        m_goodWindows = 0;
        --m_step;
    }
}

}  // namespace engine
