#pragma once
// RGBA8 textures (or one coverage byte a texel, for glyph atlases): procedural ones (checker ground,
// arrow strip, solid colour) or given pixels.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace engine::render {

struct Texture;
using TextureRef = std::shared_ptr<Texture>;

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    // Row 0 is v = 0 (the bottom of the picture as it is mapped); 4 bytes per pixel (RGBA), or
    // one for a coverage texture. A deferred texture's stay empty until pixelData() makes them:
    // read them through pixelData() unless the texture is known to be a plain one.
    mutable std::vector<std::uint8_t> pixels;
    // One byte per pixel: white with that alpha (glyph atlases), a quarter of the memory until
    // the backend widens it as it uploads.
    bool coverage = false;
    bool repeat = true;  // wrap outside [0, 1] (scrolling strips rely on it); else clamp
    bool smooth = true;  // bilinear filtering with mipmaps; else nearest

    // Call after changing the pixels so the backend uploads them again.
    void markDirty() { ++version_; }
    std::uint64_t version() const { return version_; }
    // Width and height positive and the pixel count matching them (deferred pixels are made).
    bool valid() const;
    // The pixels, made first if they were deferred (see deferred()).
    const std::vector<std::uint8_t>& pixelData() const;

    static TextureRef fromPixels(std::string name, int width, int height,
                                 std::vector<std::uint8_t> rgba);
    static TextureRef fromCoverage(std::string name, int width, int height,
                                   std::vector<std::uint8_t> alpha);
    // A texture whose pixels `make` produces the first time something needs them (a backend's
    // upload, texel(), pixelData()): a glyph atlas or a procedural picture costs nothing in a run
    // that never draws. `coverage` as the field; `make` must return width x height pixels of it.
    static TextureRef deferred(std::string name, int width, int height, bool coverage,
                               std::function<std::vector<std::uint8_t>()> make);
    // The texel at (x, y) as RGBA bytes, whatever the storage (x, y in range).
    std::array<std::uint8_t, 4> texel(int x, int y) const;
    static TextureRef solid(Color color);
    // `cells` x `cells` squares alternating between two colours.
    static TextureRef checker(int size = 256, int cells = 8, Color a = {0.82f, 0.82f, 0.82f, 1},
                              Color b = {0.62f, 0.62f, 0.62f, 1});
    // Chevrons pointing along +u on a background, tiling seamlessly in u; scroll it with the
    // material's texture offset.
    static TextureRef arrowStrip(int width = 256, int height = 64,
                                 Color arrow = {1, 0.85f, 0.1f, 1},
                                 Color background = {0.15f, 0.15f, 0.18f, 1});

private:
    struct Deferred {
        std::once_flag made;
        std::function<std::vector<std::uint8_t>()> make;
    };
    std::unique_ptr<Deferred> deferred_;  // null: the pixels are given
    std::uint64_t version_ = 1;
};

}  // namespace engine::render
