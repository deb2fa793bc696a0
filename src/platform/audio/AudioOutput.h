#pragma once

namespace engine {

// Where the engine's sound goes.
enum class AudioOutput {
    // Nowhere: sources keep their state by the clock and are heard by no one (sim, track, tests).
    Silent,
    // The system's default device, mixed in real time by OpenAL's own thread (play, the page).
    Device,
    // An offline mix that advances only when asked (AudioSystem::RenderLoopback), so a test can
    // render exactly the samples of each simulated step. Desktop OpenAL Soft only.
    Loopback,
};

}  // namespace engine
