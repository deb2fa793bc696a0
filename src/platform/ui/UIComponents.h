#pragma once
namespace engine {
// Registers Canvas, CanvasScaler, RectTransform, Text, Image, Button and EventSystem with
// the content loader under their class names. Idempotent.
void RegisterUIComponents();
}  // namespace engine
