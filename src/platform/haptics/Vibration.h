#pragma once
// The device's vibration motor, where there is one: in a browser that offers navigator.vibrate
// (most phones' browsers). A desktop has none: CanVibrate is false and Vibrate does nothing.

namespace engine {

bool CanVibrate();
// Vibrates for about `milliseconds` (at most a second), or nothing where the device cannot.
void Vibrate(int milliseconds);

}  // namespace engine
