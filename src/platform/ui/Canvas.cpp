/*
 * Works out how screen pixels map to canvas units and in which order canvases stack. ScreenArea
 * first narrows the screen to the widest allowed aspect, ScaleFactor passes the size of that area
 * to the CanvasScaler, and the header's size and point conversions divide by the result. The
 * setters keep zero, negative and non-finite sizes out, since those sizes end up in divisions and
 * logarithms.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/object/GameObject.h"
#include "platform/object/World.h"

namespace engine {

namespace {
bool PositiveFinite(float v) {
    return std::isfinite(v) && v > 0.0f;
}
}  // namespace

void Canvas::SetScreenSize(float width, float height) {
    if (!PositiveFinite(width) || !PositiveFinite(height))
        throw std::invalid_argument("canvas screen size must be positive, got " + std::to_string(width) + " x " +
                                    std::to_string(height));
    m_screenSize = {width, height};
}

// On a 1920 x 1080 screen with a widest aspect of 0.5 the column is 540 wide and starts at 690, so
// it spans 690 to 1230.
UIRect Canvas::ScreenArea() const {
    const float widest = m_maxAspect > 0.0f ? m_screenSize.y * m_maxAspect : m_screenSize.x;
    if (!(widest < m_screenSize.x)) return {{0.0f, 0.0f}, m_screenSize};
    const float left = (m_screenSize.x - widest) * 0.5f;
    return {{left, 0.0f}, {left + widest, m_screenSize.y}};
}

// A disabled scaler counts as none.
float Canvas::ScaleFactor() const {
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    return scaler && scaler->IsEnabled() ? scaler->ScaleFactorFor(ScreenArea().Size()) : 1.0f;
}

void CanvasScaler::SetReferenceResolution(glm::vec2 resolution) {
    if (!PositiveFinite(resolution.x) || !PositiveFinite(resolution.y))
        throw std::invalid_argument("reference resolution must be positive, got " + std::to_string(resolution.x) +
                                    " x " + std::to_string(resolution.y));
    m_referenceResolution.value = resolution;
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
    // The finite test comes first because std::clamp would pass a NaN through; an infinite match
    // also becomes 0.
    m_matchWidthOrHeight.value = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.0f;
}

// With a 1080 x 1920 reference, a 2160 x 1920 screen has logarithms 1 and 0: match 0 gives 2,
// match 1 gives 1, and 0.5 gives about 1.41.
float CanvasScaler::ScaleFactorFor(glm::vec2 screenSize) const {
    if (!PositiveFinite(screenSize.x) || !PositiveFinite(screenSize.y)) return 1.0f;
    // Blending the logarithms keeps the factor symmetric: a screen twice as wide and half
    // as tall as the reference gives 1 at a match of 0.5, which a linear blend would not.
    float logWidth = std::log2(screenSize.x / m_referenceResolution.value.x);
    float logHeight = std::log2(screenSize.y / m_referenceResolution.value.y);
    float match = m_matchWidthOrHeight.value;
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

std::vector<Canvas*> RootCanvasesInDrawOrder(const World& world) {
    std::vector<Canvas*> canvases;
    for (Canvas* canvas : world.FindComponents<Canvas>()) {
        // The search starts at the parent so that a canvas doesn't find itself and get skipped as
        // nested.
        const Transform* parent = canvas->GetTransform().Parent();
        if (parent && parent->GetGameObject().GetComponentInParent<Canvas>()) continue;
        canvases.push_back(canvas);
    }
    // Must be a stable sort: canvases with equal orders keep the sequence in which the world
    // returned them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    return canvases;
}

}  // namespace engine
