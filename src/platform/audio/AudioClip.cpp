#include "platform/audio/AudioClip.h"

#define STB_VORBIS_HEADER_ONLY
#include <spdlog/spdlog.h>
#include <stb_vorbis.h>

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

#include "platform/content/ResourceStore.h"

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples)
    : m_name(std::move(name)), m_channels(channels), m_sampleRate(sampleRate), m_samples(std::move(samples)) {}

namespace {

constexpr int MAX_CHANNELS = 2;
constexpr int MIN_RATE = 8000;
constexpr int MAX_RATE = 192000;

uint32_t ReadU32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t ReadU16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

std::vector<unsigned char> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot be opened");
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void CheckFormat(int channels, int rate) {
    if (channels < 1 || channels > MAX_CHANNELS)
        throw std::runtime_error("has " + std::to_string(channels) + " channels (1 or 2 expected)");
    if (rate < MIN_RATE || rate > MAX_RATE) throw std::runtime_error("has a sample rate of " + std::to_string(rate));
}

// PCM WAV, 8 or 16 bits; the chunks are walked by their stated sizes, each checked against the
// file's end, so a truncated or hostile file fails cleanly.
AudioClipPtr DecodeWav(const std::filesystem::path& file, const std::vector<unsigned char>& data) {
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error("is not a RIFF/WAVE file");
    int channels = 0, rate = 0, bits = 0;
    const unsigned char* pcm = nullptr;
    size_t pcmBytes = 0;
    size_t at = 12;
    while (at + 8 <= data.size()) {
        const unsigned char* chunk = data.data() + at;
        size_t size = ReadU32(chunk + 4);
        if (size > data.size() - at - 8) throw std::runtime_error("has a chunk that runs past the end");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) throw std::runtime_error("has a short format chunk");
            if (ReadU16(chunk + 8) != 1) throw std::runtime_error("is not plain PCM");
            channels = ReadU16(chunk + 10);
            rate = static_cast<int>(ReadU32(chunk + 12));
            bits = ReadU16(chunk + 22);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = chunk + 8;
            pcmBytes = size;
        }
        at += 8 + size + (size & 1);
    }
    if (!pcm || channels == 0) throw std::runtime_error("has no format or no data chunk");
    CheckFormat(channels, rate);
    std::vector<int16_t> samples;
    if (bits == 16) {
        samples.resize(pcmBytes / 2);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(ReadU16(pcm + 2 * i));
    } else if (bits == 8) {
        samples.resize(pcmBytes);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((int(pcm[i]) - 128) << 8);
    } else {
        throw std::runtime_error("has " + std::to_string(bits) + "-bit samples (8 or 16 expected)");
    }
    samples.resize(samples.size() - samples.size() % channels);
    return std::make_shared<AudioClip>(file.stem().string(), channels, rate, std::move(samples));
}

AudioClipPtr DecodeOgg(const std::filesystem::path& file, const std::vector<unsigned char>& data) {
    int channels = 0, rate = 0;
    short* decoded = nullptr;
    int frames = stb_vorbis_decode_memory(data.data(), static_cast<int>(data.size()), &channels, &rate, &decoded);
    if (frames < 0 || !decoded) {
        free(decoded);
        throw std::runtime_error("is not a readable OGG Vorbis file");
    }
    std::vector<int16_t> samples(decoded, decoded + static_cast<size_t>(frames) * channels);
    free(decoded);
    CheckFormat(channels, rate);
    return std::make_shared<AudioClip>(file.stem().string(), channels, rate, std::move(samples));
}

std::mutex g_cacheMutex;
std::map<std::filesystem::path, AudioClipPtr>& Cache() {
    static std::map<std::filesystem::path, AudioClipPtr> cache;
    return cache;
}

}  // namespace

AudioClipPtr DecodeAudioFile(const std::filesystem::path& file) {
    std::vector<unsigned char> data = ReadAll(file);
    if (data.size() >= 4 && std::memcmp(data.data(), "OggS", 4) == 0) return DecodeOgg(file, data);
    return DecodeWav(file, data);
}

AudioClipPtr LoadAudioClip(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path key = std::filesystem::weakly_canonical(file, ec);
    if (ec) key = file;
    std::lock_guard lock(g_cacheMutex);
    auto it = Cache().find(key);
    if (it != Cache().end()) return it->second;
    AudioClipPtr clip;
    try {
        clip = DecodeAudioFile(file);
    } catch (const std::exception& e) {
        spdlog::warn("sound file '{}' {}: it stays silent", file.string(), e.what());
    }
    Cache()[key] = clip;  // a bad file is remembered too, so it warns once
    return clip;
}

void FieldCodec<AudioClipRef>::Read(const ContentValue& j, AudioClipRef& out, BindContext& ctx) {
    out = {};
    if (j.is_null()) return;
    if (!j.is_string()) ctx.Fail("expected the content path of a sound (\"Audio/Clips/Name\")");
    if (!ctx.resources) ctx.Fail("expected no sound reference here");
    out.path = j.get<std::string>();
    // A refused path (absolute, "..", out of content/) is never opened: it counts as missing.
    std::filesystem::path file;
    for (const char* extension : {".ogg", ".wav"})
        if (ctx.resources->Exists(out.path, extension)) {
            file = ctx.resources->Resolve(out.path, extension);
            break;
        }
    if (file.empty()) {
        static std::set<std::string> warned;
        static std::mutex warnedMutex;
        std::lock_guard lock(warnedMutex);
        if (warned.insert(out.path).second)
            spdlog::warn("sound file '{}' (.ogg or .wav) is missing: it stays silent", out.path);
        return;
    }
    out.clip = LoadAudioClip(file);
}

}  // namespace engine
