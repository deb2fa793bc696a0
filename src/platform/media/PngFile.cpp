#include "platform/media/PngFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace engine {

namespace {

constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t HEADER_END = 33;  // signature, IHDR length and type, 13 bytes of IHDR, its CRC

uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The decoder is handed only a file whose first chunk is a well-formed header with a size
// inside the limits: what it allocates is known before it starts.
bool CheckHeader(const std::vector<uint8_t>& bytes, const ImageLimits& limits, std::string& problem) {
    if (bytes.size() < HEADER_END || std::memcmp(bytes.data(), SIGNATURE, sizeof SIGNATURE) != 0) {
        problem = "is not a PNG file";
        return false;
    }
    if (ReadU32(bytes.data() + 8) != 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        problem = "is a PNG file without its header chunk";
        return false;
    }
    uint32_t width = ReadU32(bytes.data() + 16);
    uint32_t height = ReadU32(bytes.data() + 20);
    if (width == 0 || height == 0) {
        problem = "is a PNG file of no pixels";
        return false;
    }
    if (width > uint32_t(limits.maxSide) || height > uint32_t(limits.maxSide) ||
        int64_t(width) * int64_t(height) > limits.maxPixels) {
        problem = "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, over the limit of " +
                  std::to_string(limits.maxSide) + " a side and " + std::to_string(limits.maxPixels) + " pixels";
        return false;
    }
    return true;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Every chunk must lie inside the file with its checksum right, up to the closing IEND: the
// decoder then only ever meets the file's structure as written. Empty data chunks (legal, but
// a corner the decoder handles badly) are left out of the copy it is given.
bool CheckChunks(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& clean, std::string& problem) {
    clean.assign(bytes.begin(), bytes.begin() + sizeof SIGNATURE);
    for (size_t at = sizeof SIGNATURE; at + 12 <= bytes.size();) {
        const uint32_t length = ReadU32(bytes.data() + at);
        if (length > bytes.size() - at - 12) {
            problem = "is a damaged PNG file (a chunk runs past its end)";
            return false;
        }
        const uint8_t* type = bytes.data() + at + 4;
        if (Crc32(type, length + 4) != ReadU32(type + 4 + length)) {
            problem = "is a damaged PNG file (a chunk's checksum is wrong)";
            return false;
        }
        const bool end = std::memcmp(type, "IEND", 4) == 0;
        if (length > 0 || std::memcmp(type, "IDAT", 4) != 0)
            clean.insert(clean.end(), bytes.data() + at, bytes.data() + at + 12 + length);
        if (end) return true;
        at += 12 + length;
    }
    problem = "is a PNG file cut short (no closing chunk)";
    return false;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4u)
        return false;
    // Encoded in memory, then written and closed with every error checked: a full disk must
    // not pass for a written picture.
    // The least effort at compression: a picture of a frame is written once and read by a
    // test or a person, and at stb's default the writing costs a start-up of the game. A
    // frame's flat colours compress smaller unfiltered than with stb's filter chosen per row,
    // and trying all five filters on every row cost more than compressing.
    stbi_write_png_compression_level = 1;
    stbi_write_force_png_filter = 0;
    std::string encoded;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (stbi_write_png_to_func(append, &encoded, width, height, 4, rgba.data(), width * 4) == 0) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
    out.close();
    return !out.fail();
}

bool DecodePng(const std::vector<uint8_t>& bytes, const ImageLimits& limits, DecodedImage& out, std::string& problem) {
    out = {};
    std::vector<uint8_t> clean;
    if (!CheckHeader(bytes, limits, problem) || !CheckChunks(bytes, clean, problem)) return false;
    int width = 0, height = 0, channels = 0;
    unsigned char* data =
        stbi_load_from_memory(clean.data(), static_cast<int>(clean.size()), &width, &height, &channels, 4);
    if (!data) {
        problem = std::string("is a damaged PNG file (") + stbi_failure_reason() + ")";
        return false;
    }
    out.width = width;
    out.height = height;
    out.rgba.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    stbi_image_free(data);
    return true;
}

bool DecodePngFile(const std::string& path, const ImageLimits& limits, DecodedImage& out, std::string& problem) {
    out = {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot be read";
        return false;
    }
    // A PNG over the limits is refused from its header, so only that much is read for it.
    std::vector<uint8_t> bytes(HEADER_END);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (!CheckHeader(bytes, limits, problem)) return false;
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return DecodePng(bytes, limits, out, problem);
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    DecodedImage image;
    std::string problem;
    ImageLimits any{1 << 15, int64_t(1) << 28};
    if (!DecodePngFile(path, any, image, problem)) {
        rgba.clear();
        return false;
    }
    width = image.width;
    height = image.height;
    rgba = std::move(image.rgba);
    return true;
}

}  // namespace engine
