// Sound files: decoding, the once-only cache, and bad files that leave a sound silent instead
// of stopping the game.
#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/content/ResourceStore.h"
#include "support/ScratchDir.h"

namespace engine {
namespace {

// Appends the lowest `bytes` bytes of v, least significant first, the order RIFF wave files use.
// Put(out, 44100, 4) gives 44 AC 00 00. A negative sample arrives cast to unsigned, so -1000 in
// two bytes becomes 18 FC, its two's complement form.
void Put(std::vector<unsigned char>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Builds a PCM wave file in memory: a 44-byte header, then the samples. The samples are
// interleaved, so a stereo list {L, R, L, R} is two frames and its size should be a multiple of
// `channels`.
std::vector<unsigned char> Wav(int channels, int rate, int bits, const std::vector<int>& samples,
                               bool truncate = false) {
    std::vector<unsigned char> data;
    // Eight-bit wave samples are unsigned with silence at 128, so 0, 127 and -128 are stored as
    // 128, 255 and 0. Wider samples are signed and go in unchanged.
    for (int s : samples) Put(data, static_cast<uint32_t>(bits == 8 ? s + 128 : s), bits / 8);
    std::vector<unsigned char> out{'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data chunk's header make 36, then the samples.
    Put(out, 36 + data.size(), 4);
    for (char c : std::string("WAVEfmt ")) out.push_back(c);
    Put(out, 16, 4);
    // Format 1 is plain PCM; the 16 before it is the length of the format chunk's body.
    Put(out, 1, 2);
    Put(out, channels, 2);
    Put(out, rate, 4);
    // Bytes per second, then bytes per frame: 16-bit stereo at 44100 gives 176400 and 4.
    Put(out, rate * channels * bits / 8, 4);
    Put(out, channels * bits / 8, 2);
    Put(out, bits, 2);
    for (char c : std::string("data")) out.push_back(c);
    // With `truncate` the data chunk claims 100 bytes more than follow it, while the RIFF size
    // above keeps the true count.
    Put(out, data.size() + (truncate ? 100 : 0), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Makes the parent folders first, so nested names like Audio/Clips/Beep.wav work. The temporary
// stream closes at the end of its statement, so the bytes are on file before a caller reads them
// back.
void Write(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(AudioClipTest, WavFilesDecodeToSixteenBitFrames) {
    testsupport::ScratchDir dir;
    Write(dir.Path() / "stereo16.wav", Wav(2, 44100, 16, {1000, -1000, 32767, -32768}));
    Write(dir.Path() / "mono8.wav", Wav(1, 8000, 8, {0, 127, -128}));
    AudioClipPtr stereo = DecodeAudioFile(dir.Path() / "stereo16.wav");
    EXPECT_EQ(stereo->Channels(), 2);
    EXPECT_EQ(stereo->Frames(), 2);
    EXPECT_EQ(stereo->Samples(), (std::vector<int16_t>{1000, -1000, 32767, -32768}));
    AudioClipPtr mono = DecodeAudioFile(dir.Path() / "mono8.wav");
    EXPECT_EQ(mono->SampleRate(), 8000);
    // Eight-bit samples widen by a factor of 256: 127 becomes 32512 and -128 becomes -32768.
    EXPECT_EQ(mono->Samples(), (std::vector<int16_t>{0, 127 << 8, -128 * 256}));
    EXPECT_FLOAT_EQ(mono->Length(), 3.0f / 8000.0f);
}

// The six-channel and 24-bit files are well formed, so it is their format that is refused; the
// other three are damaged or hold no sound at all.
TEST(AudioClipTest, BrokenFilesAreRefusedWithAReason) {
    testsupport::ScratchDir dir;
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty.wav", {}},
        {"text.ogg", {'O', 'g', 'g', 'S', 'n', 'o', 'p', 'e'}},
        {"truncated.wav", Wav(1, 22050, 16, {1, 2, 3}, true)},
        {"six-channels.wav", Wav(6, 22050, 16, {1, 2, 3, 4, 5, 6})},
        {"24-bit.wav", Wav(1, 22050, 24, {1, 2})},
    };
    for (const Case& c : cases) {
        Write(dir.Path() / c.name, c.bytes);
        // The same file goes through both entry points: decoding throws, while loading for the
        // game turns the failure into a null clip.
        EXPECT_THROW(DecodeAudioFile(dir.Path() / c.name), std::runtime_error) << c.name;
        EXPECT_EQ(LoadAudioClip(dir.Path() / c.name), nullptr) << c.name;
    }
    EXPECT_EQ(LoadAudioClip(dir.Path() / "absent.wav"), nullptr);
}

std::vector<unsigned char> ShippedOgg(const char* name) {
    ResourceStore resources(LANERUSH_TEST_CONTENT_DIR);
    std::ifstream in(resources.Resolve(std::string("Audio/Clips/") + name, ".ogg"), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

TEST(AudioClipTest, AnOggCutShortIsRefusedNotPlayedInPart) {
    testsupport::ScratchDir dir;
    std::vector<unsigned char> whole = ShippedOgg("Crash");
    // Half the file, then cuts that leave almost everything, where a lenient decoder would return
    // a slightly shorter clip. The sizes are unsigned, so the clip must be longer than 40 bytes.
    for (size_t keep : {whole.size() / 2, whole.size() - 1, whole.size() - 40}) {
        SCOPED_TRACE(keep);
        Write(dir.Path() / "cut.ogg", std::vector<unsigned char>(whole.begin(), whole.begin() + keep));
        try {
            DecodeAudioFile(dir.Path() / "cut.ogg");
            // A non-fatal failure, so the remaining lengths are still tried.
            ADD_FAILURE() << "a cut file must be refused";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("cut short"), std::string::npos) << e.what();
        }
    }
    // The same bytes uncut must decode, which shows that the cut caused the refusals.
    Write(dir.Path() / "whole.ogg", whole);
    EXPECT_GT(DecodeAudioFile(dir.Path() / "whole.ogg")->Frames(), 0);
}

TEST(AudioClipTest, DamagedOggsAreRefusedOrDecodedWhole) {
    testsupport::ScratchDir dir;
    const std::vector<unsigned char> whole = ShippedOgg("Crash");
    int refused = 0;
    // Flips through the headers (the codebooks the decoder trusts most) and the audio pages.
    for (size_t k = 0; k < 96; ++k) {
        std::vector<unsigned char> damaged = whole;
        // The first 64 rounds step 61 bytes at a time, up to offset 3843 in a file of 4000 bytes
        // or more. The last 32 are spread evenly over the file: k = 80 lands at its middle.
        size_t at = k < 64 ? (k * 61) % std::min<size_t>(whole.size(), 4000) : (whole.size() * (k - 64)) / 32;
        damaged[at] ^= static_cast<unsigned char>(1 << (k % 8));
        Write(dir.Path() / "damaged.ogg", damaged);
        try {
            AudioClipPtr clip = DecodeAudioFile(dir.Path() / "damaged.ogg");
            // Both outcomes are allowed for a flip, but a clip that does come back must have as
            // many samples as its frames and channels promise.
            EXPECT_EQ(clip->Samples().size(), static_cast<size_t>(clip->Frames() * clip->Channels())) << k;
            // Ten seconds at most, so a damaged length cannot yield a huge clip.
            EXPECT_LE(clip->Frames(), 10 * clip->SampleRate()) << k;
        } catch (const std::runtime_error&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}

TEST(AudioClipTest, AnOggOpenedForTheGameDecodesOnFirstUseToTheSameSamples) {
    testsupport::ScratchDir dir;
    Write(dir.Path() / "lazy.ogg", ShippedOgg("Crash"));
    AudioClipPtr whole = DecodeAudioFile(dir.Path() / "lazy.ogg");
    AudioClipPtr lazy = LoadAudioClip(dir.Path() / "lazy.ogg");
    ASSERT_NE(lazy, nullptr);
    // Asked before Samples(), because that call is the one that triggers the decoding.
    EXPECT_EQ(lazy->Frames(), whole->Frames()) << "known from the headers, before any decoding";
    EXPECT_EQ(lazy->Channels(), whole->Channels());
    EXPECT_EQ(lazy->Samples(), whole->Samples());
    // Equal addresses show that both calls return the same buffer.
    EXPECT_EQ(&lazy->Samples(), &lazy->Samples()) << "decoded once";
}

TEST(AudioClipTest, EachFileIsDecodedOnce) {
    testsupport::ScratchDir dir;
    Write(dir.Path() / "a.wav", Wav(1, 22050, 16, {5, 6}));
    AudioClipPtr first = LoadAudioClip(dir.Path() / "a.wav");
    ASSERT_NE(first, nullptr);
    // Compares pointers, not contents: the second load must return the clip that `first` still
    // holds.
    EXPECT_EQ(LoadAudioClip(dir.Path() / "a.wav"), first);
}

// One reference for each outcome of loading a sound: found, absent and undecodable.
struct ClipHolder {
    AudioClipRef present, missing, broken;
    static void Reflect(Reflector<ClipHolder>& r) {
        r.Field("present", &ClipHolder::present)
            .Field("missing", &ClipHolder::missing)
            .Field("broken", &ClipHolder::broken);
    }
};

TEST(AudioClipTest, ContentNamingAMissingOrBrokenSoundStillLoads) {
    testsupport::ScratchDir dir;
    Write(dir.Path() / "Audio/Clips/Beep.wav", Wav(1, 22050, 16, {1, 2, 3, 4}));
    Write(dir.Path() / "Audio/Clips/Broken.ogg", {'g', 'a', 'r', 'b', 'a', 'g', 'e'});
    // Paths in content carry no extension: Beep exists as .wav and Broken as .ogg, and both are
    // found by bare name.
    std::ofstream(dir.Path() / "Holder.json")
        << R"({"present": "Audio/Clips/Beep", "missing": "Audio/Clips/Gone", "broken": "Audio/Clips/Broken"})";
    ResourceStore resources(dir.Path());
    std::shared_ptr<const ClipHolder> holder;
    ASSERT_NO_THROW(holder = resources.LoadAsset<ClipHolder>("Holder"));
    EXPECT_TRUE(holder->present);
    EXPECT_EQ(holder->present.clip->Frames(), 4);
    EXPECT_FALSE(holder->missing);
    // The path survives a failed load, so the reference still tells which sound was asked for.
    EXPECT_EQ(holder->missing.path, "Audio/Clips/Gone");
    EXPECT_FALSE(holder->broken);
    std::ofstream(dir.Path() / "Escape.json") << R"({"present": "../outside"})";
    // A path that climbs out of the content folder leaves the reference empty, and the asset
    // itself still loads.
    EXPECT_FALSE(resources.LoadAsset<ClipHolder>("Escape")->present);
}

TEST(AudioClipTest, TheShippedSoundsDecodeAndTheMusicLoopsLastHalfAMinute) {
    ResourceStore resources(LANERUSH_TEST_CONTENT_DIR);
    for (const char* name :
         {"ButtonPositive", "ButtonNegative", "AutoButton", "Talk", "NewRecord", "CountdownBeep", "CountdownGo",
          "LaneWhoosh", "ShoveBump", "Crash", "PhotoFinishSwell", "ConfettiPop", "FinishFanfare"}) {
        // Decodes directly instead of using LoadAudioClip, so a bad shipped file fails with its
        // reason and not as a null clip.
        AudioClipPtr clip = DecodeAudioFile(resources.Resolve(std::string("Audio/Clips/") + name, ".ogg"));
        EXPECT_GT(clip->Length(), 0.02f) << name;
        EXPECT_LT(clip->Length(), 2.0f) << name;
    }
    for (const char* name : {"MusicMenu", "MusicMain"})
        EXPECT_GE(DecodeAudioFile(resources.Resolve(std::string("Audio/Clips/") + name, ".ogg"))->Length(), 30.0f)
            << name;
}

}  // namespace
}  // namespace engine
