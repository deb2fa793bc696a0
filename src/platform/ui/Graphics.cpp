/*
 * Keeps an image's fill within 0..1; NaN, which std::clamp would pass through, becomes 0.
 */
#include "platform/ui/Graphics.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::SetFillAmount(float amount) {
    m_fillAmount.value = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

}  // namespace engine
