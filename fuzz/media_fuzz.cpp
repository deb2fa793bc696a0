// Opens arbitrary bytes as a font, a sound and a picture, as a damaged download or a modder's
// file would arrive: each decoder must refuse it or give something bounded to draw or play,
// and the font's glyphs must all be drawable without a crash or an unbounded wait.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "platform/audio/AudioClip.h"
#include "platform/media/PngFile.h"
#include "platform/render/text/Font.h"

namespace {

const std::filesystem::path& Folder() {
    return fuzzsupport::Folder("media");
}

std::filesystem::path Put(const std::string& name, const uint8_t* data, size_t size) {
    std::filesystem::path file = Folder() / name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

void Font(const std::filesystem::path& file) {
    try {
        engine::Font font({file}, 48.0f, nullptr);
        // The characters the game's texts use, and a few the file may map oddly.
        for (char32_t c : U"AZaz09 .,!?%:+-LéÜ上海") font.Glyph(c);
        const engine::GlyphInfo& a = font.Glyph(U'A');
        font.Kerning(a, font.Glyph(U'V'));
    } catch (const engine::FontError&) {
    }
}

void Sound(const std::filesystem::path& file) {
    try {
        engine::AudioClipPtr clip = engine::DecodeAudioFile(file);
        if (clip->Samples().size() != static_cast<size_t>(clip->Frames() * clip->Channels())) std::abort();
    } catch (const std::runtime_error&) {
    }
}

void Picture(const std::vector<uint8_t>& bytes) {
    engine::DecodedImage image;
    std::string problem;
    if (engine::DecodePng(bytes, engine::ImageLimits{}, image, problem) &&
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
        std::abort();
}

}  // namespace

// The first byte picks the decoder, so one corpus of fonts, sounds and pictures serves all three.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 3) {
        case 0:
            Font(Put("font.ttf", body, length));
            break;
        case 1:
            Sound(Put("sound.ogg", body, length));
            break;
        default:
            Picture(std::vector<uint8_t>(body, body + length));
            break;
    }
    return 0;
}
