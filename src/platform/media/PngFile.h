#pragma once
// PNG files from RGBA8 pixels (screenshots, previews, sprites); stb stays inside the engine layer.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// What a picture may cost once decoded. The header is read first, so a picture over the
// limits is refused before a byte of it is decoded.
struct ImageLimits {
    int maxSide = 4096;
    int64_t maxPixels = int64_t(4096) * 4096;
};

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top-down, 4 bytes a pixel
};

// Rows top-down, 4 bytes a pixel. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
// False (and `rgba` empty) when the file is missing or not an image.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);
// Decodes a PNG held in memory; false with `problem` set ("is not a PNG file", "is 9000 x 20
// pixels, over the 4096 x 4096 limit", ...) when it is refused.
bool DecodePng(const std::vector<uint8_t>& bytes, const ImageLimits& limits, DecodedImage& out, std::string& problem);
// The same for a file; a file that cannot be read is a problem too.
bool DecodePngFile(const std::string& path, const ImageLimits& limits, DecodedImage& out, std::string& problem);

}  // namespace engine
