/*
 * Reads single pixels of an RGBA8 picture as colours from 0 to 1, and saves a whole picture
 * through stb_image_write after checking its size and making its folder.
 */
#include "engine/render/image.h"

#include <stb/stb_image_write.h>

#include <system_error>

#include "engine/core/log.h"

namespace engine::render {

Color Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Four bytes per pixel, rows without gaps: in a picture 10 wide, (3, 2) starts at byte (2 * 10
    // + 3) * 4 = 92.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    if (i + 3 >= pixels.size()) return {0, 0, 0, 0};
    return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f,
            pixels[i + 3] / 255.0f};
}

bool writePng(const std::filesystem::path& path, const Image& image) {
    const std::string where = "Screenshot '" + path.string() + "'";
    if (image.empty() ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        log::error(where + ": no picture to write (" + std::to_string(image.width) + "x" +
                   std::to_string(image.height) + ", " + std::to_string(image.pixels.size()) +
                   " bytes)");
        return false;
    }
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        // The error code is tested, not the return value, which is also false when the folder
        // already exists.
        if (ec) {
            log::error(where + ": cannot create its folder: " + ec.message());
            return false;
        }
    }
    if (!stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.pixels.data(),
                        image.width * 4)) {
        log::error(where + ": cannot be written");
        return false;
    }
    return true;
}

}  // namespace engine::render
