/*
 * Sizes, packs and rasterises a font's glyphs through stb_truetype, each function with its own
 * packing context and range tables, so nothing is kept between calls. smallestSideFor only
 * compares areas; gaps between rectangles can still make its side too small, which
 * packGlyphMetrics reports with 0. The metrics match the coverage from rasteriseAtlas only when
 * both get the same font, side and bakePixels, because the two pack separately and rely on equal
 * settings giving an equal layout.
 */
#include "engine/render/glyph_packing.h"

namespace engine::render {
namespace {

constexpr int kOversampling = 2;
constexpr int kPadding = 1;

// The per-range tables stb reads and fills. Each range points into the buffer of its own inner
// vector of chars, so those vectors must not be resized once built, and a copy would still point
// at the original's. Moving chars out leaves the buffers where they are.
struct PackRanges {
    std::vector<std::vector<stbtt_packedchar>> chars;
    std::vector<stbtt_pack_range> ranges;
    std::size_t glyphCount = 0;

    explicit PackRanges(float bakePixels) : chars(kGlyphRanges.size()), ranges(kGlyphRanges.size()) {
        for (std::size_t r = 0; r < ranges.size(); ++r) {
            chars[r].assign(static_cast<std::size_t>(kGlyphRanges[r].count), {});
            ranges[r].font_size = bakePixels;
            ranges[r].first_unicode_codepoint_in_range = kGlyphRanges[r].first;
            ranges[r].num_chars = kGlyphRanges[r].count;
            ranges[r].chardata_for_range = chars[r].data();
            glyphCount += static_cast<std::size_t>(kGlyphRanges[r].count);
        }
    }
    int count() const { return static_cast<int>(ranges.size()); }
};

}  // namespace

int smallestSideFor(const stbtt_fontinfo& info, float bakePixels) {
    int side = 256;
    stbtt_pack_context probe;
    // Measuring needs no pixels, so the buffer is null, and the 4096 size does not affect the
    // gathered rectangles.
    if (!stbtt_PackBegin(&probe, nullptr, 4096, 4096, 0, kPadding, nullptr)) return side;
    stbtt_PackSetOversampling(&probe, kOversampling, kOversampling);
    PackRanges pack(bakePixels);
    std::vector<stbrp_rect> rects(pack.glyphCount);
    const int gathered = stbtt_PackFontRangesGatherRects(&probe, &info, pack.ranges.data(),
                                                         pack.count(), rects.data());
    stbtt_PackEnd(&probe);
    std::size_t area = 0;
    for (int i = 0; i < gathered; ++i)
        area += static_cast<std::size_t>(rects[static_cast<std::size_t>(i)].w) *
                static_cast<std::size_t>(rects[static_cast<std::size_t>(i)].h);
    // Doubles until the square covers the summed area: for 300000 texels, 256 (65536) and 512
    // (262144) are too small and 1024 is returned. It stops at 4096 even when the area is larger.
    while (side < 4096 && static_cast<std::size_t>(side) * static_cast<std::size_t>(side) < area)
        side *= 2;
    return side;
}

// What stbtt_PackFontRangesRenderIntoRects stores for each glyph, in its order and with its
// formulas, the rasterising left out.
int packGlyphMetrics(const stbtt_fontinfo& info, int side, float bakePixels,
                     std::vector<std::vector<stbtt_packedchar>>& out) {
    stbtt_pack_context spc;
    if (!stbtt_PackBegin(&spc, nullptr, side, side, 0, kPadding, nullptr)) return 0;
    stbtt_PackSetOversampling(&spc, kOversampling, kOversampling);
    PackRanges pack(bakePixels);
    for (auto& range : pack.ranges)  // "not packed", as stbtt_PackFontRanges flags them first
        for (int j = 0; j < range.num_chars; ++j) range.chardata_for_range[j] = {};
    std::vector<stbrp_rect> rects(pack.glyphCount);
    const int n = stbtt_PackFontRangesGatherRects(&spc, &info, pack.ranges.data(), pack.count(),
                                                  rects.data());
    stbtt_PackFontRangesPackRects(&spc, rects.data(), n);

    // k runs on across the ranges, because the rectangles were gathered into one list in range
    // order; it has to advance for each character, packed or not.
    int ok = 1, missingGlyph = -1, k = 0;
    for (auto& range : pack.ranges) {
        const float scale = stbtt_ScaleForPixelHeight(&info, range.font_size);
        const int hOver = range.h_oversample, vOver = range.v_oversample;
        const float recipH = 1.0f / static_cast<float>(hOver);
        const float recipV = 1.0f / static_cast<float>(vOver);
        // The box filter used for oversampling shifts the glyph, and this moves it back: -(2 - 1)
        // / (2 * 2) = -0.25 pixels.
        const float subX = static_cast<float>(-(hOver - 1)) / (2.0f * static_cast<float>(hOver));
        const float subY = static_cast<float>(-(vOver - 1)) / (2.0f * static_cast<float>(vOver));
        for (int j = 0; j < range.num_chars; ++j) {
            stbrp_rect r = rects[static_cast<std::size_t>(k++)];
            if (r.was_packed && r.w != 0 && r.h != 0) {
                stbtt_packedchar& bc = range.chardata_for_range[j];
                const int glyph =
                    stbtt_FindGlyphIndex(&info, range.first_unicode_codepoint_in_range + j);
                // The rectangle includes the padding at its left and top. One 12 wide at x = 0
                // becomes x0 = 1 and x1 = 12, and its 11 texels span 11 * 0.5 = 5.5 pixels from
                // xoff to xoff2.
                r.x += kPadding;
                r.y += kPadding;
                r.w -= kPadding;
                r.h -= kPadding;
                int advance = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                stbtt_GetGlyphHMetrics(&info, glyph, &advance, &lsb);
                stbtt_GetGlyphBitmapBox(&info, glyph, scale * static_cast<float>(hOver),
                                        scale * static_cast<float>(vOver), &x0, &y0, &x1, &y1);
                bc.x0 = static_cast<unsigned short>(r.x);
                bc.y0 = static_cast<unsigned short>(r.y);
                bc.x1 = static_cast<unsigned short>(r.x + r.w);
                bc.y1 = static_cast<unsigned short>(r.y + r.h);
                bc.xadvance = scale * static_cast<float>(advance);
                bc.xoff = static_cast<float>(x0) * recipH + subX;
                bc.yoff = static_cast<float>(y0) * recipV + subY;
                bc.xoff2 = static_cast<float>(x0 + r.w) * recipH + subX;
                bc.yoff2 = static_cast<float>(y0 + r.h) * recipV + subY;
                if (glyph == 0) missingGlyph = j;
            } else if (r.was_packed && r.w == 0 && r.h == 0 && missingGlyph >= 0) {
                range.chardata_for_range[j] = range.chardata_for_range[missingGlyph];
            } else {
                // One failure makes the result 0, yet the loop goes on, so `out` still receives
                // the metrics of the glyphs that fit.
                ok = 0;
            }
        }
    }
    stbtt_PackEnd(&spc);
    out = std::move(pack.chars);
    return ok;
}

std::vector<unsigned char> rasteriseAtlas(const unsigned char* fontData, int side,
                                          float bakePixels,
                                          std::vector<std::vector<stbtt_packedchar>>* chars) {
    std::vector<unsigned char> coverage(static_cast<std::size_t>(side) * side, 0);
    stbtt_pack_context spc;
    // When packing cannot start, the atlas comes back all zero and `chars` is left as it was.
    if (!stbtt_PackBegin(&spc, coverage.data(), side, side, 0, kPadding, nullptr)) return coverage;
    stbtt_PackSetOversampling(&spc, kOversampling, kOversampling);
    PackRanges pack(bakePixels);
    stbtt_PackFontRanges(&spc, fontData, 0, pack.ranges.data(), pack.count());
    stbtt_PackEnd(&spc);
    if (chars) *chars = std::move(pack.chars);
    return coverage;
}

}  // namespace engine::render
