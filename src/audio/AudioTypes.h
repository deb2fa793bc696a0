#pragma once
namespace VNAudio {
// Registers the component types of the core start-up, audio, haptics and settings switches.
void RegisterAudioTypes();
}  // namespace VNAudio
