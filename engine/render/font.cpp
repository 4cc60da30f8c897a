#include "engine/render/font.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"

namespace engine::render {
namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Printable ASCII and the printable part of Latin-1.
constexpr struct { int first, count; } kRanges[] = {{32, 95}, {160, 96}};

// Decodes one UTF-8 sequence at `i`, advancing it; malformed input yields U+FFFD.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead >= 0xF8) return 0xFFFD;
    char32_t code = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        code = (code << 6) | (byte(i++) & 0x3F);
    }
    return code;
}

std::vector<std::u32string> splitLines(std::string_view utf8) {
    std::vector<std::u32string> lines(1);
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = decodeUtf8(utf8, i);
        if (c == U'\n')
            lines.emplace_back();
        else if (c == U'\t')
            lines.back() += U' ';
        else if (c >= 32)
            lines.back() += c;
    }
    return lines;
}

std::shared_ptr<const Font> emptyFont(std::string name) {
    auto font = std::make_shared<Font>();
    font->name = std::move(name);
    font->atlas = Texture::solid({1, 1, 1, 0});
    return font;
}

// The glyphs' boxes as packed (oversampling and padding included) cover at least this square
// side: no smaller atlas can hold them, so baking starts there instead of rendering into atlases
// that are bound to be too small. The atlas comes out the same.
int smallestSideFor(const stbtt_fontinfo& info, float bakePixels) {
    int side = 256;
    stbtt_pack_context probe;
    if (!stbtt_PackBegin(&probe, nullptr, 4096, 4096, 0, 1, nullptr)) return side;
    stbtt_PackSetOversampling(&probe, 2, 2);
    std::vector<stbtt_pack_range> ranges(std::size(kRanges));
    std::size_t glyphs = 0;
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        ranges[r].font_size = bakePixels;
        ranges[r].first_unicode_codepoint_in_range = kRanges[r].first;
        ranges[r].num_chars = kRanges[r].count;
        glyphs += static_cast<std::size_t>(kRanges[r].count);
    }
    std::vector<stbrp_rect> rects(glyphs);
    const int gathered = stbtt_PackFontRangesGatherRects(
        &probe, &info, ranges.data(), static_cast<int>(ranges.size()), rects.data());
    stbtt_PackEnd(&probe);
    std::size_t area = 0;
    for (int i = 0; i < gathered; ++i)
        area += static_cast<std::size_t>(rects[static_cast<std::size_t>(i)].w) *
                static_cast<std::size_t>(rects[static_cast<std::size_t>(i)].h);
    while (side < 4096 && static_cast<std::size_t>(side) * static_cast<std::size_t>(side) < area)
        side *= 2;
    return side;
}

}  // namespace

