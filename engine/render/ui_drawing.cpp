/*
 * Turns the laid-out UI into coloured and textured quads appended to the frame's screen list.
 * collectCanvases picks and orders the root canvases and gives each its own CanvasPass, whose
 * visit walks the object tree depth first and hands the graphics it finds to image or text.
 * Rectangles stay in canvas screen pixels until a quad is built, when toFrame scales them. The
 * order of appending is the order of painting, so an object's own graphics go in before its
 * children's and the focus frame after both.
 */
#include "engine/render/ui_drawing.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/font.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/navigation.h"
#include "engine/ui/rect_transform.h"

namespace engine::render {
namespace {

// Holds what stays fixed while one root canvas is walked. The frame is a reference and the two
// pointers are borrowed, so a pass must not outlive the call that made it. focused is set only
// when navigation is, which lets focusFrame use navigation without a null check.
struct CanvasPass {
    Frame& frame;
    Vec2 toFrame{1};  // canvas screen pixels to frame pixels (when the two disagree on the size)
    float scaleFactor = 1;
    const ui::Button* focused = nullptr;
    const ui::Navigation* navigation = nullptr;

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
        // An image filled to nothing has no extent on one axis and adds no quad.
        if (hi.x <= lo.x || hi.y <= lo.y) return;
        ScreenQuad quad = place(screen);
        const Vec2 size = quad.max - quad.min;
        // Kept apart because quad.min is overwritten before quad.max is worked out from the same
        // corner. With lo.x 0 and hi.x 0.25, a quad from x 100 to 300 shrinks to 100 to 150.
        const Vec2 origin = quad.min;
        quad.min = origin + size * lo;
        quad.max = origin + size * hi;
        Vec2 uvMin{0}, uvMax{1};
        if (image.sprite) {
            quad.texture = image.sprite->texture;
            uvMin = image.sprite->uvMin;
            uvMax = image.sprite->uvMax;
        }
        // The same fractions cut the sprite's region, so a partly filled picture is cropped, not
        // squeezed: u from 0.5 to 0.9 filled to 0.25 ends at 0.6.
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
        // The cast pairs the two enums by number, so both must keep the same order: three columns
        // from left to right, rows from the top down. Value 5 gives column 2 and row 1, the middle
        // of the right edge.
        const auto alignment = static_cast<TextAlignment>(static_cast<int>(text.alignment));
        const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
        // The block's anchor point inside the rectangle, matching the alignment.
        const Vec2 anchor{column == 0   ? screen.x
                          : column == 1 ? screen.center().x
                                        : screen.max().x,
                          row == 0   ? screen.max().y
                          : row == 1 ? screen.center().y
                                     : screen.y};
        // Screen pixels for one unit of the font's layout: fontSize 24 at scaleFactor 2 with an
        // emSize of 0.75 gives 64.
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

    // A band of `width` screen pixels around `inner`, outside it.
    void ring(const ui::Rect& inner, float width, Color color) {
        const Vec2 lo = inner.min() - Vec2{width}, hi = inner.max() + Vec2{width};
        // Bottom and top take the corners, and left and right span only the inner height. The
        // sides therefore never overlap, which would show as darker or brighter corners in a
        // translucent colour.
        const ui::Rect sides[] = {
            ui::Rect::fromMinMax(lo, {hi.x, inner.y}),                              // bottom
            ui::Rect::fromMinMax({lo.x, inner.max().y}, hi),                        // top
            ui::Rect::fromMinMax({lo.x, inner.y}, {inner.x, inner.max().y}),        // left
            ui::Rect::fromMinMax({inner.max().x, inner.y}, {hi.x, inner.max().y}),  // right
        };
        for (const ui::Rect& side : sides) {
            ScreenQuad quad = place(side);
            quad.color = color;
            frame.screen.push_back(std::move(quad));
        }
    }

    // The focus frame around the focused button, over its own labels: the dark edge, then the
    // bright band over its inner part.
    void focusFrame(const GameObject& object, const ui::Rect& screen) {
        // The frame fades together with the canvas groups around the button.
        const float alpha = ui::groupStateOf(object).alpha;
        const float band = navigation->highlightWidth * scaleFactor;
        const float edge = navigation->highlightEdgeWidth * scaleFactor;
        Color edgeColor = navigation->highlightEdgeColor, bandColor = navigation->highlightColor;
        edgeColor.a *= alpha;
        bandColor.a *= alpha;
        if (edge > 0 && edgeColor.a > 0) ring(screen, band + edge, edgeColor);
        if (band > 0 && bandColor.a > 0) ring(screen, band, bandColor);
    }

    void visit(const GameObject& object) {
        // Returning here also leaves out the whole subtree.
        if (!object.activeInHierarchy()) return;
        // An object without a rectangle draws nothing itself, but its children are still visited.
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
        if (focused && &focused->gameObject() == &object)
            if (const auto* rect = object.getComponent<ui::RectTransform>())
                focusFrame(object, rect->screenRect());
    }
};

}  // namespace

void collectCanvases(World& world, Frame& frame) {
    std::vector<ui::Canvas*> roots;
    // Nested canvases are left out because the walk from their root reaches their objects;
    // starting from them too would draw those twice.
    for (ui::Canvas* canvas : world.enabledComponents<ui::Canvas>())
        if (&canvas->rootCanvas() == canvas) roots.push_back(canvas);
    std::stable_sort(roots.begin(), roots.end(), [](const ui::Canvas* a, const ui::Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    const auto* navigation = world.system<ui::Navigation>();
    const ui::Button* focused = navigation ? navigation->focused() : nullptr;
    for (ui::Canvas* canvas : roots) {
        const Vec2 canvasScreen = canvas->screenSize();
        // The division below needs a size above zero on both axes.
        if (canvasScreen.x <= 0 || canvasScreen.y <= 0) continue;
        // The factor is worked out per axis: a 1920 x 1080 frame over a 960 x 540 canvas gives (2,
        // 2), so the point (100, 50) lands on (200, 100).
        CanvasPass pass{frame, frame.screenSize / canvasScreen, canvas->scaleFactor(), focused,
                        navigation};
        pass.visit(canvas->gameObject());
    }
}

}  // namespace engine::render
