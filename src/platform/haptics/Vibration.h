#pragma once
// The device's vibration motor, where there is one: in a browser that offers navigator.vibrate
// (most phones' browsers). A desktop has none: CanVibrate is false and Vibrate does nothing.

namespace engine {

bool CanVibrate();
// Vibrates for about `milliseconds` (at most a second), or nothing where the device cannot.
void Vibrate(int milliseconds);

// A stand-in motor for a machine without one (a test feeling what the game would play):
// while one is set, CanVibrate is true and every buzz is handed to it. Null removes it.
using StandInMotor = void (*)(int milliseconds);
void SetStandInMotor(StandInMotor motor);

}  // namespace engine
