#pragma once
// Packing a font's glyphs into a square atlas with stb_truetype (2x2 oversampling, 1 texel of
// padding): the glyph metrics on their own, cheaply, and the rasterised coverage, which costs
// far more and is made only when the atlas is first drawn.
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <array>
#include <vector>

namespace engine::render {

// Printable ASCII and the printable part of Latin-1.
struct GlyphRange {
    int first, count;
};
inline constexpr std::array<GlyphRange, 2> kGlyphRanges{{{32, 95}, {160, 96}}};

// The glyphs' boxes as packed cover at least this square side (a power of two from 256 up to
// 4096): no smaller atlas can hold them, so packing starts there.
int smallestSideFor(const stbtt_fontinfo& info, float bakePixels);

// stbtt_PackFontRanges without its rasterising: the same gathering and packing of the glyph
// rectangles, then the same metrics (one vector per range of kGlyphRanges). 0 when a glyph does
// not fit the side x side atlas, as stb's.
int packGlyphMetrics(const stbtt_fontinfo& info, int side, float bakePixels,
                     std::vector<std::vector<stbtt_packedchar>>& out);

// The side x side coverage stbtt_PackFontRanges rasterises, and (when `chars` is given) the
// metrics it stores alongside.
std::vector<unsigned char> rasteriseAtlas(const unsigned char* fontData, int side,
                                          float bakePixels,
                                          std::vector<std::vector<stbtt_packedchar>>* chars);

}  // namespace engine::render
