#include "engine/render/ui_drawing.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::render {
namespace {

struct CanvasPass {
    Frame& frame;
    Vec2 toFrame{1};  // canvas screen pixels to frame pixels (when the two disagree on the size)
    float scaleFactor = 1;

    ScreenQuad place(const ui::Rect& screen) const {
        ScreenQuad quad;
        quad.min = screen.min() * toFrame;
        quad.max = screen.max() * toFrame;
        return quad;
    }

    void image(const ui::Image& image, const ui::Rect& screen) {
        Color color = image.color;
        color.a = image.effectiveAlpha();
        if (color.a <= 0) return;
        Vec2 lo, hi;
        image.filledFraction(lo, hi);
        if (hi.x <= lo.x || hi.y <= lo.y) return;
        ScreenQuad quad = place(screen);
        const Vec2 size = quad.max - quad.min;
        const Vec2 origin = quad.min;
        quad.min = origin + size * lo;
        quad.max = origin + size * hi;
        Vec2 uvMin{0}, uvMax{1};
        if (image.sprite) {
            quad.texture = image.sprite->texture;
            uvMin = image.sprite->uvMin;
            uvMax = image.sprite->uvMax;
        }
        quad.uvMin = uvMin + (uvMax - uvMin) * lo;
        quad.uvMax = uvMin + (uvMax - uvMin) * hi;
        quad.color = color;
        frame.screen.push_back(std::move(quad));
    }

    void text(const ui::Text& text, const ui::Rect& screen) {
        Color color = text.color;
        color.a = text.effectiveAlpha();
        if (color.a <= 0 || text.text.empty() || text.fontSize <= 0) return;
        const FontRef font = text.font ? text.font : defaultFont();
        const auto alignment = static_cast<TextAlignment>(static_cast<int>(text.alignment));
        const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
        // The block's anchor point inside the rectangle, matching the alignment.
        const Vec2 anchor{column == 0   ? screen.x
                          : column == 1 ? screen.center().x
                                        : screen.max().x,
                          row == 0   ? screen.max().y
                          : row == 1 ? screen.center().y
                                     : screen.y};
        const float linePixels = static_cast<float>(text.fontSize) * scaleFactor / font->emSize;
        for (const GlyphQuad& g : font->layout(text.text, alignment)) {
            ScreenQuad quad;
            quad.min = (anchor + g.min * linePixels) * toFrame;
            quad.max = (anchor + g.max * linePixels) * toFrame;
            quad.uvMin = {g.uvMin.x, g.uvMax.y};  // atlas rows run top-down
            quad.uvMax = {g.uvMax.x, g.uvMin.y};
            quad.color = color;
            quad.texture = font->atlas;
            frame.screen.push_back(std::move(quad));
        }
    }

    void visit(const GameObject& object) {
        if (!object.activeInHierarchy()) return;
        if (const auto* rect = object.getComponent<ui::RectTransform>()) {
            const ui::Rect screen = rect->screenRect();
            for (const auto* graphic : object.getComponents<ui::Graphic>()) {
                if (!graphic->enabled()) continue;
                if (const auto* i = dynamic_cast<const ui::Image*>(graphic))
                    image(*i, screen);
                else if (const auto* t = dynamic_cast<const ui::Text*>(graphic))
                    text(*t, screen);
            }
        }
        for (const Transform* child : object.transform().children()) visit(child->gameObject());
    }
};

}  // namespace

void collectCanvases(World& world, Frame& frame) {
    std::vector<ui::Canvas*> roots;
    for (ui::Canvas* canvas : world.enabledComponents<ui::Canvas>())
        if (&canvas->rootCanvas() == canvas) roots.push_back(canvas);
    std::stable_sort(roots.begin(), roots.end(), [](const ui::Canvas* a, const ui::Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    for (ui::Canvas* canvas : roots) {
        const Vec2 canvasScreen = canvas->screenSize();
        if (canvasScreen.x <= 0 || canvasScreen.y <= 0) continue;
        CanvasPass pass{frame, frame.screenSize / canvasScreen, canvas->scaleFactor()};
        pass.visit(canvas->gameObject());
    }
}

}  // namespace engine::render
