/*
 * Builds textures either from given bytes or from a function that makes the bytes on first use.
 * pixelData() is the gate for both kinds: it runs a pending maker once and then returns the stored
 * bytes, and valid() and texel() read through it. Pixels are stored row by row, with four bytes
 * each (RGBA) or a single alpha byte when coverage is set.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

namespace engine::render {
namespace {

std::uint8_t toByte(float v) {
    // Clamping first keeps the cast in range; 0.5 gives 127.5, which rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void put(std::vector<std::uint8_t>& pixels, std::size_t index, Color c) {
    pixels[index * 4 + 0] = toByte(c.r);
    pixels[index * 4 + 1] = toByte(c.g);
    pixels[index * 4 + 2] = toByte(c.b);
    pixels[index * 4 + 3] = toByte(c.a);
}

}  // namespace

const std::vector<std::uint8_t>& Texture::pixelData() const {
    // call_once makes concurrent first readers wait for a single run. If the maker throws, the
    // flag stays unset and the next call tries again.
    if (deferred_)
        std::call_once(deferred_->made, [this] {
            pixels = deferred_->make();
            deferred_->make = nullptr;  // let go of what it held (a font file, say)
        });
    return pixels;
}

// The size checks come first, so a texture without a positive size never runs its maker; otherwise
// this call forces the pixels to be made.
bool Texture::valid() const {
    const std::size_t bytesPerPixel = coverage ? 1 : 4;
    return width > 0 && height > 0 &&
           pixelData().size() ==
               static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel;
}

std::array<std::uint8_t, 4> Texture::texel(int x, int y) const {
    // Neither coordinate is checked: x and y must lie inside the picture and the texture must be
    // valid.
    const auto& pixels = pixelData();
    const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x);
    if (coverage) return {255, 255, 255, pixels[i]};
    return {pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2], pixels[i * 4 + 3]};
}

TextureRef Texture::fromCoverage(std::string name, int width, int height,
                                 std::vector<std::uint8_t> alpha) {
    TextureRef texture = fromPixels(std::move(name), width, height, std::move(alpha));
    texture->coverage = true;
    return texture;
}

TextureRef Texture::deferred(std::string name, int width, int height, bool coverage,
                             std::function<std::vector<std::uint8_t>()> make) {
    auto texture = std::make_shared<Texture>();
    texture->name = std::move(name);
    texture->width = width;
    texture->height = height;
    texture->coverage = coverage;
    texture->deferred_ = std::make_unique<Deferred>();
    texture->deferred_->make = std::move(make);
    return texture;
}

TextureRef Texture::fromPixels(std::string name, int width, int height,
                               std::vector<std::uint8_t> rgba) {
    auto texture = std::make_shared<Texture>();
    texture->name = std::move(name);
    texture->width = width;
    texture->height = height;
    texture->pixels = std::move(rgba);
    return texture;
}

TextureRef Texture::solid(Color color) {
    std::vector<std::uint8_t> pixels(4);
    put(pixels, 0, color);
    return fromPixels("solid", 1, 1, std::move(pixels));
}

// The procedural pictures are drawn when first needed, so a headless run never makes them.
TextureRef Texture::checker(int size, int cells, Color a, Color b) {
    size = std::max(size, 1);
    // At most one cell per pixel, and at least one cell in all.
    cells = std::clamp(cells, 1, size);
    return deferred("checker", size, size, false, [size, cells, a, b] {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // With size 8 and 2 cells, x from 0 to 3 falls in cell 0 and 4 to 7 in cell 1; an
                // odd sum of the column and row cells takes colour b.
                const bool odd = ((x * cells / size) + (y * cells / size)) % 2 != 0;
                put(pixels, static_cast<std::size_t>(y) * size + x, odd ? b : a);
            }
        return pixels;
    });
}

TextureRef Texture::arrowStrip(int width, int height, Color arrow, Color background) {
    width = std::max(width, 4);
    height = std::max(height, 4);
    return deferred("arrowStrip", width, height, false, [width, height, arrow, background] {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
        // Two chevrons per strip width; each is a "V" on its side: the arrow's tip leads along +u.
        const float period = width / 2.0f;
        const float thickness = period * 0.22f;
        for (int y = 0; y < height; ++y) {
            const float dy = std::abs((y + 0.5f) - height * 0.5f) / (height * 0.5f);  // 0 mid
            for (int x = 0; x < width; ++x) {
                // Distance behind the chevron's tip line, which bends back towards the edges.
                const float u = std::fmod((x + 0.5f) + dy * period * 0.45f, period);
                const bool onArrow = dy < 0.8f && u > period - thickness;
                put(pixels, static_cast<std::size_t>(y) * width + x, onArrow ? arrow : background);
            }
        }
        return pixels;
    });
}

}  // namespace engine::render
