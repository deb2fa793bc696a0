#pragma once
// The player's reduce-motion switch, for those whom movement on screen makes unwell: with it
// on, what moves only for show stands still (the confetti, the cannons' bob, the camera's swing
// at the photo finish and its shake, the start button's pulse, the near-miss flash). Until the
// player sets it, it follows the device (engine::DevicePrefersReducedMotion). It never touches
// the race: nothing it stills takes a draw from the race's generator or a moment from the
// race's clock.
struct ReducedMotion {
    // Cheap enough for every frame: the stored switch is read once a run.
    static bool IsOn();
    // Stored at the next save point, like every setting.
    static void Set(bool on);
};
