#pragma once
// Fonts as glyph atlases baked with stb_truetype, and text layout shared by 3D and UI text.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace engine::render {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct Glyph {
    // Atlas texture coordinates of the glyph's box.
    Vec2 uvMin{0}, uvMax{0};
    // Box relative to the pen on the baseline, in line units (1 = the font's line height), y up.
    Vec2 boxMin{0}, boxMax{0};
    float advance = 0;  // line units
};

// A quad of laid-out text: position in line units (y up, origin set by the alignment) and atlas
// uvs. Atlas rows run top-down, so uvMin belongs to the quad's top-left corner and uvMax to its
// bottom-right one.
struct GlyphQuad {
    Vec2 min, max;
    Vec2 uvMin, uvMax;
};

struct Font {
    std::string name;
    TextureRef atlas;      // white with the glyph coverage in alpha
    float ascent = 0.8f;   // line units above the baseline
    float descent = 0.2f;  // line units below the baseline (positive)
    // Size of the font's design em square in these units (a UI font size is an em size).
    float emSize = 0.86f;
    std::unordered_map<char32_t, Glyph> glyphs;

    // Bakes printable ASCII and Latin-1 from a TrueType file. On failure logs an error naming the
    // file and returns a font without glyphs (text in it draws nothing).
    static std::shared_ptr<const Font> load(const std::filesystem::path& ttf,
                                            float bakePixels = 48);

    const Glyph* glyph(char32_t codepoint) const;  // '?' for missing ones, null if none at all
    // Lays out UTF-8 text, one line per '\n', lines 1 unit apart. The alignment places the block
    // around the origin: e.g. MiddleCenter centres it, UpperLeft puts its top-left corner there.
    std::vector<GlyphQuad> layout(std::string_view utf8, TextAlignment alignment) const;
    // Width of the widest line and height of the block, in line units.
    Vec2 measure(std::string_view utf8) const;
};
using FontRef = std::shared_ptr<const Font>;

// DejaVu Sans and DejaVu Sans Bold, loaded once and shared.
FontRef defaultFont();
FontRef boldFont();

}  // namespace engine::render
