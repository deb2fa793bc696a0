#include "platform/audio/AudioClip.h"

#include <spdlog/spdlog.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

#include "platform/content/ResourceStore.h"

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples)
    : m_name(std::move(name)),
      m_channels(channels),
      m_sampleRate(sampleRate),
      m_frames(static_cast<int64_t>(samples.size()) / channels),
      m_samples(std::move(samples)) {}

AudioClip::AudioClip(std::string name, int channels, int sampleRate, int64_t frames, Decoder decode)
    : m_name(std::move(name)),
      m_channels(channels),
      m_sampleRate(sampleRate),
      m_frames(frames),
      m_decode(std::move(decode)) {}

const std::vector<int16_t>& AudioClip::Samples() const {
    std::call_once(m_decoded, [this] {
        if (!m_decode) return;
        try {
            m_samples = m_decode();
        } catch (const std::exception& e) {
            spdlog::warn("sound file '{}' {}: it stays silent", m_name, e.what());
            m_samples.clear();
        }
        m_decode = nullptr;  // the file's bytes go with it
    });
    return m_samples;
}

namespace {

constexpr int MAX_CHANNELS = 2;
constexpr int MIN_RATE = 8000;
constexpr int MAX_RATE = 192000;
// Every clip is held decoded: ten minutes of stereo at 48 kHz is 110 MB, and no cue or loop of
// the game comes near it.
constexpr int MAX_SECONDS = 600;

uint32_t ReadU32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t ReadU16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

std::vector<unsigned char> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot be opened");
    // In one read of the size the file has: a character at a time took as long as reading a
    // music file's headers.
    const std::streamoff size = in.tellg();
    std::vector<unsigned char> data(size > 0 ? static_cast<size_t>(size) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return data;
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
    // Each chunk starts with a four-byte id and a four-byte size; fewer than 8 bytes left over end
    // the walk without an error.
    while (at + 8 <= data.size()) {
        const unsigned char* chunk = data.data() + at;
        size_t size = ReadU32(chunk + 4);
        // The loop condition guarantees at + 8 fits in the data, so this subtraction cannot wrap,
        // and the stated size is never added to anything before it is checked.
        if (size > data.size() - at - 8) throw std::runtime_error("has a chunk that runs past the end");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Offsets below count from the chunk's header, so the last field read, at bytes 22 and
            // 23, needs 8 + 16 bytes.
            if (size < 16) throw std::runtime_error("has a short format chunk");
            if (ReadU16(chunk + 8) != 1) throw std::runtime_error("is not plain PCM");
            channels = ReadU16(chunk + 10);
            rate = static_cast<int>(ReadU32(chunk + 12));
            bits = ReadU16(chunk + 22);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Points into the caller's data rather than copying. Decoding waits until the walk
            // ends, so the format chunk may come before or after this one.
            pcm = chunk + 8;
            pcmBytes = size;
        }
        // RIFF pads odd-sized chunks to an even length: a size of 5 advances by 8 + 5 + 1 = 14.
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
        // 8-bit WAV samples are unsigned with silence at 128, so 128 becomes 0, 0 becomes -32768
        // and 255 becomes 32512.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((int(pcm[i]) - 128) << 8);
    } else {
        throw std::runtime_error("has " + std::to_string(bits) + "-bit samples (8 or 16 expected)");
    }
    // Drops an incomplete last frame, so 7 stereo samples become 6. CheckFormat has already ruled
    // out a channel count of 0.
    samples.resize(samples.size() - samples.size() % channels);
    return std::make_shared<AudioClip>(file.stem().string(), channels, rate, std::move(samples));
}

// An OGG held in memory, read by the Vorbis library through these callbacks; every read and
// seek is bounded by the buffer.
struct OggBytes {
    const std::vector<unsigned char>& data;
    size_t at = 0;
};

size_t OggRead(void* into, size_t size, size_t count, void* source) {
    auto& bytes = *static_cast<OggBytes*>(source);
    if (size == 0) return 0;
    size_t items = std::min(count, (bytes.data.size() - bytes.at) / size);
    std::memcpy(into, bytes.data.data() + bytes.at, items * size);
    bytes.at += items * size;
    return items;
}

int OggSeek(void* source, ogg_int64_t offset, int whence) {
    auto& bytes = *static_cast<OggBytes*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? ogg_int64_t(bytes.at)
                                            : ogg_int64_t(bytes.data.size());
    ogg_int64_t target = base + offset;
    if (target < 0 || target > ogg_int64_t(bytes.data.size())) return -1;
    bytes.at = static_cast<size_t>(target);
    return 0;
}

long OggTell(void* source) {
    return static_cast<long>(static_cast<OggBytes*>(source)->at);
}

// Whether a whole page starts at `at`; its size in `length`.
bool WholePage(const std::vector<unsigned char>& data, size_t at, size_t& length) {
    constexpr size_t PAGE_HEADER = 27;
    if (at + PAGE_HEADER > data.size() || std::memcmp(data.data() + at, "OggS", 4) != 0) return false;
    size_t segments = data[at + 26];
    if (at + PAGE_HEADER + segments > data.size()) return false;
    length = PAGE_HEADER + segments;
    for (size_t i = 0; i < segments; ++i) length += data[at + PAGE_HEADER + i];
    return at + length <= data.size();
}

