/*
 * Turns a TrueType file into glyph metrics plus an atlas texture, and lays out UTF-8 text as quads
 * into that atlas. Loading maps the file, finds an atlas size, and stores metrics divided by the
 * bake height, so everything after it works in line units whatever the bake size. The pixels are
 * rasterised later, from the same mapping. Measuring and layout share line splitting and glyph
 * lookup, which keeps their widths in agreement.
 */
#include "engine/render/font.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/glyph_packing.h"

namespace engine::render {
namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Decodes one UTF-8 sequence at `i`, advancing it; malformed input yields U+FFFD.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    // Number of continuation bytes the lead announces. A stray continuation byte (0x80 to 0xBF)
    // gives -1, and leads from 0xF8 up are refused below.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead >= 0xF8) return 0xFFFD;
    // Keeps the lead's payload bits. For E2 82 AC, extra is 2, the mask is 0x0F and code starts at
    // 2; the next two bytes make it 0x82, then 0x20AC, the euro sign.
    char32_t code = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The offending byte is not consumed, so a cut sequence costs one U+FFFD and the next
        // character survives: C3 followed by 'A' gives U+FFFD, then 'A'.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        code = (code << 6) | (byte(i++) & 0x3F);
    }
    return code;
}

// There is at least one line, so empty text still measures one line high, and "a\n" gives two
// lines. A tab becomes a single space; other control characters, such as '\r', are dropped.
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

// Stands in after a failed load: with no glyphs, layout yields no quads, and the transparent atlas
// spares callers a null check.
std::shared_ptr<const Font> emptyFont(std::string name) {
    auto font = std::make_shared<Font>();
    font->name = std::move(name);
    font->atlas = Texture::solid({1, 1, 1, 0});
    return font;
}

// The font file mapped read-only: stb_truetype reads only the tables and glyphs it needs, so
// only those pages are ever loaded, and they are the page cache's, not this process's heap.
// Empty when the file cannot be opened or mapped.
std::shared_ptr<const unsigned char> mapFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* bytes = MAP_FAILED;
    // Only a regular, non-empty file is mapped; mmap rejects a length of zero.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    // Closing the descriptor above does not end the mapping, which lasts until munmap.
    if (bytes == MAP_FAILED) return nullptr;
    // The deleter carries the length because munmap needs it and the pointer alone does not tell
    // it.
    return {static_cast<const unsigned char*>(bytes),
            [length = static_cast<std::size_t>(st.st_size)](const unsigned char* p) {
                ::munmap(const_cast<unsigned char*>(p), length);
            }};
}

}  // namespace

