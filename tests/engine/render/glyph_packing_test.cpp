/*
 * Checks that font metrics can be had without drawing an atlas, and that the pixels of an atlas or
 * deferred texture are made on first use. The packing test runs the metrics-only packer and the
 * real rasteriser on the same font data and compares their results glyph by glyph. The others load
 * a font, or build a texture, look at it before asking for pixels, then ask and look again. The
 * DejaVu fonts must be installed at the system paths named here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/glyph_packing.h"

namespace {

using namespace engine::render;

// A file that cannot be opened gives an empty vector, because a stream iterator on a failed open
// is already at its end.
std::vector<unsigned char> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The metrics packed without rasterising are stb's own, field for field, for both fonts and
// for sizes that land on different atlas sides.
TEST(GlyphPacking, MetricsWithoutRasterisingEqualStbsPackFontRanges) {
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"})
        for (float pixels : {12.0f, 48.0f, 100.0f}) {
            SCOPED_TRACE(std::string(path) + " at " + std::to_string(pixels));
            // stb's font info keeps a pointer into these bytes instead of copying them, so the
            // vector has to outlive info.
            const std::vector<unsigned char> data = readFile(path);
            stbtt_fontinfo info;
            ASSERT_TRUE(stbtt_InitFont(&info, data.data(), 0));
            // This side is a first estimate. The loop doubles it until packing succeeds, and the
            // metrics compared below come from that last, successful call.
            int side = smallestSideFor(info, pixels);
            std::vector<std::vector<stbtt_packedchar>> metrics;
            while (!packGlyphMetrics(info, side, pixels, metrics)) side *= 2;
            std::vector<std::vector<stbtt_packedchar>> baked;
            const auto coverage = rasteriseAtlas(data.data(), side, pixels, &baked);
            EXPECT_EQ(coverage.size(), static_cast<std::size_t>(side) * side);
            // The sizes are asserted, not merely expected, because the loops index both tables
            // with the same r and i.
            ASSERT_EQ(metrics.size(), baked.size());
            for (std::size_t r = 0; r < metrics.size(); ++r) {
                ASSERT_EQ(metrics[r].size(), baked[r].size());
                for (std::size_t i = 0; i < metrics[r].size(); ++i) {
                    const stbtt_packedchar &a = metrics[r][i], &b = baked[r][i];
                    SCOPED_TRACE("range " + std::to_string(r) + " glyph " + std::to_string(i));
                    EXPECT_EQ(a.x0, b.x0);
                    EXPECT_EQ(a.y0, b.y0);
                    EXPECT_EQ(a.x1, b.x1);
                    EXPECT_EQ(a.y1, b.y1);
                    EXPECT_EQ(a.xoff, b.xoff);
                    EXPECT_EQ(a.yoff, b.yoff);
                    EXPECT_EQ(a.xoff2, b.xoff2);
                    EXPECT_EQ(a.yoff2, b.yoff2);
                    EXPECT_EQ(a.xadvance, b.xadvance);
                }
            }
            // One size smaller does not hold them: the side is the smallest that packs.
            if (side > 256) {
                // If the first estimate packed at once, the loop never tried half of it; this is
                // what shows that the estimate was not too large.
                std::vector<std::vector<stbtt_packedchar>> tooSmall;
                EXPECT_FALSE(packGlyphMetrics(info, side / 2, pixels, tooSmall));
            }
        }
}

TEST(GlyphPacking, AFontsAtlasIsRasterisedOnlyWhenItsPixelsAreWanted) {
    const FontRef font = Font::load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(font->glyphs.empty());
    EXPECT_TRUE(font->atlas->pixels.empty());  // laid out, not drawn
    const std::size_t texels = static_cast<std::size_t>(font->atlas->width) * font->atlas->height;
    EXPECT_GT(texels, 0u);
    // Asking for pixelData() is what draws the atlas, at one byte per texel.
    EXPECT_EQ(font->atlas->pixelData().size(), texels);
    EXPECT_TRUE(font->atlas->valid());
    // The coverage is where the glyph's box says (the 'M' covers a good part of its box).
    const Glyph* m = font->glyph(U'M');
    ASSERT_NE(m, nullptr);
    // The glyph's uvs are fractions of the atlas, so multiplying by its width and height gives
    // texel positions. Channel 3 is the coverage, and above 128 means at least half covered.
    int covered = 0;
    for (int y = static_cast<int>(m->uvMin.y * font->atlas->height);
         y < static_cast<int>(m->uvMax.y * font->atlas->height); ++y)
        for (int x = static_cast<int>(m->uvMin.x * font->atlas->width);
             x < static_cast<int>(m->uvMax.x * font->atlas->width); ++x)
            covered += font->atlas->texel(x, y)[3] > 128;
    EXPECT_GT(covered, 100);
}

TEST(GlyphPacking, AFileThatIsNoFontLoadsAsAnEmptyFontWithAnError) {
    const auto path = std::filesystem::temp_directory_path() / "pacerun-not-a-font.ttf";
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before Font::load opens it.
    std::ofstream(path) << "this is not a TrueType font\n";
    engine::LogCapture log;
    const FontRef font = Font::load(path);
    EXPECT_EQ(log.countContaining("cannot be read as a TrueType font"), 1);
    EXPECT_TRUE(font->glyphs.empty());
    EXPECT_TRUE(font->layout("abc", TextAlignment::MiddleCenter).empty());
    std::filesystem::remove(path);
}

}  // namespace

TEST(Texture, DeferredPixelsAreMadeOnceOnFirstUse) {
    using engine::render::Texture;
    int made = 0;
    // Two texels of four bytes need the eight bytes the maker returns; texel (1, 0) is therefore
    // the second group, 5 to 8.
    const auto texture = Texture::deferred("d", 2, 1, /*coverage=*/false, [&made] {
        ++made;
        return std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8};
    });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(texture->width, 2);
    EXPECT_TRUE(texture->valid());
    EXPECT_EQ(texture->texel(1, 0), (std::array<std::uint8_t, 4>{5, 6, 7, 8}));
    EXPECT_EQ(texture->pixelData().size(), 8u);
    // By now valid(), texel() and pixelData() have all been called, so a count of one shows that
    // the first result is kept.
    EXPECT_EQ(made, 1);
    // A maker that gets the size wrong leaves an invalid texture, as given pixels would.
    EXPECT_FALSE(Texture::deferred("short", 2, 2, true, [] { return std::vector<std::uint8_t>(3); })
                     ->valid());
}