std::shared_ptr<const Font> Font::load(const std::filesystem::path& ttf, float bakePixels) {
    const std::string where = "Font '" + ttf.string() + "'";
    std::ifstream in(ttf, std::ios::binary);
    std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), {}};
    stbtt_fontinfo info;
    if (data.empty() ||
        !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        log::error(where + ": cannot be read as a TrueType font; its text will not show");
        return emptyFont(ttf.stem().string());
    }
    bakePixels = std::clamp(bakePixels, 8.0f, 128.0f);

    // Pack every glyph into the smallest square atlas that holds it.
    constexpr int kRangeCount = static_cast<int>(std::size(kRanges));
    std::vector<std::vector<stbtt_packedchar>> packed(kRangeCount);
    std::vector<unsigned char> coverage;
    int side = smallestSideFor(info, bakePixels);
    for (;; side *= 2) {
        if (side > 4096) {
            log::error(where + ": glyphs do not fit an atlas; its text will not show");
            return emptyFont(ttf.stem().string());
        }
        coverage.assign(static_cast<std::size_t>(side) * side, 0);
        stbtt_pack_context pack;
        if (!stbtt_PackBegin(&pack, coverage.data(), side, side, 0, 1, nullptr)) continue;
        stbtt_PackSetOversampling(&pack, 2, 2);
        std::vector<stbtt_pack_range> ranges(kRangeCount);
        for (int r = 0; r < kRangeCount; ++r) {
            packed[r].assign(static_cast<std::size_t>(kRanges[r].count), {});
            ranges[r] = {};
            ranges[r].font_size = bakePixels;
            ranges[r].first_unicode_codepoint_in_range = kRanges[r].first;
            ranges[r].num_chars = kRanges[r].count;
            ranges[r].chardata_for_range = packed[r].data();
        }
        const int ok = stbtt_PackFontRanges(&pack, data.data(), 0, ranges.data(), kRangeCount);
        stbtt_PackEnd(&pack);
        if (ok) break;
    }

    auto font = std::make_shared<Font>();
    font->name = ttf.stem().string();
    const float scale = stbtt_ScaleForPixelHeight(&info, bakePixels);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    font->ascent = ascent * scale / bakePixels;
    font->descent = -descent * scale / bakePixels;
    font->emSize = scale / stbtt_ScaleForMappingEmToPixels(&info, bakePixels);

    for (int r = 0; r < kRangeCount; ++r)
        for (int i = 0; i < kRanges[r].count; ++i) {
            float x = 0, y = 0;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(packed[r].data(), side, side, i, &x, &y, &q, 0);
            Glyph g;
            g.uvMin = {q.s0, q.t0};
            g.uvMax = {q.s1, q.t1};
            g.boxMin = Vec2{q.x0, -q.y1} / bakePixels;  // stb's y runs down from the baseline
            g.boxMax = Vec2{q.x1, -q.y0} / bakePixels;
            g.advance = x / bakePixels;
            const int codepoint = kRanges[r].first + i;
            if (stbtt_IsGlyphEmpty(&info, stbtt_FindGlyphIndex(&info, codepoint)))
                g.boxMin = g.boxMax = Vec2{0};  // spaces: advance only, nothing to draw
            font->glyphs.emplace(static_cast<char32_t>(codepoint), g);
        }

    // White texels with the coverage as alpha, kept as the coverage alone; atlas row 0 is stb's
    // top row, so its t maps to v.
    font->atlas = Texture::fromCoverage(font->name + " atlas", side, side, std::move(coverage));
    font->atlas->repeat = false;
    return font;
}

const Glyph* Font::glyph(char32_t codepoint) const {
    if (auto it = glyphs.find(codepoint); it != glyphs.end()) return &it->second;
    if (auto it = glyphs.find(U'?'); it != glyphs.end()) return &it->second;
    return nullptr;
}

Vec2 Font::measure(std::string_view utf8) const {
    const auto lines = splitLines(utf8);
    float width = 0;
    for (const auto& line : lines) {
        float w = 0;
        for (char32_t c : line)
            if (const Glyph* g = glyph(c)) w += g->advance;
        width = std::max(width, w);
    }
    return {width, static_cast<float>(lines.size()) * (ascent + descent)};
}

std::vector<GlyphQuad> Font::layout(std::string_view utf8, TextAlignment alignment) const {
    const auto lines = splitLines(utf8);
    const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
    const float lineHeight = ascent + descent;
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    const float top = row == 0 ? 0 : row == 1 ? blockHeight * 0.5f : blockHeight;

    std::vector<GlyphQuad> quads;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float width = 0;
        for (char32_t c : lines[l])
            if (const Glyph* g = glyph(c)) width += g->advance;
        float pen = column == 0 ? 0 : column == 1 ? -width * 0.5f : -width;
        const float baseline = top - ascent - lineHeight * static_cast<float>(l);
        for (char32_t c : lines[l]) {
            const Glyph* g = glyph(c);
            if (!g) continue;
            if (g->boxMax.x > g->boxMin.x && g->boxMax.y > g->boxMin.y)
                quads.push_back({Vec2{pen, baseline} + g->boxMin, Vec2{pen, baseline} + g->boxMax,
                                 g->uvMin, g->uvMax});
            pen += g->advance;
        }
    }
    return quads;
}

FontRef defaultFont() {
    static const FontRef font = Font::load(kDejaVuSans);
    return font;
}

FontRef boldFont() {
    static const FontRef font = Font::load(kDejaVuSansBold);
    return font;
}

}  // namespace engine::render
