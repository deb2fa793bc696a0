/*
 * Turns a label's stored limits into the height and opacity to draw it with.
 */
#include "platform/render/TextMesh.h"

#include <algorithm>

namespace engine {

float TextMesh::BoundedScreenHeight(float screenHeight) const {
    float bounded = screenHeight;
    if (m_maxScreenHeight > 0.0f) bounded = std::min(bounded, m_maxScreenHeight);
    // The floor comes last, so it wins over a smaller cap.
    if (m_minScreenHeight > 0.0f) bounded = std::max(bounded, m_minScreenHeight);
    return bounded;
}

float TextMesh::OpacityAt(float distance) const {
    float fade = 1.0f;
    // Fading from 20 to 30, distance 25 gives 0.5.
    if (m_fadeTo > m_fadeFrom && m_fadeFrom > 0.0f)
        fade = std::clamp((m_fadeTo - distance) / (m_fadeTo - m_fadeFrom), 0.0f, 1.0f);
    return fade * m_opacity;
}

}  // namespace engine
