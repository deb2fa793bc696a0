#pragma once
// AudioClip: a sound decoded once into 16-bit PCM and shared by everything that plays it.
//
// Clips are content files under content/ ("Audio/Clips/Crash" names Crash.ogg or Crash.wav),
// OGG Vorbis or PCM WAV. Each file is decoded the first time any content names it and kept for
// the rest of the process. A missing or undecodable file is not a content error: the game goes
// on, one warning names the file, and the reference stays empty (the sound stays silent).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/Reflection.h"

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples);

    const std::string& Name() const { return m_name; }
    int Channels() const { return m_channels; }
    int SampleRate() const { return m_sampleRate; }
    // Interleaved frames.
    const std::vector<int16_t>& Samples() const { return m_samples; }
    int64_t Frames() const { return static_cast<int64_t>(m_samples.size()) / m_channels; }
    float Length() const { return static_cast<float>(Frames()) / static_cast<float>(m_sampleRate); }

private:
    std::string m_name;
    int m_channels;
    int m_sampleRate;
    std::vector<int16_t> m_samples;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Decodes an .ogg or .wav file; throws std::runtime_error saying what was wrong.
AudioClipPtr DecodeAudioFile(const std::filesystem::path& file);
// The decoded clip of a file, decoded on first request and cached by canonical path; null (with
// one warning per file) when it cannot be read.
AudioClipPtr LoadAudioClip(const std::filesystem::path& file);

// A designer reference to a clip by content path without extension.
struct AudioClipRef {
    std::string path;
    AudioClipPtr clip;
    explicit operator bool() const { return clip != nullptr; }
};

template <>
struct FieldCodec<AudioClipRef> {
    static void Read(const ContentValue& j, AudioClipRef& out, BindContext& ctx);
};

}  // namespace engine
