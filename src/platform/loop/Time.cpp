/*
 * Advances both clocks by one frame's step.
 */
#include "platform/loop/Time.h"

#include <algorithm>

namespace engine {

void Time::BeginFrame(float realDelta) {
    m_unscaledDeltaTime = m_useFixedStep ? m_fixedStep : std::clamp(realDelta, 0.0f, MAX_REAL_DELTA);
    // At time scale 0 this is 0, so only the unscaled clock moves.
    m_deltaTime = m_unscaledDeltaTime * m_timeScale;
    m_unscaledTime += m_unscaledDeltaTime;
    m_scaledTime += m_deltaTime;
    ++m_frameCount;
    m_inFrame = true;
}

}  // namespace engine
