#pragma once
// AudioClip: a sound decoded once into 16-bit PCM and shared by everything that plays it.
//
// Clips are content files under content/ ("Audio/Clips/Crash" names Crash.ogg or Crash.wav),
// OGG Vorbis or PCM WAV. Each file is opened the first time any content names it (an OGG's
// pages and headers checked then, its samples decoded when a device first plays it) and kept
// for the rest of the process. A missing or undecodable file is not a content error: the game goes
// on, one warning names the file, and the reference stays empty (the sound stays silent).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/content/Reflection.h"

namespace engine {

class AudioClip {
public:
    using Decoder = std::function<std::vector<int16_t>()>;
    // A clip already decoded.
    AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples);
    // A clip of `frames` frames (as its file declares) decoded by `decode` on the first call of
    // Samples(); a decoder that throws leaves the clip silent, with one warning.
    AudioClip(std::string name, int channels, int sampleRate, int64_t frames, Decoder decode);

    const std::string& Name() const { return m_name; }
    int Channels() const { return m_channels; }
    int SampleRate() const { return m_sampleRate; }
    // Interleaved frames; decoded on the first call, from any thread.
    const std::vector<int16_t>& Samples() const;
    int64_t Frames() const { return m_frames; }
    float Length() const { return static_cast<float>(Frames()) / static_cast<float>(m_sampleRate); }

private:
    std::string m_name;
    int m_channels;
    int m_sampleRate;
    int64_t m_frames;
    mutable std::once_flag m_decoded;
    mutable Decoder m_decode;
    mutable std::vector<int16_t> m_samples;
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
