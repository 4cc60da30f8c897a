#pragma once
// Visible UI elements. A Graphic fills its RectTransform; with raycastTarget on it is also what
// pointer events hit (elements without a graphic never receive pointers).
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/render/font.h"
#include "engine/render/texture.h"

namespace engine::ui {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    // color.a times the alpha of the canvas groups above it.
    float effectiveAlpha() const;
};

// A region of a texture drawn by an Image. Without a texture the image is a plain colour.
struct Sprite {
    std::string name;
    render::TextureRef texture;
    Vec2 uvMin{0};
    Vec2 uvMax{1};
};
using SpriteRef = std::shared_ptr<const Sprite>;

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Where a horizontal or vertical fill starts; radial fills start at the bottom, counter-clockwise
// unless fillClockwise.
enum class FillOrigin { Left, Right, Bottom, Top };

class Image : public Graphic {
public:
    SpriteRef sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;
    float fillAmount = 1;  // 0..1; values outside are clamped when drawn

    float clampedFillAmount() const;
    // For Simple images and linear fills: the drawn part of the local rect as fractions
    // (min, max) of it; a radial fill reports the whole rect.
    void filledFraction(Vec2& minFraction, Vec2& maxFraction) const;
};

// Where a text block sits in its rectangle (shared with 3D text).
using TextAnchor = render::TextAlignment;

class Text : public Graphic {
public:
    std::string text;
    render::FontRef font;  // null: render::defaultFont()
    int fontSize = 14;     // line height in canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
};

}  // namespace engine::ui
