#pragma once
// GameAudio: the game's audio as the core sees it. The audio folder stands above the core: it
// fills this face in (VNAudio::AudioManager) and hands CoreBootstrap a way to start it
// (CoreBootstrap::SetAudioStarter), so the core starts and holds the game's audio, and
// Tessary reaches it, without naming the audio folder.
#include <cstdint>
#include <functional>

#include "platform/object/Component.h"

namespace VNAudio {
class AudioManager;
struct AudioClipReference;
struct AudioSoundList;
}  // namespace VNAudio

namespace VNCore {

class GameAudio {
public:
    using Callback = std::function<void()>;
    virtual ~GameAudio() = default;

    virtual void Play(const VNAudio::AudioClipReference& clipRef, int channel, uint64_t delay, bool force, bool looping,
                      Callback callback, float pitch) = 0;
    virtual void PlayOneShot(const VNAudio::AudioClipReference& clip, int channel, float volume, float pitch) = 0;
    virtual const VNAudio::AudioSoundList* SoundList() const = 0;
    virtual bool MusicEnabled() const = 0;
    virtual bool SFXEnabled() const = 0;
    virtual void SetMusicEnabled(bool enabled) = 0;
    virtual void SetSFXEnabled(bool enabled) = 0;
    virtual void UpdateChannels() = 0;
    virtual void MuteForAds() = 0;
    // The manager behind this face, for the tools and tests that look inside it.
    virtual VNAudio::AudioManager* Manager() = 0;
};

// The scene's designer data for the game's audio (VNAudio::AudioInterface), which the bootstrap
// hands to the audio's starter.
class AudioDesign : public engine::Component {};

}  // namespace VNCore