std::shared_ptr<const Font> Font::load(const std::filesystem::path& ttf, float bakePixels) {
    const std::string where = "Font '" + ttf.string() + "'";
    const std::shared_ptr<const unsigned char> data = mapFile(ttf);
    stbtt_fontinfo info;
    // The tests run left to right: stb must not see a null pointer, and a negative offset means
    // the data is not a font it knows.
    if (!data || stbtt_GetFontOffsetForIndex(data.get(), 0) < 0 ||
        !stbtt_InitFont(&info, data.get(), stbtt_GetFontOffsetForIndex(data.get(), 0))) {
        log::error(where + ": cannot be read as a TrueType font; its text will not show");
        return emptyFont(ttf.stem().string());
    }
    bakePixels = std::clamp(bakePixels, 8.0f, 128.0f);

    // Pack every glyph into the smallest square atlas that holds it.
    std::vector<std::vector<stbtt_packedchar>> packed;
    int side = smallestSideFor(info, bakePixels);
    // Doubles the side until the glyphs fit. From 1024 the tries are 1024, 2048 and 4096; the
    // next, 8192, is over the limit and ends in the empty font.
    for (;; side *= 2) {
        if (side > 4096) {
            log::error(where + ": glyphs do not fit an atlas; its text will not show");
            return emptyFont(ttf.stem().string());
        }
        if (packGlyphMetrics(info, side, bakePixels, packed)) break;
    }

    auto font = std::make_shared<Font>();
    font->name = ttf.stem().string();
    // stb scales so that ascent minus descent spans bakePixels, which is why ascent and descent
    // below add up to 1. With font values 1900 and -500 at 48 pixels, scale is 0.02, ascent 0.792
    // and descent 0.208. lineGap is read but takes no part in the spacing.
    const float scale = stbtt_ScaleForPixelHeight(&info, bakePixels);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    font->ascent = ascent * scale / bakePixels;
    font->descent = -descent * scale / bakePixels;
    // bakePixels cancels out, leaving units per em over ascent minus descent: 2048 / 2400 is about
    // 0.853.
    font->emSize = scale / stbtt_ScaleForMappingEmToPixels(&info, bakePixels);

    for (std::size_t r = 0; r < kGlyphRanges.size(); ++r)
        for (int i = 0; i < kGlyphRanges[r].count; ++i) {
            // The pen starts at 0 for each glyph, so the x that stb moves forward is that glyph's
            // advance in pixels.
            float x = 0, y = 0;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(packed[r].data(), side, side, i, &x, &y, &q, 0);
            Glyph g;
            g.uvMin = {q.s0, q.t0};
            g.uvMax = {q.s1, q.t1};
            // Flipping y swaps the edges: at 48 pixels, a letter from y0 = -36 to y1 = 0 gets a
            // box from 0 up to 0.75.
            g.boxMin = Vec2{q.x0, -q.y1} / bakePixels;  // stb's y runs down from the baseline
            g.boxMax = Vec2{q.x1, -q.y0} / bakePixels;
            g.advance = x / bakePixels;
            const int codepoint = kGlyphRanges[r].first + i;
            if (stbtt_IsGlyphEmpty(&info, stbtt_FindGlyphIndex(&info, codepoint)))
                g.boxMin = g.boxMax = Vec2{0};  // spaces: advance only, nothing to draw
            font->glyphs.emplace(static_cast<char32_t>(codepoint), g);
        }

    // White texels with the coverage as alpha, kept as the coverage alone; atlas row 0 is stb's
    // top row, so its t maps to v. Rasterised when first drawn: a headless run never pays for it.
    font->atlas = Texture::deferred(font->name + " atlas", side, side, /*coverage=*/true,
                                    [data, side, bakePixels] {
                                        // The lambda holds its own reference to the mapping,
                                        // keeping the file bytes alive until the atlas is drawn.
                                        // Side and the clamped bakePixels must be those used for
                                        // the metrics, or the stored uvs would no longer match the
                                        // picture.
                                        return rasteriseAtlas(data.get(), side,
                                                                      bakePixels, nullptr);
                                    });
    font->atlas->repeat = false;
    return font;
}

// The pointer refers into this font's map, so it is good only while the font lives.
const Glyph* Font::glyph(char32_t codepoint) const {
    if (auto it = glyphs.find(codepoint); it != glyphs.end()) return &it->second;
    if (auto it = glyphs.find(U'?'); it != glyphs.end()) return &it->second;
    return nullptr;
}

// Sums advances, not box widths, just as layout moves its pen, so trailing spaces count.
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
    // Relies on the enum's order, three columns per row: MiddleRight is 5, so column 2 and row 1.
    // Reordering TextAlignment would break both lines.
    const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
    const float lineHeight = ascent + descent;
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    // Height of the block's top edge above the origin: for two lines of height 1 it is 0, 1 or 2.
    const float top = row == 0 ? 0 : row == 1 ? blockHeight * 0.5f : blockHeight;

    std::vector<GlyphQuad> quads;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float width = 0;
        for (char32_t c : lines[l])
            if (const Glyph* g = glyph(c)) width += g->advance;
        // Each line is aligned by its own width: one 3 units wide starts at 0, -1.5 or -3.
        float pen = column == 0 ? 0 : column == 1 ? -width * 0.5f : -width;
        // Continuing with two middle-aligned lines and an ascent of 0.8, the baselines fall at 0.2
        // and -0.8.
        const float baseline = top - ascent - lineHeight * static_cast<float>(l);
        for (char32_t c : lines[l]) {
            const Glyph* g = glyph(c);
            if (!g) continue;
            // An empty box, as load gives to spaces, makes no quad but still moves the pen.
            if (g->boxMax.x > g->boxMin.x && g->boxMax.y > g->boxMin.y)
                quads.push_back({Vec2{pen, baseline} + g->boxMin, Vec2{pen, baseline} + g->boxMax,
                                 g->uvMin, g->uvMax});
            pen += g->advance;
        }
    }
    return quads;
}

FontRef defaultFont() {
    // Loaded on the first call and kept; a failed load is kept too, so its error is logged once
    // and the empty font is returned from then on.
    static const FontRef font = Font::load(kDejaVuSans);
    return font;
}

FontRef boldFont() {
    static const FontRef font = Font::load(kDejaVuSansBold);
    return font;
}

}  // namespace engine::render
