#pragma once
// PNG files from RGBA8 pixels (screenshots, previews); stb stays inside the engine layer.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Rows top-down, 4 bytes a pixel. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
// False (and `rgba` empty) when the file is missing or not an image.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);

}  // namespace engine