// The page that ends the file must close the stream; a file cut short ends on a page without
// that mark (or on a partial page), however well the pages before it decode.
bool EndsWithClosedStream(const std::vector<unsigned char>& data) {
    constexpr size_t PAGE_HEADER = 27;
    if (data.size() < PAGE_HEADER) return false;
    for (size_t at = data.size() - PAGE_HEADER + 1; at-- > 0;) {
        if (std::memcmp(data.data() + at, "OggS", 4) != 0) continue;
        size_t length = 0;
        return WholePage(data, at, length) && (data[at + 5] & 0x04) != 0 && at + length == data.size();
    }
    return false;
}

struct OggHeader {
    int channels = 0;
    int rate = 0;
    int64_t frames = 0;
};

// Opens `vorbis` on the file's bytes and checks what its pages and headers declare; throws
// (with `vorbis` closed) when they do not describe one whole stream the game can play.
OggHeader OpenOgg(OggBytes& bytes, OggVorbis_File& vorbis) {
    size_t first = 0;
    if (!WholePage(bytes.data, 0, first)) throw std::runtime_error("is not a readable OGG Vorbis file");
    if (!EndsWithClosedStream(bytes.data))
        throw std::runtime_error("is cut short: its last page does not end the stream");
    const ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
    if (ov_open_callbacks(&bytes, &vorbis, nullptr, 0, callbacks) != 0)
        throw std::runtime_error("is not a readable OGG Vorbis file");
    try {
        if (ov_streams(&vorbis) != 1) throw std::runtime_error("holds more than one stream (one expected)");
        const vorbis_info* info = ov_info(&vorbis, 0);
        if (!info) throw std::runtime_error("is not a readable OGG Vorbis file");
        CheckFormat(info->channels, static_cast<int>(info->rate));
        const ogg_int64_t declared = ov_pcm_total(&vorbis, -1);
        if (declared <= 0) throw std::runtime_error("declares no samples");
        if (declared > ogg_int64_t(MAX_SECONDS) * info->rate)
            throw std::runtime_error("is " + std::to_string(declared / info->rate) + " s long, over the limit of " +
                                     std::to_string(MAX_SECONDS) + " s");
        return {info->channels, static_cast<int>(info->rate), declared};
    } catch (...) {
        ov_clear(&vorbis);
        throw;
    }
}

// Every sample the stream declares; throws on a gap or a stream shorter than declared.
std::vector<int16_t> DecodeOggSamples(const std::vector<unsigned char>& data) {
    OggBytes bytes{data};
    OggVorbis_File vorbis;
    const OggHeader header = OpenOgg(bytes, vorbis);
    std::unique_ptr<OggVorbis_File, int (*)(OggVorbis_File*)> closer(&vorbis, ov_clear);
    std::vector<int16_t> samples(static_cast<size_t>(header.frames) * header.channels);
    size_t filled = 0;
    while (filled < samples.size()) {
        int section = 0;
        long got = ov_read(&vorbis, reinterpret_cast<char*>(samples.data() + filled),
                           static_cast<int>(std::min<size_t>(samples.size() - filled, 1 << 15) * sizeof(int16_t)), 0, 2,
                           1, &section);
        if (got == 0) break;
        if (got < 0 || section != 0) throw std::runtime_error("is damaged past its start (a gap in its stream)");
        filled += static_cast<size_t>(got) / sizeof(int16_t);
    }
    if (filled < samples.size())
        throw std::runtime_error("is shorter than its stream declares (" + std::to_string(filled / header.channels) +
                                 " of " + std::to_string(header.frames) + " frames)");
    return samples;
}

AudioClipPtr DecodeOgg(const std::filesystem::path& file, const std::vector<unsigned char>& data) {
    std::vector<int16_t> samples = DecodeOggSamples(data);
    OggBytes bytes{data};
    OggVorbis_File vorbis;
    const OggHeader header = OpenOgg(bytes, vorbis);
    ov_clear(&vorbis);
    return std::make_shared<AudioClip>(file.stem().string(), header.channels, header.rate, std::move(samples));
}

// A clip whose headers are checked now and whose samples are decoded the first time a device
// plays it: a run with no device to play them (sim, track) never decodes a sound.
AudioClipPtr OpenOggLazily(const std::filesystem::path& file, std::vector<unsigned char> data) {
    auto bytes = std::make_shared<const std::vector<unsigned char>>(std::move(data));
    OggBytes reader{*bytes};
    OggVorbis_File vorbis;
    const OggHeader header = OpenOgg(reader, vorbis);
    ov_clear(&vorbis);
    return std::make_shared<AudioClip>(file.stem().string(), header.channels, header.rate, header.frames,
                                       [bytes] { return DecodeOggSamples(*bytes); });
}

std::mutex g_cacheMutex;
std::map<std::filesystem::path, AudioClipPtr>& Cache() {
    static std::map<std::filesystem::path, AudioClipPtr> cache;
    return cache;
}

}  // namespace

AudioClipPtr DecodeAudioFile(const std::filesystem::path& file) {
    std::vector<unsigned char> data = ReadAll(file);
    // The leading bytes choose the decoder, not the extension, so Ogg data in a file named .wav
    // still goes to DecodeOgg.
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
        std::vector<unsigned char> data = ReadAll(file);
        if (data.size() >= 4 && std::memcmp(data.data(), "OggS", 4) == 0)
            clip = OpenOggLazily(file, std::move(data));
        else
            clip = DecodeWav(file, data);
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
