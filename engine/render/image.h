#pragma once
// An RGBA8 picture in memory (screenshots, read-back frames) and PNG output.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/math/math.h"

namespace engine::render {

// Rows run top to bottom, as in image files; 4 bytes (r, g, b, a) per pixel.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
    // The colour at column x, row y counted from the top; transparent black outside the image.
    Color pixel(int x, int y) const;
};

// Writes the image as a PNG. On failure (empty image, wrong pixel count, unwritable path) it
// logs an error naming the file and returns false.
bool writePng(const std::filesystem::path& path, const Image& image);

}  // namespace engine::render
